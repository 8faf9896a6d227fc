// SDL2 and SDL2_mixer, opened when the windowed game starts its sound. Linked, the loader would map
// them and the decoders and synthesisers they depend on before main, in every headless run too.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

// Every SDL and SDL_mixer function the engine calls. Adding a call means adding its name here.
#define AMB_SDL_FUNCTIONS(X) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GetError)
#define AMB_SDL_MIXER_FUNCTIONS(X)                                                                  \
  X(Mix_Init) X(Mix_Quit) X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_LoadWAV) \
  X(Mix_FreeChunk) X(Mix_PlayChannel) X(Mix_HaltChannel) X(Mix_Playing) X(Mix_Pause) X(Mix_Resume)  \
  X(Mix_Volume)

namespace engine::audio {

/// Entry points of the sound libraries, resolved once when they are opened.
struct MixerApi {
#define AMB_MIXER_POINTER(name) decltype(&::name) name = nullptr;
  AMB_SDL_FUNCTIONS(AMB_MIXER_POINTER)
  AMB_SDL_MIXER_FUNCTIONS(AMB_MIXER_POINTER)
#undef AMB_MIXER_POINTER
};

/// The sound libraries, opened on the first call; nullptr when they cannot be, with the reason in
/// *error. Later calls give the same answer. Never closed once opened.
const MixerApi* mixer_api(std::string* error = nullptr);

/// The opened libraries; only valid after mixer_api() gave a non-null answer.
const MixerApi& mix();

}  // namespace engine::audio
