# The core drives physics, tweens, image assets, the render model and navigation.
target_link_libraries(test_engine_core PRIVATE engine_physics engine_tween engine_media engine_render_model
                      engine_navigation)
