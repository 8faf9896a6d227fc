// Runs scenario scripts: set-up, steps, expectations, and the JSON-lines trace.
#include "app/scenario_runner.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/object.h"
#include "app/scenario_values.h"
#include "engine/ads/sim_ads.h"
#include "engine/testing/loopback_server.h"
#include "engine/web/web_service.h"

namespace app {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::GameObject;
using namespace scenario;

namespace {
fs::path make_temp_dir() {
  std::string pattern = (fs::temp_directory_path() / "ambulance-scenario-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}
}  // namespace

ScenarioRunner::ScenarioRunner(RunnerOptions options) : options_(std::move(options)) {}

ScenarioRunner::~ScenarioRunner() {
  stop_host();
  platform::set_store_observer(nullptr);
  platform::set_log_sink(previous_sink_);
  if (own_data_dir_ && !data_dir_.empty()) {
    std::error_code ec;
    fs::remove_all(data_dir_, ec);
  }
}

void ScenarioRunner::trace(const std::string& kind, json fields) {
  json line = {{"frame", host_ ? host_->engine().clock().frame : last_frame_},
               {"t", std::round((host_ ? host_->engine().clock().unscaled_time : last_time_) * 1e4) / 1e4},
               {"kind", kind}};
  for (auto& [k, v] : fields.items()) line[k] = v;
  std::cout << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

bool ScenarioRunner::fail_step(const std::string& message) {
  ++errors_;
  trace("error", {{"message", message}});
  return false;
}

std::string RunRecord::one_shot_key(const std::string& object_path, const std::string& clip) {
  return object_path + '\n' + fs::path(clip).stem().string();
}

void ScenarioRunner::write(std::string_view line) {
  record_.logs.emplace_back(line);
  trace("log", {{"line", std::string(line)}});
}

void ScenarioRunner::on_write(std::string_view key, const platform::StoreValue& value) {
  ++record_.store_writes[std::string(key)];
  json v = std::visit([](const auto& x) { return json(x); }, value);
  trace("store", {{"key", std::string(key)}, {"value", v}});
}

void ScenarioRunner::on_scene_loaded(const std::string& name) { trace("scene", {{"event", "loaded"}, {"name", name}}); }
void ScenarioRunner::on_scene_activated(const std::string& name) {
  trace("scene", {{"event", "activated"}, {"name", name}});
  // A load counts once its objects are there: a background load held back and cancelled never was.
  ++record_.scene_loads[name];
  if (!on_load_.contains(name)) return;
  // Like setup: after the scene's objects are created, before their first frame.
  ++inside_load_;
  for (const json& step : on_load_[name]) run_step(step);
  --inside_load_;
}

void ScenarioRunner::on_one_shot(const platform::AudioSource& source, const platform::AudioClip* clip) {
  ++record_.one_shots[RunRecord::one_shot_key(platform::object_path(source.game_object()), clip ? clip->name : "")];
}
void ScenarioRunner::on_scene_error(const std::string& message) {
  scene_failed_ = true;
  trace("error", {{"message", message}});
}

void ScenarioRunner::before_physics_step() {
  if (!hold_) return;
  std::string error;
  if (!place(hold_->first, hold_->second, error)) hold_.reset();  // the target is gone
}

bool ScenarioRunner::load_script(std::string& error) {
  std::error_code file_error;
  if (fs::exists(options_.script, file_error) && !fs::is_regular_file(options_.script, file_error)) {
    error = "cannot read scenario " + options_.script.string() + ": not a file";
    return false;
  }
  std::ifstream in(options_.script);
  if (!in) {
    error = "cannot read scenario " + options_.script.string();
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    script_ = json::parse(text.str());
  } catch (const json::exception& e) {  // a syntax error, or a number beyond a double
    error = options_.script.string() + ": malformed JSON: " + e.what();
    return false;
  }
  if (nested_deeper_than(script_, kMaxNesting)) {
    error = options_.script.string() + ": nested deeper than " + std::to_string(kMaxNesting) + " levels";
    return false;
  }
  if (!script_.is_object()) {
    error = options_.script.string() + ": a scenario is a JSON object";
    return false;
  }
  script_dir_ = options_.script.parent_path();
  static const char* const kKeys[] = {"name",  "store", "device", "ads",    "remote", "http", "start",
                                      "setup", "steps", "assets", "scenes", "dt",     "on_load"};
  for (const auto& [key, value] : script_.items()) {
    bool known = false;
    for (const char* k : kKeys) known = known || key == k;
    if (!known) {
      error = options_.script.string() + ": unknown key \"" + key + "\"";
      return false;
    }
  }
  if (!load_lists(error)) return false;
  for (const char* key : {"name", "start", "assets", "scenes"}) {
    if (script_.contains(key) && !script_[key].is_string()) {
      error = options_.script.string() + ": \"" + key + "\" must be a string";
      return false;
    }
  }
  if (script_.contains("assets")) {
    // A scenario may bring its own scenes (tests of the engine on small fixture scenes).
    options_.assets_dir = script_dir_ / script_["assets"].get<std::string>();
    std::error_code folder_error;
    if (!fs::is_directory(options_.assets_dir, folder_error)) {
      error = options_.script.string() + ": \"assets\": no folder at " + options_.assets_dir.string();
      return false;
    }
  }
  if (script_.contains("scenes")) {
    // Fixture scenes and templates beside the game's, found first.
    host_config_.overlay_dir = script_dir_ / script_["scenes"].get<std::string>();
    std::error_code folder_error;
    if (!fs::is_directory(host_config_.overlay_dir, folder_error)) {
      error = options_.script.string() + ": \"scenes\": no folder at " + host_config_.overlay_dir.string();
      return false;
    }
  }
  if (script_.contains("dt") && !read_dt(script_["dt"], default_dt_)) {
    error = options_.script.string() + ": \"dt\" must be a positive number";
    return false;
  }
  start_scene_ = script_.value("start", std::string(kFirstScene));
  return true;
}

bool ScenarioRunner::load_lists(std::string& error) {
  for (const char* key : {"steps", "setup"}) {
    if (script_.contains(key) && !script_[key].is_array()) {
      error = std::string("\"") + key + "\" must be a list";
      return false;
    }
  }
  if (script_.contains("on_load")) {
    on_load_ = script_["on_load"];
    bool lists = on_load_.is_object();
    for (const auto& [scene, steps] : on_load_.items()) lists = lists && steps.is_array();
    if (!lists) {
      error = "\"on_load\" is an object of scene names and lists of steps";
      return false;
    }
  }
  // A scenario that checks nothing would pass whatever the game does.
  auto checks = [](const json& list) {
    if (!list.is_array()) return false;
    for (const json& step : list)
      if (step.is_object() && (step.contains("expect") || step.contains("until"))) return true;
    return false;
  };
  bool any = checks(script_.value("steps", json())) || checks(script_.value("setup", json()));
  for (const auto& [scene, steps] : on_load_.items()) any = any || checks(steps);
  if (!any) {
    error = options_.script.string() + ": the scenario has no expectation (no \"expect\" or \"until\" step)";
    return false;
  }
  return true;
}

int ScenarioRunner::run() {
  previous_sink_ = platform::set_log_sink(this);
  platform::set_store_observer(this);
  int status = 2;
  try {
    status = run_unchecked();
  } catch (const json::exception& ex) {
    // A value of the wrong type at the top of the script: the script cannot be loaded.
    trace("error", {{"message", options_.script.string() + ": " + ex.what()}});
    status = 2;
  }
  if (host_) {
    // The quit event's lines come before the summary, which is always the last line.
    last_frame_ = host_->engine().clock().frame;
    last_time_ = host_->engine().clock().unscaled_time;
    stop_host();
  }
  trace("summary", {{"passed", passed_}, {"failed", failed_}});
  if (status != 0) return status;
  if (scene_failed_) return 2;
  return failed_ > 0 || errors_ > 0 ? 1 : 0;
}

int ScenarioRunner::run_unchecked() {
  std::string error;
  if (!load_script(error)) {
    trace("error", {{"message", error}});
    return 2;
  }
  if (needs_http(script_)) {
    http_ = std::make_unique<engine::LoopbackServer>();
    if (!http_->is_running()) {
      trace("error", {{"message", "loopback server: " + http_->start_error()}});
      return 2;
    }
    // Its delays count the scenario's real time, as frames advance it.
    http_->set_manual_clock(0, 0);
    substitute(script_, "$HTTP", http_->base_url());
    if (script_.contains("http") && !apply_http(script_["http"])) return 2;
  }
  if (options_.data_dir) {
    data_dir_ = *options_.data_dir;
    std::error_code folder_error;
    fs::create_directories(data_dir_, folder_error);
    if (folder_error || !fs::is_directory(data_dir_, folder_error)) {
      trace("error", {{"message", "cannot use " + data_dir_.string() + " as the data folder: " +
                                      (folder_error ? folder_error.message() : std::string("not a folder"))}});
      return 2;
    }
  } else {
    data_dir_ = make_temp_dir();
    own_data_dir_ = true;
    if (data_dir_.empty()) {
      trace("error", {{"message", "cannot create a data folder"}});
      return 2;
    }
  }
  host_config_.assets_dir = options_.assets_dir;
  host_config_.data_dir = data_dir_;
  if (script_.contains("device") && !apply_device(script_["device"])) return 2;
  if (script_.contains("remote") && !apply_remote(script_["remote"])) return 2;
  if (script_.contains("ads") && !apply_ads(script_["ads"])) return 2;

  if (!start_host()) return 2;
  if (script_.contains("steps")) {
    for (const json& step : script_["steps"]) run_step(step);
  }
  return 0;
}

bool ScenarioRunner::start_host() {
  host_ = std::make_unique<GameHost>(host_config_);
  host_->engine().set_observer(this);
  host_->device().on_toast = [this](const std::string& t) { trace("toast", {{"text", t}}); };
  host_->device().on_url = [this](const std::string& u) {
    ++record_.urls_opened;
    trace("url", {{"url", u}});
  };
  host_->ads().on_ad_ended = [this](const engine::ShownAd& ad) {
    // "kind" names the trace line, so the ad's own kind goes under "ad_kind".
    trace("ad", {{"network", ad.network}, {"ad_kind", engine::ad_kind_name(ad.kind)}, {"outcome", ad.outcome}});
  };
  watch_engagement();
  // The scenario's keys go in once, before the first start; a restart keeps the store as it is.
  if (!seeded_ && script_.contains("store")) {
    seeded_ = true;
    if (!seed_store(script_["store"])) return false;
  }
  push_render_device();
  if (!host_->start(start_scene_)) return false;
  if (script_.contains("setup")) {
    // Before any object's first frame, as on_load: time cannot pass, nor can the app restart.
    ++inside_load_;
    for (const json& step : script_["setup"]) run_step(step);
    --inside_load_;
  }
  return true;
}

bool ScenarioRunner::restart() {
  hold_.reset();
  // The new app's clock starts at 0; the loopback server's keeps going.
  time_before_restarts_ += host_->engine().clock().unscaled_time;
  // The device clock runs on through the restart, as a phone's would.
  if (!host_config_.clock.empty()) host_config_.clock = host_->device_clock_now();
  stop_host();
  record_.logs.clear();
  record_.toasts_seen = 0;
  return start_host();
}

void ScenarioRunner::stop_host() {
  if (!host_) return;
  host_->stop();
  host_.reset();
}

void ScenarioRunner::run_frames(long frames, float dt) {
  for (long i = 0; i < frames && host_ && !host_->engine().quit_requested(); ++i) frame(dt);
}

void ScenarioRunner::frame(float dt) {
  const double before = time_before_restarts_ + host_->engine().clock().unscaled_time;
  // Requests that reach the loopback server from now until the frame has settled carry its time.
  if (http_) http_->set_manual_clock(before, before + dt);
  host_->frame(dt);
  settle_web();
}

void ScenarioRunner::settle_web() {
  if (!http_) return;
  engine::WebService* web = engine::web_service();
  const double now = time_before_restarts_ + host_->engine().clock().unscaled_time;
  http_->set_manual_clock(now, now);
  if (!web || web->pending_count() == 0) return;
  // A loopback answer takes a moment of wall time while the scenario's time stands still: wait until
  // every transfer has its answer or is held by a delay (or a stall). A transfer that the server
  // does not see (another host) is not waited for beyond a short grace.
  using std::chrono::steady_clock;
  constexpr auto kGrace = std::chrono::milliseconds(200);
  auto busy_at = steady_clock::now();
  web->pump_until(
      [&] {
        if (web->pending_count() <= http_->held_count()) return true;
        if (http_->answering_count() > 0) busy_at = steady_clock::now();
        return steady_clock::now() - busy_at > kGrace;
      },
      std::chrono::seconds(10));
}

}  // namespace app
