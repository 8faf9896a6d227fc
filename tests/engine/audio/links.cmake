# The mixer reads sources living in the engine's scene graph; the tests read the mixer's channels
# back through SDL_mixer itself, the same library the engine opens at run time.
target_link_libraries(test_engine_audio PRIVATE engine_core engine_physics engine_tween engine_media engine_render_model engine_navigation
  PkgConfig::SDL2_MIXER)
