// The main loop and the process-wide current engine.
#include "engine/core/engine.h"

#include <cassert>

#include "engine/core/asset_cache.h"
#include "engine/core/object_access.h"
#include "engine/core/physics.h"
#include "engine/core/scene_manager.h"
#include "engine/navigation/navigation.h"
#include "engine/render_model/render_recorder.h"
#include "engine/tween/tweener.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

// A component activated in the middle of a frame joins the per-frame lists at once, but its
// per-frame hooks wait for its start() at the top of the next frame.
template <class Hook>
auto if_started(Hook hook) {
  return [hook](platform::Component& c) {
    if (ObjectAccess::started(c)) hook(c);
  };
}
}  // namespace

Engine& Engine::current() {
  assert(g_current && "no engine is running");
  return *g_current;
}

bool Engine::has_current() { return g_current != nullptr; }

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      world_(scheduler_),
      physics_(std::make_unique<Physics>()),
      assets_(std::make_unique<AssetCache>(config_.assets_dir, config_.overlay_dir)),
      scenes_(std::make_unique<SceneManager>(*this)),
      tweens_(std::make_unique<Tweener>()),
      render_(std::make_unique<RenderRecorder>(config_.assets_dir)),
      navigation_(std::make_unique<Navigation>()) {
  g_current = this;
  world_.on_target_destroyed = [this](const void* target) {
    tweens_->kill_target(target);
    // A selected control whose object goes (destroyed, or its scene unloaded) is no longer selected.
    if (run_state_.selected && target == &run_state_.selected->transform()) run_state_.selected = nullptr;
  };
}

Engine::~Engine() {
  shutdown();
  if (g_current == this) g_current = nullptr;
}

void Engine::shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  world_.visit([](platform::GameObject& o) {
    for (const auto& c : o.components())
      if (c->is_active_and_enabled()) c->on_application_quit();
    return true;
  });
  tweens_->kill_all();
  world_.clear();
  scheduler_.clear();
  run_state_ = RunState{};
}

void Engine::send_application_pause(bool paused) {
  world_.visit([paused](platform::GameObject& o) {
    for (const auto& c : o.components())
      if (c->is_active_and_enabled()) c->on_application_pause(paused);
    return true;
  });
}

// One frame, in this order (the only place it is written down):
//  1. Clock: real delta, game delta = real delta x time scale, times since start.
//  2. Pumps: web transfers and other services; background scene loads advance. Then, when the
//     app went to the background or came back since the last frame, the pause / resume event.
//  3. start() of every component that became active and enabled since the last pass (and of those
//     that these start() calls activate). Its created (awake) and enabled (on_enable) calls ran
//     already, at once, when its object became active: at a scene switch (step 10), an
//     instantiate, a set_active(true), an add_component or set_enabled(true).
//  4. Physics steps of 0.02 s from the accumulated game time, at most 10; each step:
//     held objects re-placed, fixed_update(), the world steps, then trigger enter / stay /
//     exit and collision enter are sent to the components on both objects.
//  5. update().
//  6. Delayed calls that are due, then routines whose wait is over.
//  7. Tweens (game or real time).
//  8. late_update().
//  9. on_gui() (the GUI pass).
// 10. End of frame: objects destroyed during the frame go (disabled, then destroyed); then a
//     pending scene switch: every object of the old scenes is disabled and destroyed, except those
//     kept across scene changes, and the new scene's objects are created and enabled.
// 11. Input that lasted only this frame is forgotten.
// Between the steps, at once: a deactivated object's components are disabled and its routines
// end; destroy_now disables and destroys; a started routine runs up to its first wait.
// A component's per-frame hooks (steps 4, 5, 8, 9) begin only after its start().
// In the background (after the frame that sent the pause event) a frame only moves real time on:
// no step above runs until the frame that sends the resume event. Quit is sent outside frames.
void Engine::run_frame(float real_dt) {
  if (app_paused_ && app_paused_wanted_) {
    clock_.unscaled_time += real_dt;
    return;
  }
  clock_.begin_frame(real_dt);
  scheduler_.set_clock(clock_.time, clock_.unscaled_time, clock_.frame);
  render_->begin_frame(clock_.frame);

  for (auto& pump : pumps_) pump();
  scenes_->advance();
  if (app_paused_ != app_paused_wanted_) {
    app_paused_ = app_paused_wanted_;
    send_application_pause(app_paused_);
  }

  world_.run_starts();

  while (clock_.take_step()) {
    if (observer_) observer_->before_physics_step();
    clock_.in_physics_step = true;
    world_.fixed_updates().for_each(if_started([](platform::Component& c) { c.fixed_update(); }));
    physics_->step(Clock::kFixedStep);
    clock_.in_physics_step = false;
  }

  world_.updates().for_each(if_started([](platform::Component& c) { c.update(); }));

  scheduler_.run_due_calls(clock_.time);
  scheduler_.resume_routines(clock_.time, clock_.unscaled_time, clock_.frame);

  tweens_->update(clock_.delta, clock_.unscaled_delta);

  world_.late_updates().for_each(if_started([](platform::Component& c) { c.late_update(); }));
  render_->begin_gui_pass();
  world_.guis().for_each(if_started([](platform::Component& c) { c.on_gui(); }));
  render_->end_gui_pass();

  world_.end_of_frame();
  scenes_->end_of_frame();
  input_.end_frame();
}

}  // namespace engine
