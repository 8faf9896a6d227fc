// SDL2, opened when the window first needs it: linked, the loader would map SDL and the few dozen
// libraries it brings (sound servers, X11, Wayland, D-Bus) before main in every headless run too.
#pragma once

#include <SDL.h>

#include <string>

namespace engine {

// The SDL functions the window, its input and its key bindings call.
#define AMB_WINDOW_SDL_FUNCTIONS(X)     \
  X(SDL_CreateWindow)                   \
  X(SDL_DestroyWindow)                  \
  X(SDL_GL_CreateContext)               \
  X(SDL_GL_DeleteContext)               \
  X(SDL_GL_GetDrawableSize)             \
  X(SDL_GL_SetAttribute)                \
  X(SDL_GL_SetSwapInterval)             \
  X(SDL_GL_SwapWindow)                  \
  X(SDL_GameControllerClose)            \
  X(SDL_GameControllerGetJoystick)      \
  X(SDL_GameControllerHasSensor)        \
  X(SDL_GameControllerName)             \
  X(SDL_GameControllerOpen)             \
  X(SDL_GameControllerSetSensorEnabled) \
  X(SDL_GetError)                       \
  X(SDL_GetKeyFromName)                 \
  X(SDL_Init)                           \
  X(SDL_JoystickInstanceID)             \
  X(SDL_PollEvent)                      \
  X(SDL_QuitSubSystem)                  \
  X(SDL_SetHint)

struct SdlApi {
#define AMB_SDL_SLOT(name) decltype(&::name) name = nullptr;
  AMB_WINDOW_SDL_FUNCTIONS(AMB_SDL_SLOT)
#undef AMB_SDL_SLOT
};

/// SDL's functions, opened at the first call; nullptr (with the reason in error) when SDL cannot
/// be opened. Main thread only.
const SdlApi* sdl_api(std::string* error = nullptr);

/// SDL's functions once sdl_api() has succeeded (the window is open).
const SdlApi& sdl();

}  // namespace engine
