# The mixer reads sources living in the engine's scene graph.
target_link_libraries(test_engine_audio PRIVATE engine_core engine_physics engine_tween engine_media)
