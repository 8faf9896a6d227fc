# Text widgets live in the core.
target_link_libraries(test_engine_localization PRIVATE engine_core engine_physics engine_tween engine_media
                      engine_render_model engine_navigation)
