// The vehicle service and the Vehicle component.
#include "engine/core/vehicles.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.h"
#include "engine/core/physics.h"
#include "engine/physics/physics_world.h"
#include "platform/physics.h"

namespace engine {

namespace {

// Keeps one slot per enabled vehicle component and drives a raycast vehicle on the body its
// object's box collider currently has. The component's enable hook adds the slot; its disable and
// destroy hooks remove it. Step comes before the physics step: it attaches wheels where needed and
// feeds them tuning and driver input. Publish comes after it and copies speed and ground contacts
// into the component, whose getters read just those copies. Slots hold plain pointers, so a slot
// must go before its component does.
VehicleTuning tuning_of(const platform::Vehicle& v) {
  return {v.max_speed, v.engine_force, v.brake_force, v.grip, v.max_steer, v.wheel_radius, v.suspension_rest,
          v.suspension_stiffness};
}

}  // namespace

Vehicles::Slot* Vehicles::find(const platform::Vehicle& v) {
  auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.vehicle == &v; });
  return it == slots_.end() ? nullptr : &*it;
}

// A second slot for the same component would step its wheels twice per tick, so a repeated add
// does nothing.
void Vehicles::add(platform::Vehicle& v) {
  if (!find(v)) slots_.push_back({&v, nullptr});
}

void Vehicles::remove(platform::Vehicle& v, PhysicsWorld& world) {
  auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.vehicle == &v; });
  if (it == slots_.end()) return;
  // A body that stays in the world (only the vehicle went) gets its usual sleeping back.
  const auto* box = v.game_object().get_component<platform::BoxCollider>();
  if (it->raycast && box && it->raycast->chassis() && world.rigid_body(box->physics_id()) == it->raycast->chassis())
    it->raycast->detach();
  // Erasing shifts the later slots down, so a pointer from find must not be kept across this call.
  slots_.erase(it);
}

void Vehicles::step(PhysicsWorld& world, float dt) {
  for (Slot& slot : slots_) {
    platform::Vehicle& v = *slot.vehicle;
    const auto* box = v.game_object().get_component<platform::BoxCollider>();
    btRigidBody* body = box ? world.rigid_body(box->physics_id()) : nullptr;
    // Without a body the wheels let go, but the slot and its raycast vehicle stay, ready to attach
    // when a body appears.
    if (!body) {
      if (slot.raycast) slot.raycast->detach();
      continue;
    }
    if (!slot.raycast) slot.raycast = std::make_unique<RaycastVehicle>(world.bullet_world());
    // A rebuilt body (its rigid body switched off and on) takes new wheels.
    if (slot.raycast->chassis() != body) slot.raycast->attach(*body, world.half_extents(box->physics_id()), tuning_of(v));
    VehicleControls controls;
    if (v.driven) {
      const platform::DriverCommand& c = platform::driver_input().command();
      controls = {c.throttle, c.brake, c.steer, c.handbrake};
    }
    // Tuning is read afresh on every step, so a field changed while driving counts from the next
    // one. An undriven vehicle is stepped too, with default controls.
    slot.raycast->step(tuning_of(v), controls, dt);
  }
}

void Vehicles::publish() {
  for (Slot& slot : slots_) {
    slot.vehicle->speed_ = slot.raycast ? slot.raycast->forward_speed() : 0.0f;
    slot.vehicle->grounded_ = slot.raycast ? slot.raycast->wheels_on_ground() : 0;
  }
}

void Vehicles::body_removed(const btRigidBody* body) {
  // A null body would otherwise match vehicles that currently have no chassis.
  if (!body) return;
  for (Slot& slot : slots_)
    if (slot.raycast && slot.raycast->chassis() == body) slot.raycast->detach();
}

void Vehicles::stop(const platform::Vehicle& v) {
  if (Slot* slot = find(v); slot && slot->raycast) slot->raycast->stop();
}

}  // namespace engine

namespace platform {

using engine::Engine;

namespace {
void remove_from(engine::Physics& physics, Vehicle& v) { physics.vehicles().remove(v, physics.world()); }
}  // namespace

DriverInput& driver_input() { return Engine::current().run_state().driver; }

float Vehicle::forward_speed() const { return speed_; }
int Vehicle::wheels_on_ground() const { return grounded_; }
// Turns the local up axis into world space and looks at its height: a roll of 60 degrees gives y =
// 0.5, still upright, and 120 degrees gives -0.5, upside down.
bool Vehicle::upside_down() const { return transform().rotation().rotate({0, 1, 0}).y < 0; }

void Vehicle::stop_motion() {
  Engine::current().physics().vehicles().stop(*this);
  // Clears the copy as well, so forward_speed reads zero at once and not only after the next
  // publish.
  speed_ = 0;
}

void Vehicle::on_enable() { Engine::current().physics().vehicles().add(*this); }
void Vehicle::on_disable() { remove_from(Engine::current().physics(), *this); }
// Usually on_disable has removed the slot already; the second removal then finds none and returns.
void Vehicle::on_destroy() { remove_from(Engine::current().physics(), *this); }

AMB_REGISTER_COMPONENT(Vehicle) {
  b.field("max_speed", &Vehicle::max_speed);
  b.field("engine_force", &Vehicle::engine_force);
  b.field("brake_force", &Vehicle::brake_force);
  b.field("grip", &Vehicle::grip);
  b.field("max_steer", &Vehicle::max_steer);
  b.field("wheel_radius", &Vehicle::wheel_radius);
  b.field("suspension_rest", &Vehicle::suspension_rest);
  b.field("suspension_stiffness", &Vehicle::suspension_stiffness);
  b.field("driven", &Vehicle::driven);
  b.op("stop_motion", &Vehicle::stop_motion);
}

}  // namespace platform
