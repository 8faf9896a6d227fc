// The base of every component: lifecycle hooks, delayed calls by name and routines.
#pragma once

#include <string_view>

#include "platform/object.h"
#include "platform/routine.h"

namespace engine {
struct ObjectAccess;
}

namespace platform {

class Collider;
struct TypeInfo;

/// A behaviour attached to an object. The engine calls the hooks in the order written at its main loop.
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  /// The registered type of this component (its name, fields and operations).
  virtual const TypeInfo& type() const = 0;

  /// The object this component is attached to.
  GameObject& game_object() const { return *object_; }
  /// The transform of that object.
  Transform& transform() const { return object_->transform(); }

  /// The component's own enabled flag (its object may still be inactive).
  bool enabled() const { return enabled_; }
  /// Enables or disables the component (its enable/disable hooks follow when the object is active).
  void set_enabled(bool enabled);
  /// Enabled and on an object that is active in the hierarchy.
  bool is_active_and_enabled() const { return enabled_ && object_ && object_->active_in_hierarchy(); }

  /// Calls this component's registered operation `op` after `delay` seconds of game time.
  void invoke(std::string_view op, float delay);
  /// Calls `op` after `delay` seconds and then every `rate` seconds of game time.
  void invoke_repeating(std::string_view op, float delay, float rate);
  /// Cancels pending calls of `op` on this component.
  void cancel_invoke(std::string_view op);
  /// Cancels every pending call on this component.
  void cancel_invoke();
  /// True while a call of `op` is pending on this component.
  bool is_invoking(std::string_view op) const;

  /// Starts a routine; it runs at once up to its first wait.
  RoutineId start_routine(Routine routine);
  /// Stops one routine of this component; nothing when it has ended.
  void stop_routine(RoutineId id);
  /// Stops every routine this component started.
  void stop_all_routines();

  // Lifecycle hooks. Public so the registration can tell which ones a type overrides.
  /// Created: once, when its object is first active (before any start() of its scene).
  virtual void awake() {}
  /// Enabled: each time it becomes enabled on an active object.
  virtual void on_enable() {}
  /// First frame: once, before its first per-frame hook.
  virtual void start() {}
  /// Every frame.
  virtual void update() {}
  /// Every physics step.
  virtual void fixed_update() {}
  /// Every frame, after all update() calls.
  virtual void late_update() {}
  /// Disabled: it or its object stopped being active (also just before destruction).
  virtual void on_disable() {}
  /// Destroyed: once, if it was ever created.
  virtual void on_destroy() {}
  /// A collider entered a trigger of this object, or this object's collider entered one.
  virtual void on_trigger_enter(Collider& other) {}
  /// Every physics step while the two overlap.
  virtual void on_trigger_stay(Collider& other) {}
  /// The two stopped overlapping.
  virtual void on_trigger_exit(Collider& other) {}
  /// Two solid colliders, one of them on a moving body, started touching.
  virtual void on_collision_enter(Collider& other) {}
  /// The app went to the background (true) or came back (false).
  virtual void on_application_pause(bool paused) {}
  /// The app is about to end.
  virtual void on_application_quit() {}
  /// The immediate-mode GUI pass.
  virtual void on_gui() {}

 private:
  friend struct engine::ObjectAccess;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabled_called_ = false;  // on_enable ran and on_disable has not
  bool destroyed_ = false;
};

}  // namespace platform
