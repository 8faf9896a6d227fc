# The core drives physics, tweens and image assets.
target_link_libraries(test_engine_core PRIVATE engine_physics engine_tween engine_media)
