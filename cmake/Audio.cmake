# The sound (engine/audio/) goes through SDL2_mixer, opened at run time when the windowed game
# starts it (engine/audio/mixer_api.cpp): only its headers are needed, by that family alone, and
# nothing links it.
if(TARGET engine_audio)
  pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
  target_include_directories(engine_audio SYSTEM PRIVATE ${SDL2_MIXER_INCLUDE_DIRS})
endif()
