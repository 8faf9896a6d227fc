# The collider link tests run the physics through the engine's scene graph.
target_link_libraries(test_engine_physics PRIVATE engine_core engine_tween engine_media engine_render_model
                      engine_navigation)
