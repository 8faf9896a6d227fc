// The graphics device a scenario plays on: shader level, render-texture support.
#include "app/scenario_runner.h"
#include "engine/render_model/render_recorder.h"

namespace app {

using nlohmann::json;

// Checks the graphics keys of a scenario's "device" object and keeps the accepted ones in
// render_device_, which outlives the host. push_render_device() then copies them into the running
// engine's caps; start_host() calls it too, so a new host has the same values before its first
// scene.
std::string ScenarioRunner::apply_render_device(const std::string& key, const json& value, bool& handled) {
  handled = true;
  if (key == "shader_level") {
    if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 100)
      return "device.shader_level is a whole number from 0 to 100";
  } else if (key == "render_textures" || key == "half_float_textures") {
    if (!value.is_boolean()) return "device." + key + " is true or false";
  } else {
    handled = false;
    return {};
  }
  render_device_[key] = value;
  push_render_device();
  return {};
}

void ScenarioRunner::push_render_device() {
  // Before the first start there is no engine yet; render_device_ keeps the values until
  // start_host() pushes them.
  if (!host_) return;
  engine::RenderDeviceCaps& caps = host_->engine().render().device();
  caps.shader_level = render_device_.value("shader_level", 45);
  caps.render_textures = render_device_.value("render_textures", true);
  caps.half_float_textures = render_device_.value("half_float_textures", true);
  // The GUI pass sees the device's screen (the `device.screen` key).
  caps.screen_width = host_config_.screen_width;
  caps.screen_height = host_config_.screen_height;
}

}  // namespace app
