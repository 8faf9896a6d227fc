// A four-wheeled raycast vehicle on a chassis body of the physics world: suspension, drive, brakes, steering.
#pragma once

#include <memory>

#include "platform/math.h"

class btDynamicsWorld;
class btRaycastVehicle;
class btRigidBody;
class btVehicleRaycaster;

namespace engine {

struct VehicleTuning {
  float max_speed = 22.0f;        // m/s
  float engine_force = 9000.0f;   // N at full throttle, spread over the four wheels
  float brake_force = 150.0f;     // brake impulse cap per wheel and step
  float grip = 1.6f;              // tyre friction slip
  float max_steer = 32.0f;        // degrees at a standstill
  float wheel_radius = 0.42f;
  float suspension_rest = 0.4f;
  float suspension_stiffness = 22.0f;
};

struct VehicleControls {
  float throttle = 0;
  float brake = 0;
  float steer = 0;  // -1 left .. 1 right (towards -x .. +x of the chassis)
  bool handbrake = false;
};

class RaycastVehicle {
 public:
  explicit RaycastVehicle(btDynamicsWorld& world);
  ~RaycastVehicle();
  RaycastVehicle(const RaycastVehicle&) = delete;
  RaycastVehicle& operator=(const RaycastVehicle&) = delete;

  // Puts four wheels under the chassis box (half extents in its own frame, forward +z, up +y).
  // Replaces an earlier chassis; the body must stay alive until detach() or another attach().
  void attach(btRigidBody& chassis, platform::Vec3 half_extents, const VehicleTuning& tuning);
  void detach();
  // Lets go of a chassis that is already gone, without touching it.
  void forget();
  btRigidBody* chassis() const { return chassis_; }

  // One fixed step of the wheels before the world steps: suspension, drive, brakes and friction.
  // Kinematic chassis are skipped. A vehicle stopped with nothing but the handbrake or no pedal
  // held is kept still on any slope (Bullet's wheels alone creep downhill and shiver at rest).
  void step(const VehicleTuning& tuning, const VehicleControls& controls, float dt);
  // Signed speed along the chassis' forward axis.
  float forward_speed() const;
  int wheels_on_ground() const { return grounded_; }
  // Zeroes the chassis' linear and angular velocity.
  void stop();

 private:
  void apply(const VehicleTuning& tuning);
  void hold_still();
  void level_in_air(float dt);

  btDynamicsWorld& world_;
  btRigidBody* chassis_ = nullptr;
  std::unique_ptr<btVehicleRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  int grounded_ = 0;
  float half_height_ = 1;
};

}  // namespace engine
