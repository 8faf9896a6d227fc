# The mesh is built from scene objects, so its tests run an engine.
target_link_libraries(test_engine_navigation PRIVATE engine_core engine_physics engine_tween engine_media
                      engine_render_model)
