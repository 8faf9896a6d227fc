// The windowed game's side of a frame: events in before it, the scene drawn and shown after it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/window/input_arbiter.h"
#include "engine/window/window.h"

namespace platform {
class Texture;
}

namespace engine {

class CubemapGl;
class Engine;
class Renderer;

class GameWindow {
 public:
  GameWindow();
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  /// Opens the window, the renderer and the font, and reads the key bindings file if there is one.
  bool open(const WindowOptions& options, const std::filesystem::path& bindings_file, std::string& error);
  /// Takes the window's and devices' events before a frame. Closing the window asks the engine to
  /// quit; focus loss and minimising pause the app, coming back resumes it. Without player input
  /// (a scripted run, which must end as it does headless) only closing counts.
  void pump(Engine& engine, bool player_input);
  /// Builds the draw list from the engine's scenes and draws it (not shown yet). `alpha`: how far
  /// the frame is between the last two physics steps.
  void render(Engine& engine, float alpha);
  /// Shows what render drew.
  void present() { window_.swap(); }
  /// Saves the frame render drew last as a PNG; false with a reason.
  bool save_screenshot(const std::filesystem::path& file, std::string& error);
  /// The frame render drew last, as an image (rows top to bottom); false before any.
  bool read_frame(platform::Texture& out) const;

  const DrawList& draw_list() const { return list_; }
  /// The GL side of the game's explicit renders (reflection cubes); null before open.
  CubemapGl* reflections() const { return reflections_.get(); }
  InputArbiter& input() { return input_; }
  Window& window() { return window_; }
  /// CPU time of the last draw-list build, in milliseconds.
  double build_ms() const { return build_ms_; }
  bool closed() const { return closed_; }

 private:
  Window window_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<CubemapGl> reflections_;
  DrawListBuilder builder_;
  DrawList list_;
  InputArbiter input_;
  double build_ms_ = 0;
  bool paused_ = false;
  bool closed_ = false;
};

/// The font the game's texts are drawn with.
std::filesystem::path default_font_path();

}  // namespace engine
