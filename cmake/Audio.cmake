# The sound device (engine/audio/) plays through SDL2_mixer; only what links that family gets it.
if(TARGET engine_audio)
  pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
  target_link_libraries(engine_audio PUBLIC PkgConfig::SDL2_MIXER)
endif()
