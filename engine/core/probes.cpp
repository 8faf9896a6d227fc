// Diagnostic components for engine scenes: they log what the engine does to them.
#include <sstream>
#include <string>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/time.h"

namespace platform {

/// Logs its lifecycle calls: "<label> awake", "<label> start", "<label> trigger stay Ambulance", ...
class LifecycleProbe : public Component {
  AMB_COMPONENT(LifecycleProbe)
 public:
  std::string label = "probe";
  bool log_frames = false;  // also each update, fixed update and late update

  void awake() override { say("awake"); }
  void on_enable() override { say("enable"); }
  void start() override { say("start"); }
  void update() override {
    if (log_frames || !first_update_logged_) say("update");
    first_update_logged_ = true;
  }
  void fixed_update() override {
    if (log_frames) say("fixed update");
  }
  void late_update() override {
    if (log_frames) say("late update");
  }
  void on_disable() override { say("disable"); }
  void on_destroy() override { say("destroy"); }
  void on_trigger_enter(Collider& other) override { say("trigger enter " + other.game_object().name()); }
  void on_trigger_stay(Collider& other) override { say("trigger stay " + other.game_object().name()); }
  void on_trigger_exit(Collider& other) override { say("trigger exit " + other.game_object().name()); }
  void on_collision_enter(Collider& other) override { say("collision enter " + other.game_object().name()); }
  void on_application_quit() override { say("quit"); }

  /// Logs "<label> fired"; the target of delayed calls in tests.
  void Fire() { say("fired at " + std::to_string(static_cast<int>(Time::time() + 0.5f)) + " s"); }
  void Schedule(float delay) { invoke("Fire", delay); }
  void Cancel() { cancel_invoke("Fire"); }
  void StartWaits(float game_s, float real_s) { start_routine(waits(game_s, real_s)); }
  /// Logs "<label> heard <v>"; the listener of sliders in tests.
  void Heard(float v) {
    std::ostringstream text;
    text << "heard " << v;
    say(text.str());
  }
  /// Logs "<label> heard on" or "off"; the listener of toggles in tests.
  void HeardSwitch(bool on) { say(on ? "heard on" : "heard off"); }

 private:
  Routine waits(float game_s, float real_s) {
    co_await wait_seconds(game_s);
    say("waited game seconds at real " + std::to_string(static_cast<int>(Time::unscaled_time() + 0.5f)) + " s");
    co_await wait_real_seconds(real_s);
    say("waited real seconds at real " + std::to_string(static_cast<int>(Time::unscaled_time() + 0.5f)) + " s");
  }
  void say(const std::string& what) { log(label + " " + what); }
  bool first_update_logged_ = false;
};

AMB_REGISTER_COMPONENT(LifecycleProbe) {
  b.field("label", &LifecycleProbe::label);
  b.field("log_frames", &LifecycleProbe::log_frames);
  b.op("Fire", &LifecycleProbe::Fire);
  b.op("Schedule", &LifecycleProbe::Schedule);
  b.op("Cancel", &LifecycleProbe::Cancel);
  b.op("Heard", &LifecycleProbe::Heard);
  b.op("HeardSwitch", &LifecycleProbe::HeardSwitch);
  b.op("StartWaits", &LifecycleProbe::StartWaits);
}

/// Switches to another scene when pressed or called, for scene-flow tests.
class SceneSwitcher : public Component {
  AMB_COMPONENT(SceneSwitcher)
 public:
  std::string scene;
  void Switch();
};

}  // namespace platform

#include "platform/scene.h"

namespace platform {

void SceneSwitcher::Switch() { load_scene(scene); }

AMB_REGISTER_COMPONENT(SceneSwitcher) {
  b.field("scene", &SceneSwitcher::scene);
  b.op("Switch", &SceneSwitcher::Switch);
}

}  // namespace platform
