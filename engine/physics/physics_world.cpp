// The physics world on Bullet: collider slots, the step, event collection and line casts.
//
// Trigger overlaps are not taken from Bullet's contact manifolds: Bullet stops
// refreshing the manifolds of sleeping bodies, which would lose trigger stays of
// a body at rest. Instead, after each step the broadphase is brought up to the
// final poses and every pair it holds with a trigger gets an exact box test. Bodies
// may therefore sleep, which keeps a level full of resting boxes cheap.
#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/physics/box_overlap.h"
#include "engine/physics/bullet_convert.h"
#include "platform/log.h"

namespace engine {
namespace {

constexpr int kIndexBits = 20;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;
constexpr std::size_t kMaxColliders = kIndexMask - 1;  // the index part stores slot + 1
constexpr float kDefaultGravity = -9.81f;
constexpr float kMinHalfExtent = 0.001f;  // flat or zero-scaled boxes still get a volume
constexpr float kDefaultMargin = 0.04f;
// Bullet's defaults (0.8 m/s, 1 rad/s) freeze slowly sliding bodies after two seconds.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
constexpr float kMinQuatLength = 1e-6f;

// Static colliders never meet each other; static triggers also skip each other.
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kMovingGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kTriggerGroup = btBroadphaseProxy::SensorTrigger;

bool finite(platform::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(platform::Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Normalised rotation, or nothing when it has no direction.
std::optional<platform::Quat> unit(platform::Quat q) {
  if (!finite(q)) return std::nullopt;
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(length > kMinQuatLength)) return std::nullopt;
  return platform::Quat{q.x / length, q.y / length, q.z / length, q.w / length};
}

// Rays pass through triggers and anything else without contact response.
struct SolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
  }
};

}  // namespace

// Skips narrowphase work for our pairs that never produce contacts: triggers are
// tested exactly after the step, and static or kinematic pairs neither respond nor
// raise events. Bodies of other services keep Bullet's usual behaviour.
class PhysicsWorld::Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, const PhysicsWorld* owner)
      : btCollisionDispatcher(config), owner_(owner) {}

  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (a->getUserPointer() == owner_ && b->getUserPointer() == owner_) {
      if (!a->hasContactResponse() || !b->hasContactResponse()) return false;
      if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    }
    return btCollisionDispatcher::needsCollision(a, b);
  }

 private:
  const PhysicsWorld* owner_;
};

PhysicsWorld::PhysicsWorld(std::size_t expected_colliders) {
  btDefaultCollisionConstructionInfo info;
  const int pool = static_cast<int>(std::max<std::size_t>(1024, expected_colliders * 4));
  info.m_defaultMaxPersistentManifoldPoolSize = pool;
  info.m_defaultMaxCollisionAlgorithmPoolSize = pool;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
  dispatcher_ = std::make_unique<Dispatcher>(config_.get(), this);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                     config_.get());
  world_->setGravity(btVector3(0, kDefaultGravity, 0));
  // Static and sleeping boxes keep their bounds; set_pose refreshes the ones it moves.
  world_->setForceUpdateAllAabbs(false);

  const int expected = static_cast<int>(std::min(expected_colliders, kMaxColliders));
  world_->getCollisionObjectArray().reserve(expected);
  world_->getNonStaticRigidBodies().reserve(expected);
  colliders_.reserve(expected_colliders);
  free_slots_.reserve(expected_colliders);
  moved_.reserve(expected_colliders);
  tracker_.reserve(expected_colliders * 4);
}

PhysicsWorld::~PhysicsWorld() {
  // Bullet's world touches its bodies when destroyed, so they leave it first.
  for (Collider& c : colliders_) {
    if (c.body && c.enabled) world_->removeRigidBody(c.body.get());
  }
}

PhysicsWorld::Collider* PhysicsWorld::find(ColliderId id) {
  return const_cast<Collider*>(std::as_const(*this).find(id));
}

const PhysicsWorld::Collider* PhysicsWorld::find(ColliderId id) const {
  const std::uint32_t slot = (id & kIndexMask) - 1;
  if ((id & kIndexMask) == 0 || slot >= colliders_.size()) return nullptr;
  const Collider& c = colliders_[slot];
  return c.id == id && c.body ? &c : nullptr;
}

const PhysicsWorld::Collider* PhysicsWorld::owner_of(const btCollisionObject* object) const {
  if (object->getUserPointer() != this) return nullptr;
  const int slot = object->getUserIndex();
  if (slot < 0 || static_cast<std::size_t>(slot) >= colliders_.size()) return nullptr;
  const Collider& c = colliders_[static_cast<std::size_t>(slot)];
  return c.body.get() == object ? &c : nullptr;
}

PhysicsWorld::Collider* PhysicsWorld::owner_of(const btCollisionObject* object) {
  return const_cast<Collider*>(std::as_const(*this).owner_of(object));
}

ColliderId PhysicsWorld::add_box(const BoxDef& def) {
  const std::optional<platform::Quat> rotation = unit(def.rotation);
  if (!finite(def.half_extents) || !finite(def.center) || !finite(def.position) || !finite(def.scale)) {
    platform::log("physics: box collider rejected: size, offset or pose is not a finite number");
    return kNoCollider;
  }
  if (!rotation) {
    platform::log("physics: box collider rejected: rotation is not a unit quaternion");
    return kNoCollider;
  }
  if (def.kind == BodyKind::Dynamic && !(def.mass > 0 && std::isfinite(def.mass))) {
    platform::log("physics: box collider rejected: a dynamic body needs a positive mass");
    return kNoCollider;
  }
  std::uint32_t slot = 0;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
  } else if (colliders_.size() < kMaxColliders) {
    slot = static_cast<std::uint32_t>(colliders_.size());
    colliders_.emplace_back();
  } else {
    platform::log("physics: box collider rejected: too many colliders");
    return kNoCollider;
  }

  Collider& c = colliders_[slot];
  c.generation = (c.generation + 1) & kGenerationMask;
  c.id = (c.generation << kIndexBits) | (slot + 1);
  c.kind = def.kind;
  // A kinematic body switched to dynamic later needs some mass.
  c.mass = def.mass > 0 && std::isfinite(def.mass) ? def.mass : 1.0f;
  c.center = def.center * def.scale;
  c.trigger = def.is_trigger;
  c.enabled = false;
  c.user = def.user;
  c.user_index = def.user_index;
  c.moved_stamp = 0;

  const platform::Vec3 size = def.half_extents * def.scale;
  const btVector3 half(std::max(std::fabs(size.x), kMinHalfExtent), std::max(std::fabs(size.y), kMinHalfExtent),
                       std::max(std::fabs(size.z), kMinHalfExtent));
  c.shape = std::make_unique<btBoxShape>(half);
  // Bullet keeps the margin inside the box; it may not exceed the box.
  c.shape->setMargin(std::min(kDefaultMargin, 0.5f * std::min({half.x(), half.y(), half.z()})));

  const float mass = c.kind == BodyKind::Dynamic ? c.mass : 0.0f;
  btVector3 inertia(0, 0, 0);
  if (mass > 0) c.shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, c.shape.get(), inertia);
  info.m_startWorldTransform =
      btTransform(to_bt(*rotation), to_bt(def.position + rotation->rotate(c.center)));
  c.body = std::make_unique<btRigidBody>(info);
  int flags = c.body->getCollisionFlags();
  if (c.kind == BodyKind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  c.body->setCollisionFlags(flags);
  c.body->setUserPointer(this);
  c.body->setUserIndex(static_cast<int>(slot));
  c.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
  if (!def.use_gravity) {
    c.body->setFlags(c.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    c.body->setGravity(btVector3(0, 0, 0));
  }
  if (def.enabled) attach(c);
  return c.id;
}

void PhysicsWorld::attach(Collider& c) {
  const bool is_static = c.kind == BodyKind::Static;
  int group = is_static ? kStaticGroup : kMovingGroup;
  int mask = is_static ? btBroadphaseProxy::AllFilter ^ kStaticGroup : btBroadphaseProxy::AllFilter;
  if (c.trigger) {
    group |= kTriggerGroup;
    if (is_static) mask ^= kTriggerGroup;
  }
  world_->addRigidBody(c.body.get(), group, mask);
  if (c.kind == BodyKind::Kinematic) {
    // Kept awake so the bodies it touches are woken and their contacts refreshed.
    c.body->forceActivationState(DISABLE_DEACTIVATION);
  } else if (c.kind == BodyKind::Dynamic) {
    c.body->forceActivationState(ACTIVE_TAG);
    c.body->activate(true);
  }
  c.enabled = true;
}

void PhysicsWorld::detach(Collider& c) {
  wake_touching(c.body.get());
  world_->removeRigidBody(c.body.get());
  tracker_.forget(c.id);
  c.enabled = false;
}

void PhysicsWorld::wake_touching(const btRigidBody* body) {
  // A sleeping body resting on one that goes away would otherwise hang in the air.
  btDispatcher* dispatcher = world_->getDispatcher();
  for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
    if (manifold->getBody0() == body) manifold->getBody1()->activate();
    if (manifold->getBody1() == body) manifold->getBody0()->activate();
  }
}

void PhysicsWorld::remove(ColliderId id) {
  Collider* c = find(id);
  if (!c) return;
  if (c->enabled) detach(*c);
  c->body.reset();
  c->shape.reset();
  c->id = kNoCollider;
  c->user = nullptr;
  c->user_index = kNoUserIndex;
  free_slots_.push_back(static_cast<std::uint32_t>(c - colliders_.data()));
}

std::uint32_t PhysicsWorld::user_index(ColliderId id) const {
  const Collider* c = find(id);
  return c ? c->user_index : kNoUserIndex;
}

void PhysicsWorld::set_user_index(ColliderId id, std::uint32_t index) {
  if (Collider* c = find(id)) c->user_index = index;
}

void PhysicsWorld::set_enabled(ColliderId id, bool enabled) {
  Collider* c = find(id);
  if (!c || c->enabled == enabled) return;
  if (enabled) {
    attach(*c);
  } else {
    detach(*c);
  }
}

bool PhysicsWorld::enabled(ColliderId id) const {
  const Collider* c = find(id);
  return c && c->enabled;
}

void PhysicsWorld::set_kinematic(ColliderId id, bool kinematic) {
  Collider* c = find(id);
  if (!c || c->kind == BodyKind::Static || (c->kind == BodyKind::Kinematic) == kinematic) return;
  // Bullet sorts bodies into static and moving ones when they join the world,
  // so the body leaves and rejoins around the change. Trigger pairs survive it.
  const bool was_enabled = c->enabled;
  if (was_enabled) {
    wake_touching(c->body.get());
    world_->removeRigidBody(c->body.get());
  }
  btRigidBody& body = *c->body;
  const btVector3 zero(0, 0, 0);
  if (kinematic) {
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, zero);
    body.setLinearVelocity(zero);
    body.setAngularVelocity(zero);
    body.clearForces();
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.setInterpolationLinearVelocity(zero);
    body.setInterpolationAngularVelocity(zero);
    c->kind = BodyKind::Kinematic;
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    btVector3 inertia(0, 0, 0);
    c->shape->calculateLocalInertia(c->mass, inertia);
    body.setMassProps(c->mass, inertia);
    c->kind = BodyKind::Dynamic;
  }
  body.updateInertiaTensor();
  if (was_enabled) attach(*c);
}

btRigidBody* PhysicsWorld::rigid_body(ColliderId id) {
  Collider* c = find(id);
  if (!c || !c->enabled || c->kind == BodyKind::Static || c->trigger) return nullptr;
  return c->body.get();
}

platform::Vec3 PhysicsWorld::half_extents(ColliderId id) const {
  const Collider* c = find(id);
  if (!c) return {};
  const btVector3 h = c->shape->getHalfExtentsWithMargin();
  return {h.x(), h.y(), h.z()};
}

void PhysicsWorld::set_pose(ColliderId id, platform::Vec3 position, platform::Quat rotation) {
  Collider* c = find(id);
  if (!c) return;
  const std::optional<platform::Quat> r = unit(rotation);
  if (!finite(position) || !r) {
    platform::log("physics: pose ignored: not a finite position and unit rotation");
    return;
  }
  const btTransform transform(to_bt(*r), to_bt(position + r->rotate(c->center)));
  btRigidBody& body = *c->body;
  const bool changed = !(transform == body.getWorldTransform());
  // Both transforms, so a kinematic body is teleported rather than swept.
  body.setWorldTransform(transform);
  body.setInterpolationWorldTransform(transform);
  if (!c->enabled || !changed) return;
  if (c->kind == BodyKind::Dynamic) {
    body.activate(true);
  } else if (c->kind == BodyKind::Static) {
    wake_touching(&body);
  }
  world_->updateSingleAabb(&body);
}

void PhysicsWorld::pose(ColliderId id, platform::Vec3& position, platform::Quat& rotation) const {
  const Collider* c = find(id);
  if (!c) return;
  const btTransform& transform = c->body->getWorldTransform();
  rotation = from_bt(transform.getRotation());
  position = from_bt(transform.getOrigin()) - rotation.rotate(c->center);
}

void PhysicsWorld::set_linear_velocity(ColliderId id, platform::Vec3 velocity) {
  Collider* c = find(id);
  if (!c || c->kind != BodyKind::Dynamic) return;
  if (!finite(velocity)) {
    platform::log("physics: velocity ignored: not a finite vector");
    return;
  }
  c->body->setLinearVelocity(to_bt(velocity));
  c->body->activate(true);
}

platform::Vec3 PhysicsWorld::linear_velocity(ColliderId id) const {
  const Collider* c = find(id);
  return c ? from_bt(c->body->getLinearVelocity()) : platform::Vec3{};
}

void PhysicsWorld::set_gravity(platform::Vec3 gravity) {
  if (!finite(gravity)) {
    platform::log("physics: gravity ignored: not a finite vector");
    return;
  }
  // Bullet hands the new gravity only to awake bodies, and sleeping ones would not notice it anyway.
  btAlignedObjectArray<btRigidBody*>& bodies = world_->getNonStaticRigidBodies();
  for (int i = 0; i < bodies.size(); ++i) bodies[i]->activate(true);
  world_->setGravity(to_bt(gravity));
}

void PhysicsWorld::set_use_gravity(ColliderId id, bool use_gravity) {
  Collider* c = find(id);
  if (!c) return;
  btRigidBody& body = *c->body;
  if (use_gravity) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(world_->getGravity());
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  if (c->enabled && c->kind == BodyKind::Dynamic) body.activate(true);
}

void PhysicsWorld::note_moved(Collider& c) {
  if (c.moved_stamp == step_count_) return;
  c.moved_stamp = step_count_;
  moved_.push_back(c.id);
}

void PhysicsWorld::step(float dt) {
  if (++step_count_ == 0) step_count_ = 1;  // 0 marks "never moved"
  moved_.clear();
  // A body counts as moved when it was awake before the step or was woken during it.
  btAlignedObjectArray<btRigidBody*>& bodies = world_->getNonStaticRigidBodies();
  for (int i = 0; i < bodies.size(); ++i) {
    if (!bodies[i]->isActive() || bodies[i]->isStaticOrKinematicObject()) continue;
    if (Collider* c = owner_of(bodies[i])) note_moved(*c);
  }
  if (dt > 0 && std::isfinite(dt)) world_->stepSimulation(dt, 0);
  // The step found its pairs before moving the bodies; trigger overlaps are those of the final poses.
  world_->updateAabbs();
  world_->computeOverlappingPairs();
  for (int i = 0; i < bodies.size(); ++i) {
    if (!bodies[i]->isActive() || bodies[i]->isStaticOrKinematicObject()) continue;
    if (Collider* c = owner_of(bodies[i])) note_moved(*c);
  }

  tracker_.begin_step();
  collect_trigger_overlaps();
  collect_touches();
  tracker_.finish_step();
}

void PhysicsWorld::collect_trigger_overlaps() {
  btBroadphasePairArray& pairs = world_->getPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    const auto* object0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    const auto* object1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    Collider* c0 = owner_of(object0);
    Collider* c1 = owner_of(object1);
    if (!c0 || !c1 || (!c0->trigger && !c1->trigger)) continue;
    if (c0->kind == BodyKind::Static && c1->kind == BodyKind::Static) continue;
    if (!boxes_overlap(object0->getWorldTransform(), c0->shape->getHalfExtentsWithMargin(),
                       object1->getWorldTransform(), c1->shape->getHalfExtentsWithMargin())) {
      continue;
    }
    // The trigger goes first; between two triggers, the lower id.
    if (!c0->trigger || (c1->trigger && c1->id < c0->id)) std::swap(c0, c1);
    tracker_.add_trigger_overlap(c0->id, c0->user, c1->id, c1->user);
  }
}

void PhysicsWorld::collect_touches() {
  // A pair touches while its manifold holds contact points. Bullet adds points only
  // where boxes meet and keeps them (also while both sleep) until they part by more
  // than its breaking distance, so resting contacts do not flicker.
  btDispatcher* dispatcher = world_->getDispatcher();
  for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
    if (manifold->getNumContacts() == 0) continue;
    Collider* c0 = owner_of(manifold->getBody0());
    Collider* c1 = owner_of(manifold->getBody1());
    if (!c0 || !c1 || c0->trigger || c1->trigger) continue;
    if (c0->kind != BodyKind::Dynamic && c1->kind != BodyKind::Dynamic) continue;
    tracker_.add_touch(c0->id, c0->user, c1->id, c1->user);
  }
}

std::optional<RayHit> PhysicsWorld::line_cast(platform::Vec3 from, platform::Vec3 to) const {
  if (!finite(from) || !finite(to) || from == to) return std::nullopt;
  const btVector3 bt_from = to_bt(from);
  const btVector3 bt_to = to_bt(to);
  SolidRayCallback callback(bt_from, bt_to);
  world_->rayTest(bt_from, bt_to, callback);
  if (!callback.hasHit()) return std::nullopt;
  RayHit hit{kNoCollider, nullptr, from_bt(callback.m_hitPointWorld),
             from_bt(callback.m_hitNormalWorld.normalized()), callback.m_closestHitFraction};
  if (const Collider* c = owner_of(callback.m_collisionObject)) {
    hit.collider = c->id;
    hit.user = c->user;
  }
  return hit;
}

}  // namespace engine
