// Runs scenario scripts: set-up, steps, expectations, and the JSON-lines trace.
#include "app/scenario_runner.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "app/scenario_refs.h"
#include "app/scenario_values.h"
#include "engine/ads/sim_ads.h"
#include "engine/files/data_folder.h"
#include "engine/store/remote_settings.h"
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

void ScenarioRunner::write(std::string_view line) {
  logs_.emplace_back(line);
  trace("log", {{"line", std::string(line)}});
}

void ScenarioRunner::on_write(std::string_view key, const platform::StoreValue& value) {
  ++store_writes_[std::string(key)];
  json v = std::visit([](const auto& x) { return json(x); }, value);
  trace("store", {{"key", std::string(key)}, {"value", v}});
}

void ScenarioRunner::on_scene_loaded(const std::string& name) { trace("scene", {{"event", "loaded"}, {"name", name}}); }
void ScenarioRunner::on_scene_activated(const std::string& name) {
  trace("scene", {{"event", "activated"}, {"name", name}});
}
void ScenarioRunner::on_scene_error(const std::string& message) {
  scene_failed_ = true;
  trace("error", {{"message", message}});
}

void ScenarioRunner::before_physics_step() {
  if (!hold_) return;
  std::string error;
  if (!place(hold_->ref, hold_->to, error)) hold_.reset();  // the target is gone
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
  static const char* const kKeys[] = {"name", "store", "device", "ads", "remote", "http", "start", "setup", "steps",
                                      "assets", "dt"};
  for (const auto& [key, value] : script_.items()) {
    bool known = false;
    for (const char* k : kKeys) known = known || key == k;
    if (!known) {
      error = options_.script.string() + ": unknown key \"" + key + "\"";
      return false;
    }
  }
  if (script_.contains("steps") && !script_["steps"].is_array()) {
    error = "\"steps\" must be a list";
    return false;
  }
  if (script_.contains("setup") && !script_["setup"].is_array()) {
    error = "\"setup\" must be a list";
    return false;
  }
  for (const char* key : {"name", "start", "assets"}) {
    if (script_.contains(key) && !script_[key].is_string()) {
      error = options_.script.string() + ": \"" + key + "\" must be a string";
      return false;
    }
  }
  if (script_.contains("assets")) {
    // A scenario may bring its own scenes (tests of the engine on small fixture scenes).
    options_.assets_dir = options_.script.parent_path() / script_["assets"].get<std::string>();
    std::error_code folder_error;
    if (!fs::is_directory(options_.assets_dir, folder_error)) {
      error = options_.script.string() + ": \"assets\": no folder at " + options_.assets_dir.string();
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
  host_->device().on_url = [this](const std::string& u) { trace("url", {{"url", u}}); };
  host_->ads().on_ad_ended = [this](const engine::ShownAd& ad) {
    // "kind" names the trace line, so the ad's own kind goes under "ad_kind".
    trace("ad", {{"network", ad.network}, {"ad_kind", engine::ad_kind_name(ad.kind)}, {"outcome", ad.outcome}});
  };
  ad_probe = [this](const json& e, json& found, std::string& error) { return host_->ads().check(e, found, error); };
  // The scenario's keys go in once, before the first start; a restart keeps the store as it is.
  if (!seeded_ && script_.contains("store")) {
    seeded_ = true;
    if (!seed_store(script_["store"])) return false;
  }
  push_render_device();
  if (!host_->start(start_scene_)) return false;
  if (script_.contains("setup")) {
    for (const json& step : script_["setup"]) run_step(step);
  }
  return true;
}

void ScenarioRunner::stop_host() {
  if (!host_) return;
  host_->stop();
  host_.reset();
}

bool ScenarioRunner::seed_store(const json& keys) {
  if (!keys.is_object()) return fail_step("\"store\" must be an object of keys");
  platform::KeyValueStore& store = host_->store();
  for (const auto& [key, value] : keys.items()) {
    if (value.is_number_integer()) {
      // The store holds 32-bit ints; a larger number would be stored as something else.
      if (value.is_number_unsigned() ? value.get<std::uint64_t>() > INT32_MAX
                                     : value.get<std::int64_t>() < INT32_MIN || value.get<std::int64_t>() > INT32_MAX)
        return fail_step("store key " + key + ": " + value.dump() + " does not fit a 32-bit int");
      store.write_int(key, value.get<int>());
    } else if (value.is_number()) {
      store.write_float(key, value.get<float>());
    } else if (value.is_string()) {
      store.write_string(key, value.get<std::string>());
    } else if (value.is_object() && value.contains("float") && value["float"].is_number()) {
      store.write_float(key, value["float"].get<float>());
    } else {
      return fail_step("store key " + key + ": an int, a float, a string or {\"float\": n}");
    }
  }
  return true;
}

bool ScenarioRunner::apply_device(const json& device) {
  if (!device.is_object()) return fail_step("\"device\" must be an object");
  for (const auto& [key, value] : device.items()) {
    if (key == "platform") {
      if (!value.is_string() || !engine::SimDevice::platform_from_name(value.get<std::string>(), host_config_.platform))
        return fail_step("device.platform is \"android\", \"iphone\" or \"desktop\"");
      if (host_) host_->device().set_platform(host_config_.platform);
    } else if (key == "internet") {
      if (!value.is_boolean()) return fail_step("device.internet is true or false");
      host_config_.internet = value.get<bool>();
      if (host_) host_->device().set_internet(host_config_.internet);
    } else if (key == "seed") {
      if (!value.is_number_integer()) return fail_step("device.seed is an integer");
      host_config_.seed = value.get<unsigned>();
      if (host_) host_->device().seed(host_config_.seed);
    } else if (key == "clock") {
      if (!value.is_string() || !valid_clock(value.get<std::string>()))
        return fail_step("device.clock is a local date-time with offset, \"2026-03-01T10:00:00+01:00\": " +
                         value.dump());
      host_config_.clock = value.get<std::string>();
    } else {
      bool handled = false;
      const std::string why = apply_render_device(key, value, handled);
      if (!handled) return fail_step("unknown device key \"" + key + "\"");
      if (!why.empty()) return fail_step(why);
    }
  }
  return true;
}

bool ScenarioRunner::apply_ads(const json& ads) {
  if (!ads.is_object()) return fail_step("\"ads\" must be an object of networks");
  for (const auto& [network, config] : ads.items()) {
    if (network != "NetworkA" && network != "NetworkB" && network != "NetworkC" && network != "NetworkD")
      return fail_step("unknown ad network \"" + network + "\"");
    if (!config.is_object()) return fail_step("ads." + network + " must be an object");
    for (const auto& [key, value] : config.items()) {
      if (key == "interstitial" && !value.is_boolean()) return fail_step("ads." + network + ".interstitial is a boolean");
      if (key == "rewarded" && !(value.is_string() && (value == "complete" || value == "skip" || value == "fail" ||
                                                       value == "none")))
        return fail_step("ads." + network + ".rewarded is \"complete\", \"skip\", \"fail\" or \"none\"");
      if (key == "duration_s" && !(value.is_number() && value.get<double>() >= 0 && value.get<double>() < 3600))
        return fail_step("ads." + network + ".duration_s is a number of seconds from 0 to 3600");
      if (key != "interstitial" && key != "rewarded" && key != "duration_s")
        return fail_step("unknown key ads." + network + "." + key);
      ads_config_[network][key] = value;
    }
  }
  host_config_.ads = ads_config_;
  if (host_ && host_->on_ads_changed) host_->on_ads_changed(ads_config_);
  return true;
}

bool ScenarioRunner::apply_remote(const json& remote) {
  if (!remote.is_object()) return fail_step("\"remote\" must be an object");
  // Kept in the host's configuration too: a new host (and a restart) loads the data folder's file first.
  for (const auto& [key, value] : remote.items()) {
    host_config_.remote[key] = value;
    if (host_) engine::set_remote_setting(key, value);
  }
  return true;
}

bool ScenarioRunner::apply_http(const json& routes) {
  if (!routes.is_object()) return fail_step("\"http\" must be an object of routes");
  for (const auto& [path, r] : routes.items()) {
    if (!r.is_object()) return fail_step("http route " + path + " must be an object");
    engine::LoopbackRoute route;
    route.status = r.value("status", 200);
    route.body = r.value("body", std::string());
    if (r.contains("file")) route.file = (options_.script.parent_path() / r["file"].get<std::string>()).string();
    route.delay_s = r.value("delay_s", 0.0);
    route.content_type = r.value("content_type", std::string());
    if (r.contains("truncate_at")) route.truncate_at = r["truncate_at"].get<std::size_t>();
    http_->set_route(path, std::move(route));
  }
  return true;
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
