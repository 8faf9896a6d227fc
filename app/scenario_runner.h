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

/// What the runner has seen of the game so far, for the expectations that count or look back.
struct RunRecord {
  std::vector<std::string> logs;  // since the scenario began or the last restart
  std::size_t toasts_seen = 0;    // toasts already looked at by a "toast" expectation
  // Counted over the whole scenario, restarts included.
  std::map<std::string, int, std::less<>> store_writes;
  std::map<std::string, int, std::less<>> scene_loads;
  std::map<std::string, int, std::less<>> one_shots;  // by one_shot_key()
  int urls_opened = 0;

  /// The key of a source's one-shot count: the object's path and the clip's name (no folder, no extension).
  static std::string one_shot_key(const std::string& object_path, const std::string& clip);
};

class ScenarioRunner final : public platform::LogSink, public platform::StoreObserver, public engine::EngineObserver {
 public:
  explicit ScenarioRunner(RunnerOptions options);
  ~ScenarioRunner() override;

  /// Runs the whole script; returns the exit status (0 passed, 1 failed, 2 not loadable).
  int run();

  // Sinks the game writes into.
  void write(std::string_view line) override;
  void on_write(std::string_view key, const platform::StoreValue& value) override;
  void on_scene_loaded(const std::string& name) override;
  void on_scene_activated(const std::string& name) override;
  void on_scene_error(const std::string& message) override;
  void before_physics_step() override;
  void on_one_shot(const platform::AudioSource& source, const platform::AudioClip* clip) override;

  // ---- What the step and expectation handlers (scenario_steps*.cpp, scenario_expect*.cpp) use ----

  /// The running game; nullptr when a restart could not start it again.
  GameHost* host() { return host_.get(); }
  engine::LoopbackServer* http() { return http_.get(); }
  RunRecord& record() { return record_; }
  const std::filesystem::path& script_dir() const { return script_dir_; }
  float default_dt() const { return default_dt_; }

  /// Runs a step (any kind of the step table); false when it went wrong (reported as an error).
  bool run_step(const nlohmann::json& step);
  /// Checks an expectation without reporting it (for "not", "all" and "until").
  bool check(const nlohmann::json& expect, nlohmann::json& found, std::string& error);
  /// Whether the last check could not be made at all (a script fault, as opposed to not holding).
  bool malformed() const { return malformed_; }
  void set_malformed(bool malformed) { malformed_ = malformed; }
  /// Checks and reports an expectation; counts it passed or failed.
  bool expect(const nlohmann::json& expectation);
  /// Counts and reports an expectation's outcome (a trace line of kind "expect").
  void report_expect(bool passed, nlohmann::json line);

  void run_frames(long frames, float dt);
  /// One frame, then the loopback transfers it started are given their answers.
  void frame(float dt);
  /// Ends the app and starts it again from the start scene with the same data folder.
  bool restart();
  /// Places an object at a REF or [x, y, z]; `hold` keeps it there before every physics step.
  bool place(const std::string& ref, const nlohmann::json& to, std::string& error);
  void hold(std::optional<std::pair<std::string, nlohmann::json>> what) { hold_ = std::move(what); }

  bool seed_store(const nlohmann::json& keys);
  bool apply_device(const nlohmann::json& device);
  bool apply_ads(const nlohmann::json& ads);
  bool apply_remote(const nlohmann::json& remote);
  bool apply_http(const nlohmann::json& routes);
  /// The step that presses an immediate-mode GUI button by its label.
  bool run_gui_step(const nlohmann::json& step);
  /// The graphics device's `device` keys (shader_level, render_textures, half_float_textures, screen):
  /// an error text, empty when taken; `handled` false for other keys.
  std::string apply_render_device(const std::string& key, const nlohmann::json& value, bool& handled);
  /// Hands those settings to the running engine (they survive a restart).
  void push_render_device();

  void trace(const std::string& kind, nlohmann::json fields);
  /// Reports a step that went wrong; returns false.
  bool fail_step(const std::string& message);
  /// True while "setup" or "on_load" steps run (before the first frame), where time cannot advance.
  bool inside_load() const { return inside_load_ > 0; }

 private:
  int run_unchecked();
  bool load_script(std::string& error);
  bool load_lists(std::string& error);
  bool start_host();
  /// Traces analytics events, channels and notifications (scenario_expect_engagement.cpp).
  void watch_engagement();
  void stop_host();
  void settle_web();

  RunnerOptions options_;
  nlohmann::json script_;
  std::filesystem::path script_dir_;
  std::filesystem::path data_dir_;
  bool own_data_dir_ = false;
  std::unique_ptr<GameHost> host_;
  std::unique_ptr<engine::LoopbackServer> http_;
  HostConfig host_config_;
  std::string start_scene_;
  float default_dt_ = 1.0f / 60.0f;
  double time_before_restarts_ = 0;  // real time of the apps ended by restarts

  RunRecord record_;
  std::optional<std::pair<std::string, nlohmann::json>> hold_;
  nlohmann::json ads_config_ = nlohmann::json::object();
  nlohmann::json on_load_ = nlohmann::json::object();
  int inside_load_ = 0;
  nlohmann::json render_device_ = nlohmann::json::object();
  bool scene_failed_ = false;
  bool malformed_ = false;
  bool seeded_ = false;
  long last_frame_ = 0;
  double last_time_ = 0;
  int passed_ = 0;
  int failed_ = 0;
  int errors_ = 0;
  platform::LogSink* previous_sink_ = nullptr;
};

}  // namespace app
