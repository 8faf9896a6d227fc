// Ties the scene's colliders and rigid bodies to the physics world and sends its events.
#pragma once

#include <optional>
#include <vector>

#include "engine/physics/physics_world.h"
#include "platform/physics.h"

namespace engine {

class Physics {
 public:
  Physics();

  /// A collider became active (its object active, itself enabled).
  void add(platform::Collider& c);
  /// A collider stopped taking part (disabled, deactivated or destroyed).
  void remove(platform::Collider& c);
  /// The object's rigid body appeared, went or changed: its colliders are rebuilt.
  void body_changed(platform::GameObject& o);
  void set_kinematic(platform::GameObject& o, bool kinematic);
  platform::Vec3 velocity(const platform::GameObject& o) const;
  void set_velocity(platform::GameObject& o, platform::Vec3 v);

  /// One fixed step: poses in from the objects, the world steps, poses out, events sent.
  void step(float dt);
  std::optional<platform::LineHit> line_cast(platform::Vec3 from, platform::Vec3 to) const;

  PhysicsWorld& world() { return world_; }
  std::size_t collider_count() const { return active_.size(); }

 private:
  struct Entry {
    platform::Collider* collider;
    platform::Vec3 position;
    platform::Quat rotation;
  };
  ColliderId create(platform::Collider& c, Entry& entry);
  Entry* entry_of(const platform::Collider& c);
  void dispatch(const ContactEvent& e);

  PhysicsWorld world_;
  std::vector<Entry> active_;
  std::vector<ContactEvent> events_;
};

}  // namespace engine
