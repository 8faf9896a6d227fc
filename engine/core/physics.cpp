// The physics bridge and the collider and rigid body components.
#include "engine/core/physics.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/object_access.h"
#include "platform/reflect.h"

namespace engine {

using platform::BoxCollider;
using platform::Collider;
using platform::GameObject;
using platform::Rigidbody;
using A = ObjectAccess;

// Links collider components to boxes in the physics world and carries motion both ways. Enabling a
// collider creates its box and an entry in active_; the world stores that entry's index and the
// collider stores the box id, and track and untrack keep the two in agreement. Each step pushes
// poses changed by code into the world, advances it, writes moved poses back and then sends
// contact events to both objects' components. Colliders the world does not accept are kept in
// refused_ instead.
Physics::Physics() : world_(512) {
  active_.reserve(512);
  events_.reserve(256);
}

Physics::Entry* Physics::entry_of(const Collider& c) {
  const ColliderId id = c.physics_id();
  if (id == kNoCollider) return nullptr;
  const std::uint32_t index = world_.user_index(id);
  // The index alone is not proof: the entry must also name this very collider, or the id is out of
  // date.
  if (index >= active_.size() || active_[index].collider != &c) return nullptr;
  return &active_[index];
}

bool Physics::is_refused(const Collider& c) const {
  // Testing the id first spares colliders that have a box the search through the list.
  return c.physics_id() == kNoCollider && std::find(refused_.begin(), refused_.end(), &c) != refused_.end();
}

ColliderId Physics::create(Collider& c, Entry& entry) {
  BoxDef def;
  // Any other kind of collider keeps the default extents and centre of BoxDef.
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    def.half_extents = box->size * 0.5f;
    def.center = box->center;
  }
  const platform::Transform& t = c.transform();
  // The entry records the same pose the box gets, so the next step sees no movement unless code
  // moves the object.
  entry.position = def.position = t.position();
  entry.rotation = def.rotation = t.rotation();
  def.scale = t.lossy_scale();
  def.is_trigger = c.is_trigger;
  def.user = &c;
  // This is the place the entry will take, so the caller must append it before anything else
  // changes active_.
  def.user_index = static_cast<std::uint32_t>(active_.size());
  // A disabled body counts as none, and the box then keeps the default kind. A mass of zero or
  // less is replaced by 1.
  if (const Rigidbody* body = c.game_object().get_component<Rigidbody>(); body && body->is_active_and_enabled()) {
    def.kind = body->kinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    def.mass = body->mass > 0 ? body->mass : 1.0f;
    def.use_gravity = body->use_gravity;
  }
  return world_.add_box(def);
}

void Physics::track(Collider& c) {
  Entry entry{&c, {}, {}};
  const ColliderId id = create(c, entry);  // its user index is the end of active_
  A::collider_id(c) = id;
  if (id == kNoCollider) {
    refused_.push_back(&c);
    return;
  }
  active_.push_back(entry);
}

void Physics::untrack(Collider& c) {
  if (Entry* entry = entry_of(c)) {
    const auto index = static_cast<std::uint32_t>(entry - active_.data());
    // The vehicles are told while the id still leads to its body; after the removal below the
    // lookup would have nothing to find.
    vehicles_.body_removed(world_.rigid_body(c.physics_id()));
    world_.remove(c.physics_id());
    // Clearing the id also makes dispatch drop events of this step that are still waiting for the
    // collider.
    A::collider_id(c) = 0;
    // The last entry fills the gap and the world learns its new index.
    if (index + 1 != active_.size()) {
      // With five entries, removing index 1 moves entry 4 into place 1 and tells the world so; the
      // list then shrinks to four. Without the update the moved collider's box would point past
      // the end.
      active_[index] = active_.back();
      world_.set_user_index(active_[index].collider->physics_id(), index);
    }
    active_.pop_back();
    return;
  }
  // No box, so it is either refused or already gone; in the second case nothing happens.
  auto it = std::find(refused_.begin(), refused_.end(), &c);
  if (it != refused_.end()) refused_.erase(it);
}

// The object's colliders that take part, in the order of its components.
template <class Fn>
void Physics::for_each_tracked(GameObject& o, Fn&& fn) {
  const auto& comps = A::components(o);
  for (std::size_t i = 0; i < comps.size(); ++i) {
    auto* c = dynamic_cast<Collider*>(comps[i].get());
    if (c && tracked(*c)) fn(*c);
  }
}

void Physics::add(Collider& c) {
  // Keeps a repeated call from creating a second box for the same collider.
  if (!tracked(c)) track(c);
}

void Physics::remove(Collider& c) { untrack(c); }

void Physics::body_changed(GameObject& o) {
  // Kind, mass and gravity are read when a box is created, so a changed body means new boxes. They
  // get new ids, and the old boxes' velocity is not carried over. The loop walks the components,
  // so reordering active_ is harmless.
  for_each_tracked(o, [&](Collider& c) {
    untrack(c);
    track(c);
  });
}

void Physics::set_kinematic(GameObject& o, bool kinematic) {
  // Switches the existing boxes in place, so their ids and entries stay as they are.
  for_each_tracked(o, [&](Collider& c) { world_.set_kinematic(c.physics_id(), kinematic); });
}

platform::Vec3 Physics::velocity(const GameObject& o) const {
  // The first collider with a box speaks for the whole object; with none the result is zero. The
  // cast is needed only because ObjectAccess takes a non-const object, and nothing is written.
  for (const auto& component : A::components(const_cast<GameObject&>(o))) {
    const auto* c = dynamic_cast<const Collider*>(component.get());
    if (c && c->physics_id() != kNoCollider) return world_.linear_velocity(c->physics_id());
  }
  return {};
}

void Physics::set_velocity(GameObject& o, platform::Vec3 v) {
  for_each_tracked(o, [&](Collider& c) { world_.set_linear_velocity(c.physics_id(), v); });
}

void Physics::step(float dt) {
  // Objects moved by code (or carried by a moving parent) take their colliders along.
  for (Entry& e : active_) {
    const platform::Transform& t = e.collider->transform();
    platform::Vec3 p = t.position();
    platform::Quat r = t.rotation();
    // The entry holds the pose last exchanged with the world, so a difference means that something
    // other than physics moved the object.
    if (p != e.position || r != e.rotation) {
      world_.set_pose(A::collider_id(*e.collider), p, r);
      e.position = p;
      e.rotation = r;
    }
  }
  // Vehicles step on the poses just pushed and before the world moves; they publish once it has
  // moved.
  vehicles_.step(world_, dt);
  world_.step(dt);
  vehicles_.publish();
  for (ColliderId id : world_.moved()) {
    const std::uint32_t index = world_.user_index(id);
    if (index >= active_.size()) continue;  // never: each collider of ours keeps its index
    Entry& e = active_[index];
    // Updates the entry along with the transform; otherwise the next step would take physics' own
    // motion for a move made by code.
    world_.pose(id, e.position, e.rotation);
    e.collider->transform().set_position(e.position);
    e.collider->transform().set_rotation(e.rotation);
  }
  // Handlers may add or remove colliders: work from a copy of this step's events.
  events_.assign(world_.events().begin(), world_.events().end());
  // Runs after all transforms are written, so handlers see every object where this step left it.
  for (const ContactEvent& e : events_) dispatch(e);
}

namespace {
template <class Fn>
void send(GameObject& o, Fn&& fn) {
  const auto& comps = A::components(o);
  // The size is read again each round and elements are reached by index, so a handler may add
  // components to this object while the loop runs. The active test comes right before each call,
  // so a component disabled by an earlier handler is skipped.
  for (std::size_t i = 0; i < comps.size(); ++i) {
    platform::Component& c = *comps[i];
    if (c.is_active_and_enabled()) fn(c);
  }
}
}  // namespace

void Physics::dispatch(const ContactEvent& e) {
  auto* a = static_cast<Collider*>(e.user_a);
  auto* b = static_cast<Collider*>(e.user_b);
  // Either side may have gone while earlier events were handled.
  auto live = [](Collider* c, ColliderId id) { return c && A::collider_id(*c) == id; };
  if (!live(a, e.a) || !live(b, e.b)) return;
  GameObject& oa = a->game_object();
  GameObject& ob = b->game_object();
  switch (e.kind) {
    case ContactEvent::Kind::TriggerEnter:
      send(oa, [&](platform::Component& c) { c.on_trigger_enter(*b); });
      // Checked again because the first object's handlers may have disabled or rebuilt either
      // collider; the second object then hears nothing.
      if (live(a, e.a) && live(b, e.b)) send(ob, [&](platform::Component& c) { c.on_trigger_enter(*a); });
      break;
    case ContactEvent::Kind::TriggerStay:
      send(oa, [&](platform::Component& c) { c.on_trigger_stay(*b); });
      if (live(a, e.a) && live(b, e.b)) send(ob, [&](platform::Component& c) { c.on_trigger_stay(*a); });
      break;
    case ContactEvent::Kind::TriggerExit:
      send(oa, [&](platform::Component& c) { c.on_trigger_exit(*b); });
      if (live(a, e.a) && live(b, e.b)) send(ob, [&](platform::Component& c) { c.on_trigger_exit(*a); });
      break;
    case ContactEvent::Kind::CollisionEnter:
      send(oa, [&](platform::Component& c) { c.on_collision_enter(*b); });
      if (live(a, e.a) && live(b, e.b)) send(ob, [&](platform::Component& c) { c.on_collision_enter(*a); });
      break;
  }
}

std::optional<platform::LineHit> Physics::line_cast(platform::Vec3 from, platform::Vec3 to) const {
  auto hit = world_.line_cast(from, to);
  // A hit on something without a collider component behind it counts as no hit.
  if (!hit || !hit->user) return std::nullopt;
  return platform::LineHit{static_cast<Collider*>(hit->user), hit->point, hit->normal};
}

}  // namespace engine

namespace platform {

using engine::Engine;

void Collider::on_enable() { Engine::current().physics().add(*this); }
void Collider::on_disable() { Engine::current().physics().remove(*this); }
// After on_disable has removed the collider this finds nothing left to do.
void Collider::on_destroy() { Engine::current().physics().remove(*this); }

// Makes the enabling order unimportant: colliders enabled earlier are rebuilt with this body, and
// later ones find it when their box is created.
void Rigidbody::on_enable() { Engine::current().physics().body_changed(game_object()); }
// The rebuilt boxes lose the body only if it already reports itself as not active and enabled when
// this hook runs.
void Rigidbody::on_disable() { Engine::current().physics().body_changed(game_object()); }

void Rigidbody::set_kinematic(bool on) {
  // Stored even while the body is disabled, so boxes created once it is enabled pick it up.
  kinematic = on;
  if (is_active_and_enabled()) Engine::current().physics().set_kinematic(game_object(), on);
}

Vec3 Rigidbody::velocity() const { return Engine::current().physics().velocity(game_object()); }
void Rigidbody::set_velocity(Vec3 v) { Engine::current().physics().set_velocity(game_object(), v); }

std::optional<LineHit> line_cast(Vec3 from, Vec3 to) { return Engine::current().physics().line_cast(from, to); }

AMB_REGISTER_COMPONENT(Rigidbody) {
  b.field("mass", &Rigidbody::mass);
  b.field("use_gravity", &Rigidbody::use_gravity);
  b.field("kinematic", &Rigidbody::kinematic);
}

// These values go into the box definition when the collider is enabled, so they must be set before
// then to shape its first box. A size of 2 becomes a half extent of 1.
AMB_REGISTER_COMPONENT(BoxCollider) {
  b.field("is_trigger", &BoxCollider::is_trigger);
  b.field("center", &BoxCollider::center);
  b.field("size", &BoxCollider::size);
}

}  // namespace platform
