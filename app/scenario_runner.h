// The headless scenario runner: plays a scenario script against the real game and checks it.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace engine {
class LoopbackServer;
}

namespace app {

struct RunnerOptions {
  std::filesystem::path script;
  std::filesystem::path assets_dir;
  std::optional<std::filesystem::path> data_dir;  // default: a fresh temporary folder
};

class ScenarioRunner final : public platform::LogSink, public platform::StoreObserver, public engine::EngineObserver {
 public:
  explicit ScenarioRunner(RunnerOptions options);
  ~ScenarioRunner() override;

  /// Runs the whole script; returns the exit status (0 passed, 1 failed, 2 not loadable).
  int run();

  /// Answers the "ad" and "ad_attempts" expectations once the ad hub is there.
  std::function<bool(const nlohmann::json& expect, nlohmann::json& found, std::string& error)> ad_probe;

  // Sinks the game writes into.
  void write(std::string_view line) override;
  void on_write(std::string_view key, const platform::StoreValue& value) override;
  void on_scene_loaded(const std::string& name) override;
  void on_scene_activated(const std::string& name) override;
  void on_scene_error(const std::string& message) override;
  void before_physics_step() override;

 private:
  struct Hold {
    std::string ref;
    nlohmann::json to;
  };

  int run_unchecked();
  bool load_script(std::string& error);
  bool start_host();
  void stop_host();
  bool seed_store(const nlohmann::json& keys);
  bool apply_device(const nlohmann::json& device);
  bool apply_ads(const nlohmann::json& ads);
  bool apply_remote(const nlohmann::json& remote);
  bool apply_http(const nlohmann::json& routes);
  bool run_step(const nlohmann::json& step);
  bool run_step_unchecked(const nlohmann::json& step);
  void run_frames(long frames, float dt);
  /// One frame, then the loopback transfers it started are given their answers.
  void frame(float dt);
  void settle_web();
  bool place(const std::string& ref, const nlohmann::json& to, std::string& error);
  bool check(const nlohmann::json& expect, nlohmann::json& found, std::string& error);
  bool check_unchecked(const nlohmann::json& expect, nlohmann::json& found, std::string& error);
  bool expect(const nlohmann::json& expectation);
  /// The render-model expectations (line, material, global_texture, gui); `handled` false for others.
  bool check_render(const nlohmann::json& e, nlohmann::json& found, std::string& error, bool& handled);
  /// The step that presses an immediate-mode GUI button by its label.
  bool run_gui_step(const nlohmann::json& step);
  /// The graphics device's `device` keys (shader_level, render_textures, half_float_textures, screen):
  /// an error text, empty when taken; `handled` false for other keys.
  std::string apply_render_device(const std::string& key, const nlohmann::json& value, bool& handled);
  /// Hands those settings to the running engine (they survive a restart).
  void push_render_device();

  void trace(const std::string& kind, nlohmann::json fields);
  bool fail_step(const std::string& message);

  RunnerOptions options_;
  nlohmann::json script_;
  std::filesystem::path data_dir_;
  bool own_data_dir_ = false;
  std::unique_ptr<GameHost> host_;
  std::unique_ptr<engine::LoopbackServer> http_;
  HostConfig host_config_;
  std::string start_scene_;
  float default_dt_ = 1.0f / 60.0f;
  double time_before_restarts_ = 0;  // real time of the apps ended by restarts

  std::vector<std::string> logs_;
  std::size_t toasts_seen_ = 0;
  std::map<std::string, int, std::less<>> store_writes_;
  std::optional<Hold> hold_;
  nlohmann::json ads_config_ = nlohmann::json::object();
  nlohmann::json render_device_ = nlohmann::json::object();
  bool scene_failed_ = false;
  bool malformed_ = false;  // the last check could not be made (a script fault), as opposed to not holding
  bool seeded_ = false;
  long last_frame_ = 0;
  double last_time_ = 0;
  int passed_ = 0;
  int failed_ = 0;
  int errors_ = 0;
  platform::LogSink* previous_sink_ = nullptr;
};

}  // namespace app
