// Opening the SDL window and its GL context.
#include "engine/window/window.h"
#include "engine/window/sdl_api.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

Window::~Window() {
  if (context_) sdl().SDL_GL_DeleteContext(context_);
  if (window_) sdl().SDL_DestroyWindow(window_);
  // SDL_Quit would unload the X libraries SDL opened, and leak checkers could no longer name what
  // they keep; the process ends right after anyway.
  if (sdl_started_) sdl().SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Window::open(const WindowOptions& o, std::string& error) {
  if (sdl_api(&error) == nullptr) {
    error = "SDL cannot be opened: " + error;
    return false;
  }
  // Touches are handled as touches; the mouse events SDL would make of them would press twice.
  sdl().SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  sdl().SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (sdl().SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("SDL did not start: ") + sdl().SDL_GetError();
    return false;
  }
  sdl_started_ = true;
#if defined(__GLIBC__)
  // A software GL mallocs and frees its command bins for every pass it draws; with the C library's
  // default thresholds each free hands the top of the heap back to the kernel, and the next pass
  // faults it in again. A window keeps what it freed instead.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
  sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  sdl().SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  sdl().SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  sdl().SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = sdl().SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!window_) {
    error = std::string("no window: ") + sdl().SDL_GetError();
    return false;
  }
  context_ = sdl().SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("no OpenGL 3.3 core context: ") + sdl().SDL_GetError();
    return false;
  }
  set_vsync(o.vsync);
  return true;
}

void Window::set_vsync(bool on) {
  // Adaptive sync first where the driver has it, then plain vsync.
  if (on && sdl().SDL_GL_SetSwapInterval(-1) == 0) return;
  sdl().SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::swap() { sdl().SDL_GL_SwapWindow(window_); }

void Window::size(int& width, int& height) const { sdl().SDL_GL_GetDrawableSize(window_, &width, &height); }

}  // namespace engine
