// What one engine has drawn or would draw: camera renders, copies, GUI controls; global textures,
// the device's abilities, shared materials and shaders. Headless runs read it back in scenarios.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui.h"
#include "platform/render.h"

namespace engine {

struct RenderRecord {
  enum class Kind { CameraRender, CubeFace, Blit, Quad };
  Kind kind = Kind::CameraRender;
  const platform::Camera* camera = nullptr;
  const void* source = nullptr;  // TextureRef::id() of a blit's source
  const platform::RenderTexture* target = nullptr;
  int face = -1;  // cube face of a CubeFace render
  const platform::Material* material = nullptr;
  int pass = 0;
  float inset = 0;
  long frame = 0;
};

struct GuiControl {
  enum class Kind { Button, Label };
  Kind kind = Kind::Label;
  std::string text;
  platform::Rect rect;
};

struct RenderDeviceCaps {
  int shader_level = 45;
  bool render_textures = true;
  bool half_float_textures = true;
  int screen_width = 1280;
  int screen_height = 720;
};

class RenderRecorder {
 public:
  explicit RenderRecorder(std::filesystem::path assets_dir);

  /// Start of a frame: records older than the previous frame go.
  void begin_frame(long frame);
  void record(RenderRecord r);
  /// Records of the frame being run and the one before it, oldest first.
  const std::vector<RenderRecord>& records() const { return records_; }
  long frame() const { return frame_; }

  // GUI pass.
  void begin_gui_pass();
  void end_gui_pass();
  /// Draws a control into the pass under way; true when it is the button a press waits for.
  bool gui_control(GuiControl::Kind kind, platform::Rect rect, std::string_view text);
  /// Controls drawn by the last finished pass.
  const std::vector<GuiControl>& last_gui() const { return last_; }
  std::size_t last_gui_count() const { return last_count_; }
  /// Presses the button with that label in the next pass. The outcome goes to on_press_outcome.
  void press_gui(std::string_view label);
  /// Called at the end of the pass that served (or could not serve) a press: label, pressed.
  void (*on_press_outcome)(void* context, const std::string& label, bool pressed) = nullptr;
  void* press_context = nullptr;

  // Global textures.
  void set_global(std::string_view name, platform::TextureRef texture);
  platform::TextureRef global(std::string_view name) const;

  RenderDeviceCaps& device() { return device_; }
  const RenderDeviceCaps& device() const { return device_; }

  std::shared_ptr<const platform::Shader> shader(std::string_view name);
  std::shared_ptr<platform::Material> material(std::string_view path, std::string& error);

 private:
  std::filesystem::path assets_dir_;
  std::vector<RenderRecord> records_;
  long frame_ = 0;

  std::vector<GuiControl> current_, last_;
  std::size_t current_count_ = 0, last_count_ = 0;
  std::string pending_press_;
  bool press_waiting_ = false, press_served_ = false;

  std::vector<std::pair<std::string, platform::TextureRef>> globals_;
  RenderDeviceCaps device_;
  std::map<std::string, std::shared_ptr<const platform::Shader>, std::less<>> shaders_;
  std::map<std::string, std::shared_ptr<platform::Material>, std::less<>> materials_;
};

/// The running engine's recorder.
RenderRecorder& render_recorder();

}  // namespace engine
