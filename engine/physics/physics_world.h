// The fixed-step physics world: box colliders on Bullet, trigger and collision events, line casts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/contact_tracker.h"
#include "engine/physics/physics_types.h"
#include "platform/math.h"

class btBoxShape;
class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionObject;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace engine {

class PhysicsWorld {
 public:
  explicit PhysicsWorld(std::size_t expected_colliders = 256);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Returns kNoCollider (and logs why) when the definition is not usable:
  // non-finite numbers, a zero rotation, or a dynamic body without positive mass.
  ColliderId add_box(const BoxDef& def);
  // Silently: no exit events for its pairs. Unknown ids are ignored, as everywhere below.
  void remove(ColliderId id);
  // Disabled colliders take part in nothing; their pairs are dropped silently.
  void set_enabled(ColliderId id, bool enabled);
  bool enabled(ColliderId id) const;
  // Switches a dynamic body to kinematic and back at run time. Kinematic stops
  // it (velocities zeroed) and it cannot be pushed; static colliders ignore this.
  void set_kinematic(ColliderId id, bool kinematic);
  // Teleports the owner's pose (also for static and trigger colliders that moved with their object).
  void set_pose(ColliderId id, platform::Vec3 position, platform::Quat rotation);
  // The owner's pose; unknown ids leave the outputs unchanged.
  void pose(ColliderId id, platform::Vec3& position, platform::Quat& rotation) const;
  // Dynamic bodies only (it wakes them); kinematic and static ones are not moved by velocity.
  void set_linear_velocity(ColliderId id, platform::Vec3 velocity);
  platform::Vec3 linear_velocity(ColliderId id) const;
  void set_gravity(platform::Vec3 gravity);
  // Whether the world's gravity pulls this body (it still falls when switched on).
  void set_use_gravity(ColliderId id, bool use_gravity);

  // Advances one fixed step of dt seconds, then computes this step's events.
  void step(float dt);
  // Events of the last step, triggers first in a stable order; valid until the next step.
  std::span<const ContactEvent> events() const { return tracker_.events(); }
  // Nearest non-trigger collider hit on the segment from -> to.
  std::optional<RayHit> line_cast(platform::Vec3 from, platform::Vec3 to) const;
  // Dynamic bodies that moved in the last step, to copy poses back to objects without scanning all.
  std::span<const ColliderId> moved() const { return moved_; }
  // Where the owner keeps this collider (BoxDef::user_index, or the last set_user_index), so a moved id
  // leads straight to it; kNoUserIndex for unknown ids.
  std::uint32_t user_index(ColliderId id) const;
  void set_user_index(ColliderId id, std::uint32_t index);

  // For other engine services that simulate in the same world (vehicles); bodies
  // they add are never reported in events or moved().
  btDiscreteDynamicsWorld& bullet_world() { return *world_; }
  // The Bullet body of an enabled dynamic or kinematic collider (a vehicle's chassis), else nullptr.
  btRigidBody* rigid_body(ColliderId id);
  // The box's half extents after scaling (zero for unknown ids).
  platform::Vec3 half_extents(ColliderId id) const;

 private:
  struct Collider {
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btRigidBody> body;
    ColliderId id = kNoCollider;
    std::uint32_t generation = 0;
    BodyKind kind = BodyKind::Static;
    float mass = 0;
    platform::Vec3 center;  // scaled offset of the box from the owner, in the owner's frame
    bool trigger = false;
    bool enabled = false;
    void* user = nullptr;
    std::uint32_t user_index = kNoUserIndex;
    std::uint32_t moved_stamp = 0;
  };
  class Dispatcher;

  Collider* find(ColliderId id);
  const Collider* find(ColliderId id) const;
  Collider* owner_of(const btCollisionObject* object);
  const Collider* owner_of(const btCollisionObject* object) const;
  void attach(Collider& c);
  void detach(Collider& c);
  void wake_touching(const btRigidBody* body);
  void note_moved(Collider& c);
  void collect_trigger_overlaps();
  void collect_touches();

  std::unique_ptr<btCollisionConfiguration> config_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::vector<Collider> colliders_;
  std::vector<std::uint32_t> free_slots_;
  std::vector<ColliderId> moved_;
  std::uint32_t step_count_ = 0;
  ContactTracker tracker_;
};

}  // namespace engine
