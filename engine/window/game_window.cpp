// Events, drawing and screenshots of the windowed game.
#include "engine/window/game_window.h"
#include "engine/window/sdl_api.h"

#include <SDL.h>

#include <chrono>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/render/cubemap_gl.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/render_model/render_recorder.h"
#include "platform/device.h"
#include "platform/image.h"
#include "platform/log.h"

namespace engine {

std::filesystem::path default_font_path() {
#ifdef AMB_FONT_DIR
  return std::filesystem::path(AMB_FONT_DIR) / "DejaVuSans.ttf";
#else
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif
}

GameWindow::GameWindow() : renderer_(std::make_unique<Renderer>()) {}

GameWindow::~GameWindow() {
  if (reflections_ && render_sink() == reflections_.get()) set_render_sink(nullptr);
  // The GL objects go while the context still exists.
  if (renderer_) renderer_->set_material_pass(nullptr);
  reflections_.reset();
  renderer_.reset();
}

bool GameWindow::open(const WindowOptions& options, const std::filesystem::path& bindings_file, std::string& error) {
  if (!window_.open(options, error)) return false;
  if (!renderer_->init(default_font_path().string(), error)) return false;
  // The game's explicit renders (the garage's reflections) are drawn on GL as they are asked for.
  reflections_ = std::make_unique<CubemapGl>();
  if (!reflections_->init(error)) return false;
  renderer_->set_material_pass(reflections_.get());
  set_render_sink(reflections_.get());
  RenderDeviceCaps caps = reflections_->device_caps();
  window_.size(caps.screen_width, caps.screen_height);
  set_device_defaults(caps);
  std::string bindings_error;
  if (!bindings_file.empty() && !input_.bindings().load(bindings_file, bindings_error))
    platform::log("Key bindings: " + bindings_error);
  return true;
}

void GameWindow::pump(Engine& engine, bool player_input) {
  SDL_Event e;
  while (sdl().SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      closed_ = true;
      engine.request_quit();
      continue;
    }
    if (!player_input) continue;
    if (e.type == SDL_WINDOWEVENT) {
      const Uint8 w = e.window.event;
      const bool away = w == SDL_WINDOWEVENT_FOCUS_LOST || w == SDL_WINDOWEVENT_MINIMIZED;
      const bool back = w == SDL_WINDOWEVENT_FOCUS_GAINED || w == SDL_WINDOWEVENT_RESTORED;
      if ((away && !paused_) || (back && paused_)) {
        paused_ = away;
        engine.send_application_pause(paused_);
      }
      if (w == SDL_WINDOWEVENT_LEAVE) input_.pointer_left();
      continue;
    }
    input_.handle(e, list_);
  }
  if (!player_input) return;
  input_.apply(engine.input());
  // The screen the game's GUI pass lays out on is the window as it is now (resized or not). A
  // scripted run keeps the screen its script gives, and the overlay is stretched onto the window.
  int w = 0, h = 0;
  window_.size(w, h);
  if (w > 0 && h > 0) {
    RenderDeviceCaps& caps = engine.render().device();
    caps.screen_width = w;
    caps.screen_height = h;
  }
}

void GameWindow::render(Engine& engine, float alpha) {
  int w = 0, h = 0;
  window_.size(w, h);
  if (w <= 0 || h <= 0) return;
  // The device's quality settings (the game's settings screen sets them).
  list_.quality = platform::device().quality_level();
  list_.shadows = platform::device().shadows();
  const auto start = std::chrono::steady_clock::now();
  // Whether a GUI button is held is judged where the buttons were last drawn, before the list is rebuilt.
  const GuiPointer pointer = input_.gui_pointer(list_);
  builder_.build(engine.world(), engine.clock(), w, h, alpha, list_);
  const RenderRecorder& gui = engine.render();
  builder_.add_gui(gui.last_gui().data(), gui.last_gui_count(), gui.device().screen_width, gui.device().screen_height,
                   pointer, list_);
  build_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  renderer_->render(list_);
}

bool GameWindow::read_frame(platform::Texture& out) const {
  return renderer_->read_pixels(list_.width, list_.height, out);
}

bool GameWindow::save_screenshot(const std::filesystem::path& file, std::string& error) {
  platform::Texture image;
  if (!renderer_->read_pixels(list_.width, list_.height, image)) {
    error = "nothing drawn yet";
    return false;
  }
  std::vector<std::uint8_t> png;
  if (!platform::encode_png(image, png)) {
    error = "cannot encode the picture";
    return false;
  }
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace engine
