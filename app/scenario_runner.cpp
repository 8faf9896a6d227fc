// Runs scenario scripts: set-up, steps, expectations, and the JSON-lines trace.
#include "app/scenario_runner.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "app/scenario_refs.h"
#include "engine/ads/sim_ads.h"
#include "engine/core/physics.h"
#include "engine/files/data_folder.h"
#include "engine/store/remote_settings.h"
#include "engine/testing/loopback_server.h"
#include "engine/web/web_service.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace app {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::GameObject;

namespace {

void substitute(json& j, const std::string& from, const std::string& to) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
      s.replace(pos, from.size(), to);
    j = s;
  } else if (j.is_array() || j.is_object()) {
    for (auto& e : j) substitute(e, from, to);
  }
}

bool near_value(const json& a, const json& b, double tol) {
  if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) <= tol;
  if (a.is_array() && b.is_array() && a.size() == b.size()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!near_value(a[i], b[i], tol)) return false;
    return true;
  }
  return a == b;
}

// "2026-03-01T10:00:00+01:00": a local date-time with its offset (seconds optional, "Z" for +00:00).
bool valid_clock(const std::string& text) {
  auto digits = [&](std::size_t at, std::size_t n) {
    if (at + n > text.size()) return false;
    for (std::size_t i = at; i < at + n; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    return true;
  };
  auto is = [&](std::size_t at, char c) { return at < text.size() && text[at] == c; };
  if (!(digits(0, 4) && is(4, '-') && digits(5, 2) && is(7, '-') && digits(8, 2) && is(10, 'T') && digits(11, 2) &&
        is(13, ':') && digits(14, 2)))
    return false;
  const int month = std::stoi(text.substr(5, 2)), day = std::stoi(text.substr(8, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31 || std::stoi(text.substr(11, 2)) > 23 ||
      std::stoi(text.substr(14, 2)) > 59)
    return false;
  std::size_t at = 16;
  if (is(at, ':')) {
    if (!digits(at + 1, 2) || std::stoi(text.substr(at + 1, 2)) > 59) return false;
    at += 3;
  }
  if (is(at, 'Z')) return at + 1 == text.size();
  return (is(at, '+') || is(at, '-')) && digits(at + 1, 2) && is(at + 3, ':') && digits(at + 4, 2) &&
         at + 6 == text.size();
}

// The loopback server runs when the scenario names routes anywhere or points a string at it.
bool needs_http(const json& script) {
  if (script.contains("http")) return true;
  for (const char* list : {"setup", "steps"}) {
    if (!script.contains(list) || !script[list].is_array()) continue;
    for (const json& step : script[list])
      if (step.is_object() && step.contains("http")) return true;
  }
  return script.dump().find("$HTTP") != std::string::npos;
}

// Scripts nest a few levels (steps, expectations, "not" and "all"); the checks recurse, so a deeper
// document is refused at load rather than left to overflow the stack.
constexpr std::size_t kMaxNesting = 64;

bool nested_deeper_than(const json& document, std::size_t limit) {
  std::vector<std::pair<const json*, std::size_t>> pending{{&document, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    if (depth > limit) return true;
    for (const json& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return false;
}

// One step runs at most this many frames (hours of game time): a script asking for more is refused
// rather than left running for good.
constexpr double kMaxStepFrames = 1'000'000;

// A number of frames or physics steps: a whole number from 0 to kMaxStepFrames.
bool read_count(const json& value, long& out) {
  if (!value.is_number()) return false;
  const double d = value.get<double>();
  if (!std::isfinite(d) || d < 0 || d > kMaxStepFrames || std::floor(d) != d) return false;
  out = static_cast<long>(d);
  return true;
}

// A frame length in seconds: positive and finite once it is a float.
bool read_dt(const json& value, float& out) {
  if (!value.is_number()) return false;
  const double d = value.get<double>();
  if (!std::isfinite(d) || d <= 0 || d > std::numeric_limits<float>::max() || static_cast<float>(d) <= 0) return false;
  out = static_cast<float>(d);
  return true;
}

// Seconds of the scenario's time turned into frames of dt; false when not a number from 0 or too many frames.
bool frames_for(const json& seconds, float dt, long& frames) {
  if (!seconds.is_number()) return false;
  const double s = seconds.get<double>();
  if (!std::isfinite(s) || s < 0) return false;
  const double n = std::ceil(s / dt - 1e-6);
  if (n > kMaxStepFrames) return false;
  frames = n > 0 ? static_cast<long>(n) : 0;
  return true;
}

std::string frames_limit() { return std::to_string(static_cast<long>(kMaxStepFrames)) + " frames"; }

// {"key": NAME, "down": BOOL}, {"touches": [[x, y], ...]} and {"mouse": {...}}, alone or together.
std::string input_error(const json& in) {
  if (!in.is_object() || in.empty()) return "input is an object with \"key\", \"touches\" or \"mouse\"";
  for (const auto& [key, value] : in.items()) {
    if (key != "key" && key != "down" && key != "touches" && key != "mouse") return "unknown input key \"" + key + "\"";
  }
  if (in.contains("down") && !in.contains("key")) return "input \"down\" goes with a \"key\"";
  if (in.contains("touches")) {
    if (!in["touches"].is_array()) return "input touches is a list of [x, y]";
    for (const json& t : in["touches"])
      if (!t.is_array() || t.size() != 2 || !t[0].is_number() || !t[1].is_number())
        return "input touches is a list of [x, y], got " + t.dump();
  }
  if (in.contains("mouse")) {
    if (!in["mouse"].is_object()) return "input mouse is an object of \"x\", \"y\", \"wheel\" and \"right\"";
    for (const auto& [key, value] : in["mouse"].items()) {
      if (key != "x" && key != "y" && key != "wheel" && key != "right") return "unknown input mouse key \"" + key + "\"";
    }
  }
  return {};
}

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
      return fail_step("unknown device key \"" + key + "\"");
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

bool ScenarioRunner::place(const std::string& ref, const json& to, std::string& error) {
  ScenarioRefs refs(host_->engine());
  GameObject* o = refs.object(ref, error);
  if (!o) return false;
  if (to.is_array()) {
    platform::Vec3 p;
    platform::NullResolver none;
    error = platform::Codec<platform::Vec3>::decode(to, p, none);
    if (!error.empty()) return false;
    o->transform().set_position(p);
  } else if (to.is_string()) {
    GameObject* target = refs.object(to.get<std::string>(), error);
    if (!target) return false;
    o->transform().set_position(target->transform().position());
    o->transform().set_rotation(target->transform().rotation());
  } else {
    error = "move \"to\" is a REF or [x, y, z]";
    return false;
  }
  if (auto* body = o->get_component<platform::Rigidbody>(); body && body->is_active_and_enabled())
    body->set_velocity({});
  return true;
}

bool ScenarioRunner::run_step(const json& step) {
  // A value of the wrong type in a script is the script's fault: report it, never crash.
  try {
    return run_step_unchecked(step);
  } catch (const json::exception& ex) {
    return fail_step("step " + step.dump() + ": " + ex.what());
  }
}

bool ScenarioRunner::run_step_unchecked(const json& step) {
  if (!step.is_object()) return fail_step("a step is an object: " + step.dump());
  if (!host_) return false;
  engine::Engine& eng = host_->engine();
  ScenarioRefs refs(eng);
  std::string error;
  float dt = default_dt_;
  if (step.contains("dt") && !read_dt(step["dt"], dt)) return fail_step("dt must be a positive number: " + step.dump());

  if (step.contains("frames")) {
    long frames = 0;
    if (!read_count(step["frames"], frames))
      return fail_step("frames is a whole number from 0 to " + std::to_string(static_cast<long>(kMaxStepFrames)) + ": " +
                       step.dump());
    run_frames(frames, dt);
  } else if (step.contains("seconds")) {
    long frames = 0;
    if (!frames_for(step["seconds"], dt, frames))
      return fail_step("seconds is a number from 0, at most " + frames_limit() + " long: " + step.dump());
    run_frames(frames, dt);
  } else if (step.contains("physics_steps")) {
    long count = 0;
    if (!read_count(step["physics_steps"], count))
      return fail_step("physics_steps is a whole number from 0 to " + std::to_string(static_cast<long>(kMaxStepFrames)) +
                       ": " + step.dump());
    const long target = eng.clock().physics_steps + count;
    // Bounded, since a time scale of 0 stops physics: a minute of real time without a step ends the wait.
    long last_steps = eng.clock().physics_steps;
    double last_step_time = eng.clock().unscaled_time;
    while (eng.clock().physics_steps < target && !eng.quit_requested()) {
      frame(dt);
      if (eng.clock().physics_steps != last_steps) {
        last_steps = eng.clock().physics_steps;
        last_step_time = eng.clock().unscaled_time;
      } else if (eng.clock().unscaled_time - last_step_time > 60.0) {
        return fail_step("physics_steps: no physics step in 60 s of real time (time scale " +
                         std::to_string(eng.clock().time_scale) + ")");
      }
    }
  } else if (step.contains("until")) {
    const double within = step.value("within", 10.0);
    if (long frames = 0; !frames_for(json(within), dt, frames))
      return fail_step("within is a number of seconds from 0, at most " + frames_limit() + " long: " + step.dump());
    const double deadline = eng.clock().unscaled_time + within;
    json found;
    malformed_ = false;
    while (!check(step["until"], found, error)) {
      // A check that cannot be made never will be: no point waiting out the time.
      if (malformed_ || eng.clock().unscaled_time >= deadline - 1e-9 || eng.quit_requested()) {
        ++failed_;
        json line = {{"result", "failed"}, {"expect", step["until"]}, {"found", found}, {"within", within}};
        if (!error.empty()) line["error"] = error;
        trace("expect", line);
        return false;
      }
      frame(dt);
      found = json();
      error.clear();
    }
    ++passed_;
    json line = {{"result", "passed"}, {"expect", step["until"]}};
    if (!found.is_null()) line["found"] = found;
    trace("expect", line);
  } else if (step.contains("press") || step.contains("pointer_down") || step.contains("pointer_up")) {
    const std::string kind = step.contains("press") ? "press" : step.contains("pointer_down") ? "pointer_down" : "pointer_up";
    const std::string ref = step[kind].get<std::string>();
    GameObject* o = refs.object(ref, error);
    auto* button = o ? o->get_component<platform::Button>() : nullptr;
    if (!o || !button) {
      trace("press", {{"ref", ref}, {"result", "nothing"}, {"why", o ? "no button" : error}});
      return true;
    }
    // A finger that comes up is always reported to the button it went down on, usable or not by then.
    if (kind != "pointer_up" && (!o->active_in_hierarchy() || !button->enabled() || !button->is_interactable())) {
      trace("press", {{"ref", ref}, {"result", "nothing"},
                      {"why", !o->active_in_hierarchy() ? "inactive" : !button->enabled() ? "disabled" : "not interactable"}});
      return true;
    }
    if (kind == "press") {
      trace("press", {{"ref", ref}, {"result", "pressed"}});
      platform::set_selected_object(o);
      button->invoke_pointer_down();
      button->invoke_pointer_up();
      button->invoke_press();
    } else if (kind == "pointer_down") {
      trace("press", {{"ref", ref}, {"result", "down"}});
      platform::set_selected_object(o);
      button->invoke_pointer_down();
    } else {
      trace("press", {{"ref", ref}, {"result", "up"}});
      button->invoke_pointer_up();
    }
  } else if (step.contains("call")) {
    const std::string what = step["call"].get<std::string>();
    auto dot = what.find('.');
    if (dot == std::string::npos) return fail_step("call is \"Type.Operation\": " + what);
    platform::Component* c = refs.component(what.substr(0, dot), error);
    if (!c) return fail_step("call " + what + ": " + error);
    const platform::OpInfo* op = c->type().op(what.substr(dot + 1));
    if (!op) return fail_step("call " + what + ": no such operation");
    std::vector<json> args;
    if (step.contains("args")) args.assign(step["args"].begin(), step["args"].end());
    error = op->call(*c, args, &refs);
    if (!error.empty()) return fail_step("call " + what + ": " + error);
  } else if (step.contains("set") && step.contains("to")) {
    const std::string what = step["set"].get<std::string>();
    platform::Component* c = nullptr;
    const platform::FieldInfo* f = nullptr;
    int index = -1;
    if (!refs.field(what, c, f, index, error)) return fail_step("set " + what + ": " + error);
    json value = step["to"];
    if (index >= 0) {
      json list = f->get(*c);
      if (!list.is_array() || static_cast<std::size_t>(index) >= list.size())
        return fail_step("set " + what + ": no element " + std::to_string(index));
      list[static_cast<std::size_t>(index)] = value;
      value = list;
    }
    error = f->set(*c, value, refs);
    if (!error.empty()) return fail_step("set " + what + ": " + error);
  } else if (step.contains("move")) {
    hold_.reset();
    const std::string ref = step["move"].get<std::string>();
    if (!step.contains("to")) return fail_step("move needs \"to\"");
    if (!place(ref, step["to"], error)) return fail_step("move " + ref + ": " + error);
    if (step.value("hold", false)) hold_ = Hold{ref, step["to"]};
  } else if (step.contains("set_active")) {
    GameObject* o = refs.object(step["set_active"].get<std::string>(), error);
    if (!o) return fail_step("set_active: " + error);
    o->set_active(step.value("to", true));
  } else if (step.contains("store")) {
    return seed_store(step["store"]);
  } else if (step.contains("device")) {
    return apply_device(step["device"]);
  } else if (step.contains("ads")) {
    return apply_ads(step["ads"]);
  } else if (step.contains("remote")) {
    return apply_remote(step["remote"]);
  } else if (step.contains("http")) {
    if (!http_) return fail_step("http routes need an \"http\" section at the top of the scenario");
    json routes = step["http"];
    substitute(routes, "$HTTP", http_->base_url());
    return apply_http(routes);
  } else if (step.contains("input")) {
    const json& in = step["input"];
    if (std::string why = input_error(in); !why.empty()) return fail_step(why + ": " + step.dump());
    if (in.contains("key")) {
      platform::Key key;
      if (!platform::Input::key_from_name(in["key"].get<std::string>(), key))
        return fail_step("unknown key " + in["key"].dump());
      eng.input().set_key(key, in.value("down", true));
    }
    if (in.contains("touches")) {
      std::vector<platform::Touch> touches;
      for (const json& t : in["touches"]) touches.push_back({{}, {t.at(0).get<float>(), t.at(1).get<float>()}});
      eng.input().set_touches(std::move(touches));
    }
    if (in.contains("mouse")) {
      const json& m = in["mouse"];
      eng.input().set_mouse({m.value("x", 0.0f), m.value("y", 0.0f)}, m.value("wheel", 0.0f), m.value("right", false));
    }
  } else if (step.contains("write_file")) {
    const std::string name = step["write_file"].get<std::string>();
    if (!platform::write_file_atomic(name, step.value("text", std::string())))
      return fail_step("write_file " + name + " failed");
  } else if (step.contains("restart")) {
    if (step["restart"] != true) return fail_step("restart is true: " + step.dump());
    hold_.reset();
    // The new app's clock starts at 0; the loopback server's keeps going.
    time_before_restarts_ += eng.clock().unscaled_time;
    stop_host();
    logs_.clear();
    toasts_seen_ = 0;
    return start_host();
  } else if (step.contains("time_scale")) {
    const json& scale = step["time_scale"];
    if (!scale.is_number() || !(scale.get<double>() >= 0) || scale.get<double>() > std::numeric_limits<float>::max())
      return fail_step("time_scale is a number from 0: " + step.dump());
    eng.clock().time_scale = scale.get<float>();
  } else if (step.contains("expect")) {
    return expect(step["expect"]);
  } else {
    return fail_step("unknown step " + step.dump());
  }
  return true;
}

bool ScenarioRunner::expect(const json& expectation) {
  json found;
  std::string error;
  bool ok = check(expectation, found, error);
  if (ok) {
    ++passed_;
    json line = {{"result", "passed"}, {"expect", expectation}};
    if (!found.is_null()) line["found"] = found;
    trace("expect", line);
  } else {
    ++failed_;
    json line = {{"result", "failed"}, {"expect", expectation}, {"found", found}};
    if (!error.empty()) line["error"] = error;
    trace("expect", line);
  }
  return ok;
}

}  // namespace app
