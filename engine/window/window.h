// The game's window: SDL2 with an OpenGL 3.3 core context.
#pragma once

#include <string>

struct SDL_Window;

namespace engine {

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Ambulance Rescue";
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and makes its GL context current; false with a reason.
  bool open(const WindowOptions& options, std::string& error);
  /// Shows the frame drawn (waits for the display's refresh with vsync).
  void swap();
  /// The drawable size in pixels.
  void size(int& width, int& height) const;
  void set_vsync(bool on);
  SDL_Window* handle() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool sdl_started_ = false;
};

}  // namespace engine
