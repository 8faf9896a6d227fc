// Value types of the physics world: collider handles, box definitions, contact events and ray hits.
#pragma once

#include <cstdint>

#include "platform/math.h"

namespace engine {

// Handle of one collider in a PhysicsWorld; 0 never names a collider.
using ColliderId = std::uint32_t;
inline constexpr ColliderId kNoCollider = 0;

// A user index no collider has.
inline constexpr std::uint32_t kNoUserIndex = 0xFFFFFFFFu;

enum class BodyKind { Static, Dynamic, Kinematic };

struct BoxDef {
  platform::Vec3 half_extents{0.5f, 0.5f, 0.5f};
  platform::Vec3 center;  // offset of the box in the owner's local space
  platform::Vec3 position;  // the owner's world pose
  platform::Quat rotation;
  platform::Vec3 scale{1, 1, 1};  // the owner's world scale (applied to half_extents and center)
  BodyKind kind = BodyKind::Static;
  float mass = 1.0f;  // dynamic only
  bool use_gravity = true;  // dynamic only
  bool is_trigger = false;
  bool enabled = true;
  void* user = nullptr;  // handed back in events (the engine puts its collider component here)
  std::uint32_t user_index = kNoUserIndex;  // the owner's own index of this collider (see PhysicsWorld::user_index)
};

struct ContactEvent {
  enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter } kind;
  // For trigger events `a` is the trigger (the lower id when both are triggers);
  // for collisions `a` is the lower id.
  ColliderId a;
  ColliderId b;
  void* user_a;
  void* user_b;
};

struct RayHit {
  ColliderId collider;  // kNoCollider when the hit body belongs to another engine service
  void* user;
  platform::Vec3 point;
  platform::Vec3 normal;
  float fraction;  // 0 at `from`, 1 at `to`
};

}  // namespace engine
