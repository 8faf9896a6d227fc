# The clocks read the engine's real time and fetch through the web service.
target_link_libraries(test_engine_clock PRIVATE engine_core engine_web engine_physics engine_tween engine_media
                      engine_render_model engine_navigation)
