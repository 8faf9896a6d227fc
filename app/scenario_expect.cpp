// The expectations of scenario scripts: the table, its dispatch, and the kinds that read what the
// runner recorded (store, logs, toasts, URLs, ads, files, loopback requests, counts).
#include <cmath>
#include <filesystem>
#include <regex>
#include <utility>

#include "app/scenario_kinds.h"
#include "engine/ads/sim_ads.h"
#include "engine/core/scene_manager.h"
#include "engine/files/data_folder.h"
#include "engine/testing/loopback_server.h"
#include "platform/audio.h"

namespace app {

namespace fs = std::filesystem;
using nlohmann::json;

// The static lambda fills the table once, on the first call, and later calls return that same
// table. A new group of kinds needs its add function called here, or ScenarioRunner::check will
// report its keys as unknown.
const ExpectTable& expectations_table() {
  static const ExpectTable table = [] {
    ExpectTable t;
    add_logic_expectations(t);
    add_record_expectations(t);
    add_object_expectations(t);
    add_render_expectations(t);
    add_settings_expectations(t);
    add_engagement_expectations(t);
    add_banner_expectations(t);
    return t;
  }();
  return table;
}

// Two failures differ here: a missing or non-string key marks the script malformed, while a
// well-formed reference that resolves to nothing returns nullptr with the reason in error and
// leaves the malformed flag alone. Callers return false on nullptr and add no message of their
// own.
platform::GameObject* Check::object(const char* key) {
  if (!e.contains(key) || !e[key].is_string()) {
    malformed(std::string("\"") + key + "\" is a REF (a string)");
    return nullptr;
  }
  return refs.object(e[key].get<std::string>(), error);
}

// Returns false in every case so that a kind can leave with "return c.malformed(...)". The flag on
// the runner is what lets check_not tell a check that could not be made from one that did not
// hold.
bool Check::malformed(std::string why) {
  runner.set_malformed(true);
  error = std::move(why);
  return false;
}

// One of the keys is enough. When none is there the message joins them, so needs({"is", "near"})
// for the kind field gives: "field" needs "is" or "near".
bool Check::needs(std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (e.contains(k)) return true;
  std::string names;
  for (const char* k : keys) names += std::string(names.empty() ? "" : " or ") + "\"" + k + "\"";
  return malformed("\"" + kind + "\" needs " + names);
}

// The fallback is written first, so an absent key succeeds with the default and out is set even on
// failure. A value of another type is malformed, and callers must stop when this returns false.
bool Check::number(const char* key, double fallback, double& out) {
  out = fallback;
  if (!e.contains(key)) return true;
  if (!e[key].is_number()) return malformed(std::string("\"") + key + "\" is a number");
  out = e[key].get<double>();
  return true;
}

// Runs one expectation: checks its shape, looks up its kind, then hands over to that kind's
// function. Script mistakes are found before the host is looked at, so an unknown kind is reported
// as malformed even when no game runs. check_not and check_all call back into this for their
// parts.
bool ScenarioRunner::check(const json& e, json& found, std::string& error) {
  if (!e.is_object() || e.empty()) {
    malformed_ = true;
    error = e.is_object() ? "an expectation names what it checks" : "an expectation is an object";
    return false;
  }
  std::string kind, why;
  ExpectFn fn = expectations_table().find(e, kind, why);
  if (!fn) {
    malformed_ = true;
    error = "unknown expectation " + e.dump() + ": it " + why;
    return false;
  }
  // A missing host is a failed check, not a malformed one: the script may be right and the game
  // already gone.
  if (!host_) {
    error = "the game is not running";
    return false;
  }
  // The kinds call get<T>() on script values without testing the type first and rely on this
  // catch, since the JSON library throws on a mismatch. Exceptions of other types pass through,
  // which is why check_store_matches catches std::regex_error itself.
  try {
    Check c{kind, *this, *host_, e, found, error, ScenarioRefs(host_->engine())};
    return fn(c);
  } catch (const json::exception& ex) {
    // A value of the wrong type is the script's fault: reported, never a crash.
    malformed_ = true;
    error = std::string("malformed expectation: ") + ex.what();
    return false;
  }
}

namespace {

// The bound itself counts as close. A NaN on either side makes the comparison false, so it matches
// nothing.
bool close(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

// ---- Logic ----

bool check_not(Check& c) {
  // The inner check gets its own found and error, so the message of an inner check that rightly
  // failed does not end up on a negation that holds.
  json inner;
  std::string inner_error;
  // Cleared first so that the flag read after the inner check speaks of that check alone.
  c.runner.set_malformed(false);
  const bool held = c.runner.check(c.e["not"], inner, inner_error);
  c.found = inner;
  if (c.runner.malformed()) {
    // A check that cannot be made is no pass, negated or not.
    c.error = inner_error;
    return false;
  }
  // An inner check that failed for a reason other than a malformed script, such as an object that
  // does not exist, counts as not held, so the negation holds.
  return !held;
}

// Parts run in order and the first that fails ends the list, leaving its own found and error for
// the report. An empty list holds.
bool check_all(Check& c) {
  if (!c.e["all"].is_array()) return c.malformed("\"all\" is a list of expectations");
  for (const json& part : c.e["all"])
    if (!c.runner.check(part, c.found, c.error)) return false;
  return true;
}

// ---- The store ----

// A JSON integer matches an int key only, {"float": x} or a number with a fraction a float key
// only (within 1e-5), a string a string key only.
bool check_store(Check& c) {
  if (!c.e["store"].is_object()) return c.malformed("\"store\" is an object of keys");
  platform::KeyValueStore& store = c.host.store();
  c.found = json::object();
  // A mismatch clears ok but does not end the loop, so found lists each key asked for and not just
  // the first that differs.
  bool ok = true;
  for (const auto& [key, value] : c.e["store"].items()) {
    // {"float": 3} is the way to ask for a float key that holds a whole number, because a bare 3
    // takes the integer branch below.
    const bool forced_float = value.is_object() && value.size() == 1 && value.contains("float") &&
                              value["float"].is_number();
    // Integers must be tested first, since is_number() is true for them as well. 3 is read as an
    // int key, while 3.5 and 3.0 are parsed as floating point and go on to the float branch.
    if (value.is_number_integer()) {
      auto i = store.read_int(key);
      ok = ok && i && *i == value.get<long long>();
    } else if (value.is_number() || forced_float) {
      auto f = store.read_float(key);
      ok = ok && f && close(*f, forced_float ? value["float"].get<double>() : value.get<double>(), 1e-5);
    } else if (value.is_string()) {
      auto s = store.read_string(key);
      ok = ok && s && *s == value.get<std::string>();
    } else {
      return c.malformed("store values are ints, floats ({\"float\": 1} forces one) or strings");
    }
    // What is there, of whichever type, so a mismatch of types shows.
    if (auto i = store.read_int(key)) {
      c.found[key] = *i;
    } else if (auto f = store.read_float(key)) {
      c.found[key] = json{{"float", *f}};
    } else if (auto s = store.read_string(key)) {
      c.found[key] = *s;
    } else {
      c.found[key] = nullptr;
    }
  }
  return ok;
}

bool check_store_absent(Check& c) {
  if (!c.e["store_absent"].is_array()) return c.malformed("\"store_absent\" is a list of keys");
  platform::KeyValueStore& store = c.host.store();
  bool ok = true;
  c.found = json::array();
  // A key that is not a string throws in get and is reported by ScenarioRunner::check as
  // malformed.
  for (const json& key : c.e["store_absent"]) {
    const std::string k = key.get<std::string>();
    // This tests whether a value of any of the three types is there, not what it is: a stored 0 or
    // empty string still counts as present. found collects the keys that should have been absent.
    if (store.read_int(k) || store.read_float(k) || store.read_string(k)) {
      c.found.push_back(k);
      ok = false;
    }
  }
  return ok;
}

bool check_store_matches(Check& c) {
  if (!c.e["store_matches"].is_object()) return c.malformed("\"store_matches\" is an object of keys and patterns");
  platform::KeyValueStore& store = c.host.store();
  c.found = json::object();
  bool ok = true;
  for (const auto& [key, pattern] : c.e["store_matches"].items()) {
    std::regex re;
    // A bad pattern is the script's mistake, but std::regex_error is no json::exception, so it has
    // to be turned into a malformed check here.
    try {
      re = std::regex(pattern.get<std::string>(), std::regex::ECMAScript);
    } catch (const std::regex_error& ex) {
      return c.malformed("store_matches " + key + ": not a regular expression: " + ex.what());
    }
    // An absent key, or one that is not a string, matches nothing.
    auto s = store.read_string(key);
    c.found[key] = s ? json(*s) : json(nullptr);
    // regex_search accepts a match anywhere in the value: "b+" matches "abbc", and a script that
    // means the whole value writes "^b+$". Testing s first keeps an absent key from being
    // dereferenced.
    ok = ok && s && std::regex_search(*s, re);
  }
  return ok;
}

bool check_store_writes(Check& c) {
  if (!c.needs({"is"})) return false;
  const auto& writes = c.runner.record().store_writes;
  // A key that was never written has no entry in the record and counts as 0, so a script can ask
  // for "is": 0.
  auto it = writes.find(c.e["store_writes"].get<std::string>());
  c.found = it == writes.end() ? 0 : it->second;
  return c.found == c.want();
}

// ---- Logs, toasts, URLs ----

bool check_log(Check& c) {
  // The whole line must be equal. check_log_starts is the kind for lines whose end varies.
  const std::string line = c.e["log"].get<std::string>();
  for (const auto& l : c.runner.record().logs)
    if (l == line) return true;
  return false;
}

bool check_log_count(Check& c) {
  if (!c.needs({"is"})) return false;
  const std::string line = c.e["log_count"].get<std::string>();
  int n = 0;
  // The comparison adds 1 for an equal line and 0 for another.
  for (const auto& l : c.runner.record().logs) n += l == line;
  c.found = n;
  return c.found == c.want();
}

// Those lines, in that order, with anything between them.
bool check_log_sequence(Check& c) {
  const json& lines = c.e["log_sequence"];
  if (!lines.is_array()) return c.malformed("\"log_sequence\" is a list of lines");
  // next is the index of the line still waited for, and one pass over the log moves it on. With
  // [A, B] wanted and A, C, B logged it goes 1, 1, 2 and the check holds. Taking the earliest
  // match is enough, and a line listed twice needs two log entries.
  std::size_t next = 0;
  for (const auto& l : c.runner.record().logs)
    if (next < lines.size() && l == lines[next].get<std::string>()) ++next;
  // Shows the first line that was not reached, or null when all were found. An empty list holds.
  c.found = next < lines.size() ? lines[next] : json(nullptr);
  return next == lines.size();
}

// rfind with position 0 tries the start of the line and nowhere else, so it is a prefix test that
// does not search the rest.
bool check_log_starts(Check& c) {
  const std::string prefix = c.e["log_starts"].get<std::string>();
  for (const auto& l : c.runner.record().logs)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

bool check_toast(Check& c) {
  const auto& toasts = c.host.device().toasts();
  const std::string text = c.e["toast"].get<std::string>();
  // A reference into the runner's record, so the mark set below outlasts this check and the next
  // toast check starts from it.
  std::size_t& seen_until = c.runner.record().toasts_seen;
  bool seen = false;
  c.found = json::array();
  // Looks at the toasts from the mark on. With three toasts and the mark at 1, it examines those
  // at 1 and 2 and leaves the mark at 3.
  for (std::size_t i = seen_until; i < toasts.size(); ++i) {
    c.found.push_back(toasts[i]);
    seen = seen || toasts[i] == text;
  }
  // The mark moves past all toasts whether or not the text was seen. A later toast check therefore
  // sees newer ones only, and two toasts shown together cannot be matched by two checks in turn.
  seen_until = toasts.size();
  return seen;
}

// Looks at the last URL opened and accepts any part of it. The empty test comes first because
// back() needs an element.
bool check_url(Check& c) {
  const auto& urls = c.host.device().urls();
  c.found = urls.empty() ? json(nullptr) : json(urls.back());
  return !urls.empty() && urls.back().find(c.e["url"].get<std::string>()) != std::string::npos;
}

bool check_urls_opened(Check& c) {
  if (!c.e["urls_opened"].is_number_integer()) return c.malformed("\"urls_opened\" is a whole number");
  c.found = c.runner.record().urls_opened;
  return c.found == c.e["urls_opened"];
}

// ---- Ads, audio pause, quit, scenes, time ----

bool check_ad(Check& c) {
  // This function serves both "ad" and "ad_attempts". The shape is checked here for "ad" alone,
  // and either way the whole expectation then goes to the simulated ads, which also fill found and
  // error.
  if (c.e.contains("ad")) {
    const json& ad = c.e["ad"];
    bool known = ad.is_object();
    if (known) {
      // A key outside these three is refused, so a misspelled one is reported to the script.
      for (const auto& [key, value] : ad.items()) known = known && (key == "network" || key == "kind" || key == "outcome");
    }
    if (!known) return c.malformed("\"ad\" is {\"network\": ..., \"kind\": ..., \"outcome\": ...}");
  }
  return c.host.ads().check(c.e, c.found, c.error);
}

bool check_audio_paused(Check& c) {
  c.found = platform::AudioListener::paused();
  return c.found == c.e["audio_paused"];
}

bool check_quit(Check& c) {
  // Compared with the value given, so {"quit": false} holds as long as no quit has been requested.
  c.found = c.engine().quit_requested();
  return c.found == c.e["quit"];
}

bool check_scene(Check& c) {
  c.found = c.engine().scenes().active_name();
  return c.found == c.e["scene"];
}

bool check_scene_loads(Check& c) {
  if (!c.needs({"is"})) return false;
  const auto& loads = c.runner.record().scene_loads;
  auto it = loads.find(c.e["scene_loads"].get<std::string>());
  // A scene with no entry in the record counts as loaded 0 times.
  c.found = it == loads.end() ? 0 : it->second;
  return c.found == c.want();
}

bool check_time_scale(Check& c) {
  c.found = c.engine().clock().time_scale;
  return close(c.engine().clock().time_scale, c.e["time_scale"].get<double>(), 1e-6);
}

// ---- Files and the loopback server ----

bool check_file(Check& c) {
  // Normalised before the test so that a climb hidden in the middle shows at the front:
  // "a/../../b" becomes "../b" and is refused, while "a/../b" becomes "b" and is accepted.
  const fs::path name = fs::path(c.e["file"].get<std::string>()).lexically_normal();
  if (name.empty() || name.is_absolute() || *name.begin() == "..")
    return c.malformed("a file of the data folder: " + c.e["file"].dump());
  const fs::path file = engine::data_folder() / name;
  // With an error code the file calls report failure without throwing, and is_regular_file gives
  // false. A folder of that name does not count as the file either.
  std::error_code ec;
  const bool exists = fs::is_regular_file(file, ec);
  // "size" takes precedence over "exists": when it is given the file must be there with exactly
  // that many bytes, and "exists" is not read.
  if (c.e.contains("size")) {
    c.found = exists ? json(fs::file_size(file, ec)) : json(nullptr);
    return exists && c.found == c.e["size"];
  }
  c.found = exists;
  // Without "exists" the file is expected to be there; {"file": "a.png", "exists": false} holds
  // when it is not.
  return exists == c.e.value("exists", true);
}

bool check_requests(Check& c) {
  if (!c.needs({"is"})) return false;
  // A run without a loopback server counts as 0 requests for any path.
  c.found = c.runner.http() ? c.runner.http()->request_count(c.e["requests"].get<std::string>()) : 0;
  return c.found == c.want();
}

}  // namespace

void add_logic_expectations(ExpectTable& t) {
  t.add("not", &check_not);
  t.add("all", &check_all);
}

// Each name here is also the key its function reads from the expectation, so a rename has to be
// made in both places.
void add_record_expectations(ExpectTable& t) {
  t.add("store", &check_store);
  t.add("store_absent", &check_store_absent);
  t.add("store_matches", &check_store_matches);
  t.add("store_writes", &check_store_writes);
  t.add("log", &check_log);
  t.add("log_count", &check_log_count);
  t.add("log_sequence", &check_log_sequence);
  t.add("log_starts", &check_log_starts);
  t.add("toast", &check_toast);
  t.add("url", &check_url);
  t.add("urls_opened", &check_urls_opened);
  t.add("ad", &check_ad);
  t.add("ad_attempts", &check_ad);
  t.add("audio_paused", &check_audio_paused);
  t.add("quit", &check_quit);
  t.add("scene", &check_scene);
  t.add("scene_loads", &check_scene_loads);
  t.add("time_scale", &check_time_scale);
  t.add("file", &check_file);
  t.add("requests", &check_requests);
}

}  // namespace app
