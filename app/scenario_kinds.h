// The tables of step and expectation kinds: one small handler per kind, found by the kind's key.
//
// Adding a kind: write its handler in any app/scenario_*.cpp, add it to a table in that file's
// add_*(table) function, and call that function once from steps_table() (scenario_steps.cpp) or
// expectations_table() (scenario_expect.cpp). A new file of render expectations, say, defines
//   void add_render_expectations(ExpectTable& t) { t.add("line", &check_line); }
// declares it below, and adds one call to expectations_table(). Document the kind in docs/scenarios.md.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/scenario_refs.h"
#include "app/scenario_runner.h"

namespace app {

/// One expectation being checked: what it says, what was found, and why it failed.
struct Check {
  const std::string& kind;  // the key that named the kind
  ScenarioRunner& runner;
  GameHost& host;
  const nlohmann::json& e;
  nlohmann::json& found;
  std::string& error;
  ScenarioRefs refs;

  engine::Engine& engine() { return host.engine(); }
  /// The object the REF under `key` names; nullptr with error set.
  platform::GameObject* object(const char* key);
  /// e["is"], or null without it.
  nlohmann::json want() const { return e.contains("is") ? e["is"] : nlohmann::json(); }
  /// e["is"], or true without it (the object checks read {"active": REF} as "is": true).
  nlohmann::json want_flag() const { return e.contains("is") ? e["is"] : nlohmann::json(true); }
  /// A check that cannot be made (a fault of the script): fails, also inside "not".
  bool malformed(std::string why);
  /// Fails as malformed unless one of the keys is given (so that something can match).
  bool needs(std::initializer_list<const char*> keys);
  /// A number under `key` (default when absent); malformed when it is not a number.
  bool number(const char* key, double fallback, double& out);
};

/// One step being run.
struct Step {
  ScenarioRunner& runner;
  GameHost& host;
  const nlohmann::json& step;
  float dt;  // the step's own "dt", or the scenario's
  ScenarioRefs refs;
  std::string error;

  engine::Engine& engine() { return host.engine(); }
  /// Reports the step as gone wrong; returns false.
  bool fail(const std::string& message) { return runner.fail_step(message); }
  /// The REF under `key` as a string (a fault when it is not one).
  std::string ref(const char* key) const { return step.at(key).get<std::string>(); }
};

using ExpectFn = bool (*)(Check&);
using StepFn = bool (*)(Step&);

/// Kinds by key. A step or expectation names exactly one kind; its other keys are that kind's options.
template <class Fn>
class KindTable {
 public:
  /// `also_option`: the key is an option of other kinds too ("exists" of "file", "near" of "field"),
  /// so it names the kind only when no other kind key is there.
  void add(std::string_view key, Fn fn, bool also_option = false) { kinds_[std::string(key)] = {fn, also_option}; }
  /// The handler of the one kind an object names; nullptr with why set when it names none or several.
  Fn find(const nlohmann::json& object, std::string& kind, std::string& why) const;

 private:
  struct Entry {
    Fn fn;
    bool also_option;
  };
  std::map<std::string, Entry, std::less<>> kinds_;
};

using ExpectTable = KindTable<ExpectFn>;
using StepTable = KindTable<StepFn>;

const ExpectTable& expectations_table();
const StepTable& steps_table();

// The files that fill the tables.
void add_logic_expectations(ExpectTable& t);   // scenario_expect.cpp: not, all
void add_record_expectations(ExpectTable& t);  // scenario_expect.cpp: store, logs, counts, urls, ads, files
void add_object_expectations(ExpectTable& t);  // scenario_expect_objects.cpp: objects, widgets, transforms, audio
void add_settings_expectations(ExpectTable& t);  // scenario_expect_settings.cpp: quality, language, steering
void add_engagement_expectations(ExpectTable& t);  // scenario_expect_engagement.cpp: analytics, notifications
void add_time_steps(StepTable& t);             // scenario_steps.cpp: frames, seconds, until, restart, expect
void add_world_steps(StepTable& t);            // scenario_steps_world.cpp: press, set, move, input, files, state
void add_render_expectations(ExpectTable& t);  // scenario_expect_render.cpp: line, material, global_texture, gui, faces_rendered
void add_gui_steps(StepTable& t);              // scenario_step_gui.cpp: gui
void add_app_steps(StepTable& t);              // scenario_steps_app.cpp: app (background and back)
void add_banner_expectations(ExpectTable& t);  // scenario_expect_banner.cpp: banner, native ads, device name

template <class Fn>
Fn KindTable<Fn>::find(const nlohmann::json& object, std::string& kind, std::string& why) const {
  const Entry* chosen = nullptr;
  const Entry* optional = nullptr;
  std::string optional_key;
  for (const auto& [key, value] : object.items()) {
    auto it = kinds_.find(key);
    if (it == kinds_.end()) continue;
    if (it->second.also_option) {
      if (!optional) optional = &it->second, optional_key = key;
      continue;
    }
    // Two keys of one handler ("ad" with "ad_attempts") are one kind.
    if (chosen && chosen->fn != it->second.fn) {
      why = "names two kinds, \"" + kind + "\" and \"" + key + "\"";
      return nullptr;
    }
    if (!chosen) chosen = &it->second, kind = key;
  }
  if (!chosen && optional) chosen = optional, kind = optional_key;
  if (!chosen) {
    why = "names no known kind";
    return nullptr;
  }
  return chosen->fn;
}

}  // namespace app
