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

  GameObject& game_object() const { return *object_; }
  Transform& transform() const { return object_->transform(); }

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
  void stop_routine(RoutineId id);
  void stop_all_routines();

  // Lifecycle hooks. Public so the registration can tell which ones a type overrides.
  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixed_update() {}
  virtual void late_update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_trigger_enter(Collider& other) {}
  virtual void on_trigger_stay(Collider& other) {}
  virtual void on_trigger_exit(Collider& other) {}
  virtual void on_collision_enter(Collider& other) {}
  virtual void on_application_pause(bool paused) {}
  virtual void on_application_quit() {}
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
