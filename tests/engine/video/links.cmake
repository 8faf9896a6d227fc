# The player runs in the engine's frame and reads files through the media family.
target_link_libraries(test_engine_video PRIVATE engine_core engine_physics engine_tween engine_media
                      engine_render_model engine_navigation)
