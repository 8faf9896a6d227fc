// The scenario runner's steps and expectations: what each step of a script does to the running game.
#include "app/scenario_runner.h"

#include <limits>
#include <utility>
#include <vector>

#include "app/scenario_refs.h"
#include "app/scenario_values.h"
#include "engine/testing/loopback_server.h"
#include "engine/ui/press.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace app {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::GameObject;
using namespace scenario;

// Resolves ref, then moves that object: an [x, y, z] array sets the position and leaves the
// rotation alone, while a string names another object whose position and rotation are both copied.
// On any failure it returns false with error filled in, before anything has been moved, because
// the reference lookup and the decoding come first.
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
  // Without this a body would carry its old speed into the new place and drift away from it at the
  // next physics step.
  if (auto* body = o->get_component<platform::Rigidbody>(); body && body->is_active_and_enabled())
    body->set_velocity({});
  return true;
}

// Passes the step to run_step_unchecked and turns JSON exceptions into failed steps. A script with
// {"call": 5} makes get<std::string>() throw, and the script gets a reported failure. Other
// exception types pass through, and whatever the step did before the throw stays done.
bool ScenarioRunner::run_step(const json& step) {
  // A value of the wrong type in a script is the script's fault: report it, never crash.
  try {
    return run_step_unchecked(step);
  } catch (const json::exception& ex) {
    return fail_step("step " + step.dump() + ": " + ex.what());
  }
}

// The first matching key in the chain decides the step, so the order of the branches counts: an
// object with both "frames" and "press" runs frames and ignores the press. Branches that reach the
// end succeed; the others return their own result.
bool ScenarioRunner::run_step_unchecked(const json& step) {
  if (!step.is_object()) return fail_step("a step is an object: " + step.dump());
  if (!host_) return false;
  engine::Engine& eng = host_->engine();
  ScenarioRefs refs(eng);
  std::string error;
  // A "dt" in the step replaces the default for this step only. It is checked whatever the kind of
  // step, so a bad value fails even a step that runs no frames.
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
    // Rounds up, so at least the asked time passes: 0.9 s at a dt of 0.25 is 3.6, hence 4 frames.
    // 0 s runs none.
    if (!frames_for(step["seconds"], dt, frames))
      return fail_step("seconds is a number from 0, at most " + frames_limit() + " long: " + step.dump());
    run_frames(frames, dt);
  } else if (step.contains("physics_steps")) {
    long count = 0;
    if (!read_count(step["physics_steps"], count))
      return fail_step("physics_steps is a whole number from 0 to " + std::to_string(static_cast<long>(kMaxStepFrames)) +
                       ": " + step.dump());
    // The goal is an absolute count: with 10 steps done and 3 asked for, the loop runs until 13.
    // Comparing with < also ends it when one frame advances the count by more than one.
    const long target = eng.clock().physics_steps + count;
    // Bounded, since a time scale of 0 stops physics: a minute of real time without a step ends the wait.
    long last_steps = eng.clock().physics_steps;
    double last_step_time = eng.clock().unscaled_time;
    // A quit request ends the wait early, and the step still counts as done.
    while (eng.clock().physics_steps < target && !eng.quit_requested()) {
      frame(dt);
      if (eng.clock().physics_steps != last_steps) {
        // Each physics step restarts the 60 s, so the limit is on the gap between steps and not on
        // the whole wait.
        last_steps = eng.clock().physics_steps;
        last_step_time = eng.clock().unscaled_time;
      } else if (eng.clock().unscaled_time - last_step_time > 60.0) {
        return fail_step("physics_steps: no physics step in 60 s of real time (time scale " +
                         std::to_string(eng.clock().time_scale) + ")");
      }
    }
  } else if (step.contains("until")) {
    const double within = step.value("within", 10.0);
    // Only the check matters here: the frame count is thrown away, and the loop below goes by the
    // clock. It keeps a negative or huge "within" from setting the deadline.
    if (long frames = 0; !frames_for(json(within), dt, frames))
      return fail_step("within is a number of seconds from 0, at most " + frames_limit() + " long: " + step.dump());
    // Measured in unscaled time, so a time scale of 0 cannot hold the deadline off. The 1e-9 slack
    // in the loop stops a rounding error from costing one more frame.
    const double deadline = eng.clock().unscaled_time + within;
    json found;
    // An earlier check may have left this set, which would end the loop at its first unmet check.
    malformed_ = false;
    // The check comes before any frame, so a condition that already holds passes without advancing
    // the game, and a "within" of 0 gives exactly one try.
    while (!check(step["until"], found, error)) {
      // A check that cannot be made never will be: no point waiting out the time.
      if (malformed_ || eng.clock().unscaled_time >= deadline - 1e-9 || eng.quit_requested()) {
        // Counted and traced here, not through fail_step, so the line carries what the last check
        // found.
        ++failed_;
        json line = {{"result", "failed"}, {"expect", step["until"]}, {"found", found}, {"within", within}};
        if (!error.empty()) line["error"] = error;
        trace("expect", line);
        return false;
      }
      frame(dt);
      // Cleared so that the final trace shows only what the last check reported, not leftovers
      // from an earlier frame.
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
    // A missing object is traced as a press that did nothing, and the step still succeeds. A
    // script that needs the button has to state that in an expectation.
    if (!o) {
      trace("press", {{"ref", ref}, {"result", "nothing"}, {"why", error}});
      return true;
    }
    // The same path a click or a touch in the window takes.
    const engine::PressKind how = kind == "press"          ? engine::PressKind::Press
                                  : kind == "pointer_down" ? engine::PressKind::PointerDown
                                                           : engine::PressKind::PointerUp;
    const engine::PressOutcome outcome = engine::press_button(*o, how);
    json line = {{"ref", ref}, {"result", std::string(outcome.result)}};
    if (!outcome.why.empty()) line["why"] = std::string(outcome.why);
    trace("press", line);
  } else if (step.contains("call")) {
    const std::string what = step["call"].get<std::string>();
    // Splits at the first dot: "Door.Open" gives the type "Door" and the operation "Open". Any
    // later dot stays in the operation's name.
    auto dot = what.find('.');
    if (dot == std::string::npos) return fail_step("call is \"Type.Operation\": " + what);
    platform::Component* c = refs.component(what.substr(0, dot), error);
    if (!c) return fail_step("call " + what + ": " + error);
    const platform::OpInfo* op = c->type().op(what.substr(dot + 1));
    if (!op) return fail_step("call " + what + ": no such operation");
    std::vector<json> args;
    // Without "args" the list stays empty. A single plain value also works, since iterating over a
    // JSON scalar yields that one value.
    if (step.contains("args")) args.assign(step["args"].begin(), step["args"].end());
    error = op->call(*c, args, &refs);
    if (!error.empty()) return fail_step("call " + what + ": " + error);
  } else if (step.contains("set") && step.contains("to")) {
    const std::string what = step["set"].get<std::string>();
    platform::Component* c = nullptr;
    const platform::FieldInfo* f = nullptr;
    // Stays -1 when the reference names a whole field; 0 or more picks one element of a list.
    int index = -1;
    if (!refs.field(what, c, f, index, error)) return fail_step("set " + what + ": " + error);
    json value = step["to"];
    // Fields are written whole, so one element is changed by reading the list, replacing the entry
    // and writing it all back: 9 at index 1 of [4, 5, 6] writes [4, 9, 6]. Index 3 would fail, as
    // the list is never extended.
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
    // Any earlier hold goes first, so even a move that fails leaves nothing held.
    hold_.reset();
    const std::string ref = step["move"].get<std::string>();
    if (!step.contains("to")) return fail_step("move needs \"to\"");
    if (!place(ref, step["to"], error)) return fail_step("move " + ref + ": " + error);
    // Keeps the script's own "to" and not the position it led to, and only once the placement has
    // worked.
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
    // A copy, because the step is const and "$HTTP" has to be replaced by the server's address
    // before the routes are applied.
    json routes = step["http"];
    substitute(routes, "$HTTP", http_->base_url());
    return apply_http(routes);
  } else if (step.contains("input")) {
    const json& in = step["input"];
    // Checks the shape of the whole object before any input changes, so the touch loop below can
    // rely on pairs of numbers.
    if (std::string why = input_error(in); !why.empty()) return fail_step(why + ": " + step.dump());
    if (in.contains("key")) {
      platform::Key key;
      if (!platform::Input::key_from_name(in["key"].get<std::string>(), key))
        return fail_step("unknown key " + in["key"].dump());
      // "down" defaults to true, so releasing a key takes a step with "down": false.
      eng.input().set_key(key, in.value("down", true));
    }
    if (in.contains("touches")) {
      std::vector<platform::Touch> touches;
      for (const json& t : in["touches"]) touches.push_back({{}, {t.at(0).get<float>(), t.at(1).get<float>()}});
      eng.input().set_touches(std::move(touches));
    }
    if (in.contains("mouse")) {
      const json& m = in["mouse"];
      // Fields left out go to 0 or false and do not keep their last value: {"x": 5} also sets y
      // and the wheel to 0 and the right button to up.
      eng.input().set_mouse({m.value("x", 0.0f), m.value("y", 0.0f)}, m.value("wheel", 0.0f), m.value("right", false));
    }
  } else if (step.contains("write_file")) {
    const std::string name = step["write_file"].get<std::string>();
    if (!platform::write_file_atomic(name, step.value("text", std::string())))
      return fail_step("write_file " + name + " failed");
  } else if (step.contains("restart")) {
    // Only the literal true is accepted; false or 1 fails the step.
    if (step["restart"] != true) return fail_step("restart is true: " + step.dump());
    hold_.reset();
    // The new app's clock starts at 0; the loopback server's keeps going.
    time_before_restarts_ += eng.clock().unscaled_time;
    // eng and refs belong to the host being stopped, so its clock had to be read before this line
    // and neither may be used after it.
    stop_host();
    logs_.clear();
    toasts_seen_ = 0;
    return start_host();
  } else if (step.contains("time_scale")) {
    const json& scale = step["time_scale"];
    // Written as !(x >= 0) so that NaN is refused too; the upper bound keeps the conversion to
    // float finite.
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

// Checks once, now, without running frames; "until" is the form that waits. It adds to the same
// passed and failed counts, and the result is also the step's result. A failed line always has
// "found", even when null, while a passed line leaves a null out.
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
