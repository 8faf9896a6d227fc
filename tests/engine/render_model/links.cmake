# The render model reaches the running engine for its recorder.
target_link_libraries(test_engine_render_model PRIVATE engine_core engine_physics engine_tween engine_media
                      engine_navigation)
