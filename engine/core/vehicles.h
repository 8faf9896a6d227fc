// The scene's vehicles: each enabled Vehicle component drives a raycast vehicle on its object's body.
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/raycast_vehicle.h"
#include "platform/vehicle.h"

class btRigidBody;

namespace engine {

class PhysicsWorld;

class Vehicles {
 public:
  Vehicles() { slots_.reserve(16); }

  void add(platform::Vehicle& v);
  void remove(platform::Vehicle& v, PhysicsWorld& world);
  // Before the world steps: binds each vehicle to its current chassis body and runs its wheels.
  void step(PhysicsWorld& world, float dt);
  // After the world stepped: the speeds and wheel contacts the components report.
  void publish();
  void stop(const platform::Vehicle& v);
  // A body leaves the world: vehicles on it let go before it is freed.
  void body_removed(const btRigidBody* body);

 private:
  struct Slot {
    platform::Vehicle* vehicle;
    std::unique_ptr<RaycastVehicle> raycast;
  };
  Slot* find(const platform::Vehicle& v);

  std::vector<Slot> slots_;
};

}  // namespace engine
