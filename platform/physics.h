// Physics on the scene graph: rigid bodies, box colliders, triggers, line casts.
#pragma once

#include <optional>

#include "platform/reflect.h"

namespace platform {

/// Makes its object a moving body; without one, colliders are static.
class Rigidbody : public Component {
  AMB_COMPONENT(Rigidbody)
 public:
  float mass = 1.0f;
  bool use_gravity = true;

  /// A kinematic body stays where it is put and cannot be pushed.
  bool kinematic = false;
  /// Switches between kinematic and dynamic at run time.
  void set_kinematic(bool on);
  /// Linear velocity in world space (zero while it takes no part).
  Vec3 velocity() const;
  /// Sets the linear velocity of a dynamic body.
  void set_velocity(Vec3 v);

  void on_enable() override;
  void on_disable() override;
};

/// A shape that takes part in physics while enabled on an active object.
class Collider : public Component {
 public:
  /// A trigger reports overlaps and stops nothing.
  bool is_trigger = false;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;
  /// The engine's handle of this collider (0 while it takes no part).
  unsigned physics_id() const { return id_; }

 private:
  friend struct engine::ObjectAccess;
  unsigned id_ = 0;
};

/// A box of `size` around `center`, in the object's local space.
class BoxCollider : public Collider {
  AMB_COMPONENT(BoxCollider)
 public:
  Vec3 center;
  Vec3 size{1, 1, 1};
};

struct LineHit {
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;
};

/// The nearest solid collider on the segment from -> to.
std::optional<LineHit> line_cast(Vec3 from, Vec3 to);

}  // namespace platform
