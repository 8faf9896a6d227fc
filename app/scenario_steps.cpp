// The steps of scenario scripts: the table, its dispatch, and the steps that advance time,
// restart the app or check an expectation.
#include <limits>
#include <utility>

#include "app/scenario_kinds.h"
#include "app/scenario_values.h"

namespace app {

using nlohmann::json;
using namespace scenario;

const StepTable& steps_table() {
  static const StepTable table = [] {
    StepTable t;
    add_time_steps(t);
    add_world_steps(t);
    add_gui_steps(t);
    add_app_steps(t);
    return t;
  }();
  return table;
}

bool ScenarioRunner::run_step(const json& step) {
  if (!step.is_object()) return fail_step("a step is an object: " + step.dump());
  if (!host_) return false;
  std::string kind, why;
  StepFn fn = steps_table().find(step, kind, why);
  if (!fn) return fail_step("unknown step " + step.dump() + ": it " + why);
  float dt = default_dt_;
  if (step.contains("dt") && !read_dt(step["dt"], dt)) return fail_step("dt must be a positive number: " + step.dump());
  // A value of the wrong type in a script is the script's fault: report it, never crash.
  try {
    Step s{*this, *host_, step, dt, ScenarioRefs(host_->engine()), {}};
    return fn(s);
  } catch (const json::exception& ex) {
    return fail_step("step " + step.dump() + ": " + ex.what());
  }
}

bool ScenarioRunner::expect(const json& expectation) {
  json found;
  std::string error;
  malformed_ = false;
  const bool ok = check(expectation, found, error);
  json line = {{"result", ok ? "passed" : "failed"}, {"expect", expectation}};
  if (!ok || !found.is_null()) line["found"] = found;
  if (!ok && !error.empty()) line["error"] = error;
  report_expect(ok, std::move(line));
  return ok;
}

void ScenarioRunner::report_expect(bool passed, json line) {
  ++(passed ? passed_ : failed_);
  trace("expect", std::move(line));
}

namespace {

// Steps that advance time cannot run before the first frame ("setup") or inside a scene load ("on_load").
bool time_can_pass(Step& s, const char* kind) {
  if (!s.runner.inside_load()) return true;
  return s.fail(std::string("\"") + kind + "\" cannot run in setup or on_load: they run before the first frame");
}

bool step_frames(Step& s) {
  if (!time_can_pass(s, "frames")) return false;
  long frames = 0;
  if (!read_count(s.step["frames"], frames))
    return s.fail("frames is a whole number from 0 to " + std::to_string(static_cast<long>(kMaxStepFrames)) + ": " +
                  s.step.dump());
  s.runner.run_frames(frames, s.dt);
  return true;
}

// Frames of the step's dt until at least that much real time has passed: the last frame is whole.
bool step_seconds(Step& s) {
  if (!time_can_pass(s, "seconds")) return false;
  long frames = 0;
  if (!frames_for(s.step["seconds"], s.dt, frames))
    return s.fail("seconds is a number from 0, at most " + frames_limit() + " long: " + s.step.dump());
  s.runner.run_frames(frames, s.dt);
  return true;
}

bool step_physics_steps(Step& s) {
  if (!time_can_pass(s, "physics_steps")) return false;
  long count = 0;
  if (!read_count(s.step["physics_steps"], count))
    return s.fail("physics_steps is a whole number from 0 to " + std::to_string(static_cast<long>(kMaxStepFrames)) +
                  ": " + s.step.dump());
  engine::Engine& eng = s.engine();
  const long target = eng.clock().physics_steps + count;
  // Bounded, since a time scale of 0 stops physics: a minute of real time without a step ends the wait.
  long last_steps = eng.clock().physics_steps;
  double last_step_time = eng.clock().unscaled_time;
  while (eng.clock().physics_steps < target && !eng.quit_requested()) {
    s.runner.frame(s.dt);
    if (eng.clock().physics_steps != last_steps) {
      last_steps = eng.clock().physics_steps;
      last_step_time = eng.clock().unscaled_time;
    } else if (eng.clock().unscaled_time - last_step_time > 60.0) {
      return s.fail("physics_steps: no physics step in 60 s of real time (time scale " +
                    std::to_string(eng.clock().time_scale) + ")");
    }
  }
  return true;
}

bool step_until(Step& s) {
  if (!time_can_pass(s, "until")) return false;
  const double within = s.step.value("within", 10.0);
  if (long frames = 0; !frames_for(json(within), s.dt, frames))
    return s.fail("within is a number of seconds from 0, at most " + frames_limit() + " long: " + s.step.dump());
  engine::Engine& eng = s.engine();
  const double deadline = eng.clock().unscaled_time + within;
  const json& until = s.step["until"];
  json found;
  std::string error;
  s.runner.set_malformed(false);
  while (!s.runner.check(until, found, error)) {
    // A check that cannot be made never will be: no point waiting out the time.
    if (s.runner.malformed() || eng.clock().unscaled_time >= deadline - 1e-9 || eng.quit_requested()) {
      json line = {{"result", "failed"}, {"expect", until}, {"found", found}, {"within", within}};
      if (!error.empty()) line["error"] = error;
      s.runner.report_expect(false, std::move(line));
      return false;
    }
    s.runner.frame(s.dt);
    found = json();
    error.clear();
  }
  json line = {{"result", "passed"}, {"expect", until}};
  if (!found.is_null()) line["found"] = found;
  s.runner.report_expect(true, std::move(line));
  return true;
}

bool step_restart(Step& s) {
  if (s.step["restart"] != true) return s.fail("restart is true: " + s.step.dump());
  if (!time_can_pass(s, "restart")) return false;
  return s.runner.restart();
}

bool step_time_scale(Step& s) {
  const json& scale = s.step["time_scale"];
  if (!scale.is_number() || !(scale.get<double>() >= 0) || scale.get<double>() > std::numeric_limits<float>::max())
    return s.fail("time_scale is a number from 0: " + s.step.dump());
  s.engine().clock().time_scale = scale.get<float>();
  return true;
}

bool step_expect(Step& s) { return s.runner.expect(s.step["expect"]); }

}  // namespace

void add_time_steps(StepTable& t) {
  t.add("frames", &step_frames);
  t.add("seconds", &step_seconds);
  t.add("physics_steps", &step_physics_steps);
  t.add("until", &step_until);
  t.add("restart", &step_restart);
  t.add("time_scale", &step_time_scale);
  t.add("expect", &step_expect);
}

}  // namespace app
