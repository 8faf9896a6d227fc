// Ties the scene's colliders and rigid bodies to the physics world and sends its events.
#pragma once

#include <optional>
#include <vector>

#include "engine/physics/physics_world.h"
#include "engine/core/vehicles.h"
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
  Vehicles& vehicles() { return vehicles_; }
  /// Colliders taking part, including those whose box the world refused.
  std::size_t collider_count() const { return active_.size() + refused_.size(); }

 private:
  // A collider in the world, with the pose last exchanged with it. The world keeps each one's index in
  // active_ (its user index), so a moved body leads straight to its entry.
  struct Entry {
    platform::Collider* collider;
    platform::Vec3 position;
    platform::Quat rotation;
  };
  ColliderId create(platform::Collider& c, Entry& entry);
  Entry* entry_of(const platform::Collider& c);
  bool is_refused(const platform::Collider& c) const;
  bool tracked(const platform::Collider& c) { return entry_of(c) != nullptr || is_refused(c); }
  void track(platform::Collider& c);
  void untrack(platform::Collider& c);
  template <class Fn>
  void for_each_tracked(platform::GameObject& o, Fn&& fn);
  void dispatch(const ContactEvent& e);

  PhysicsWorld world_;
  Vehicles vehicles_;
  std::vector<Entry> active_;
  // Colliders whose box the world refused (logged): kept so a change of their body tries again.
  std::vector<platform::Collider*> refused_;
  std::vector<ContactEvent> events_;
};

}  // namespace engine
