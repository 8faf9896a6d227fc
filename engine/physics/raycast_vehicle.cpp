// The raycast vehicle on Bullet's btRaycastVehicle, with its own wheel rays and a standstill hold.
#include "engine/physics/raycast_vehicle.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kWheels = 4;
constexpr float kPi = 3.14159265f;
constexpr float kHoldSpeed = 0.35f;     // below this a vehicle at rest is held in place
constexpr float kIdleBrake = 10.0f;     // rolling resistance with no pedal held
constexpr float kAirLevelRate = 3.0f;   // rad/s it turns towards level per radian of tilt, in the air
constexpr float kAirBlend = 4.0f;       // how quickly the air steering takes hold, per second
constexpr float kAirGap = 0.6f;         // m of free fall under the body that count as flying
constexpr float kCoastStop = 2.0f;      // m/s
constexpr float kRestDamping = 0.3f;    // share of the springs' motion kept per step while held
constexpr float kReverseSpeed = 6.0f;   // m/s
constexpr float kRollInfluence = 0.12f; // keeps a tall body on its wheels in fast turns

// Wheel rays see solid bodies only, never the chassis itself nor triggers.
struct WheelRayCallback : btCollisionWorld::ClosestRayResultCallback {
  WheelRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* self)
      : ClosestRayResultCallback(from, to), self_(self) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object != self_ && object->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* self_;
};

class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(btDynamicsWorld& world, const btCollisionObject* self) : world_(world), self_(self) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    WheelRayCallback callback(from, to, self_);
    world_.rayTest(from, to, callback);
    if (!callback.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(callback.m_collisionObject);
    if (!body) return nullptr;
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    result.m_distFraction = callback.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }

 private:
  btDynamicsWorld& world_;
  const btCollisionObject* self_;
};

}  // namespace

RaycastVehicle::RaycastVehicle(btDynamicsWorld& world) : world_(world) {}

// The chassis belongs to the world and may be gone by now: it is left untouched.
RaycastVehicle::~RaycastVehicle() { forget(); }

void RaycastVehicle::detach() {
  if (chassis_ && chassis_->getActivationState() == DISABLE_DEACTIVATION) chassis_->forceActivationState(ACTIVE_TAG);
  forget();
}

void RaycastVehicle::forget() {
  vehicle_.reset();
  raycaster_.reset();
  chassis_ = nullptr;
  grounded_ = 0;
}

void RaycastVehicle::attach(btRigidBody& chassis, platform::Vec3 half, const VehicleTuning& tuning) {
  detach();
  chassis_ = &chassis;
  half_height_ = half.y;
  raycaster_ = std::make_unique<WheelRaycaster>(world_, &chassis);
  btRaycastVehicle::btVehicleTuning bt;
  vehicle_ = std::make_unique<btRaycastVehicle>(bt, &chassis, raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);
  // A sleeping chassis would gather the wheels' impulses and jump when woken.
  chassis.setActivationState(DISABLE_DEACTIVATION);
  const float x = std::max(0.3f, half.x - 0.2f);
  const float z = std::max(0.5f, half.z - 1.0f);
  const float y = -half.y + std::min(0.3f, half.y);
  const btVector3 down(0, -1, 0);
  const btVector3 axle(-1, 0, 0);
  const btVector3 points[kWheels] = {{x, y, z}, {-x, y, z}, {x, y, -z}, {-x, y, -z}};
  for (int i = 0; i < kWheels; ++i)
    vehicle_->addWheel(points[i], down, axle, tuning.suspension_rest, tuning.wheel_radius, bt, i < 2);
  apply(tuning);
}

// Tuning is copied into the wheels every step, so a change of a field takes effect at once.
void RaycastVehicle::apply(const VehicleTuning& t) {
  const float mass = chassis_->getInvMass() > 0 ? 1.0f / chassis_->getInvMass() : 1.0f;
  const float stiffness = std::max(1.0f, t.suspension_stiffness);
  // Damping per unit mass near critical for four springs: no bounce after a landing, no shiver at rest.
  const float critical = std::sqrt(stiffness);
  for (int i = 0; i < kWheels; ++i) {
    btWheelInfo& w = vehicle_->getWheelInfo(i);
    w.m_suspensionStiffness = stiffness;
    w.m_wheelsDampingCompression = 0.7f * critical;
    w.m_wheelsDampingRelaxation = 0.9f * critical;
    w.m_suspensionRestLength1 = std::max(0.05f, t.suspension_rest);
    w.m_wheelsRadius = std::max(0.05f, t.wheel_radius);
    w.m_maxSuspensionTravelCm = 100.0f * w.m_suspensionRestLength1;
    w.m_maxSuspensionForce = mass * 40.0f;
    w.m_frictionSlip = std::max(0.1f, t.grip);
    w.m_rollInfluence = kRollInfluence;
  }
}

float RaycastVehicle::forward_speed() const {
  if (!chassis_) return 0;
  const btVector3 forward = chassis_->getWorldTransform().getBasis().getColumn(2);
  return static_cast<float>(chassis_->getLinearVelocity().dot(forward));
}

void RaycastVehicle::stop() {
  if (!chassis_) return;
  chassis_->setLinearVelocity(btVector3(0, 0, 0));
  chassis_->setAngularVelocity(btVector3(0, 0, 0));
  if (vehicle_) vehicle_->resetSuspension();
}

void RaycastVehicle::step(const VehicleTuning& tuning, const VehicleControls& in, float dt) {
  grounded_ = 0;
  if (!chassis_ || !vehicle_ || chassis_->isStaticOrKinematicObject() || !(dt > 0)) return;
  apply(tuning);
  const float speed = forward_speed();
  const float throttle = std::clamp(in.throttle, 0.0f, 1.0f);
  const float brake = std::clamp(in.brake, 0.0f, 1.0f);
  const float steer = std::clamp(in.steer, -1.0f, 1.0f);

  float drive = 0;
  // With no pedal held it coasts, and comes to a stop once slow.
  float wheel_brake = 0;
  if (throttle == 0 && brake == 0) wheel_brake = std::abs(speed) < kCoastStop ? 0.5f * tuning.brake_force : kIdleBrake;
  if (throttle > 0 && speed > -0.5f) {
    if (speed < tuning.max_speed) drive = throttle * tuning.engine_force;
  } else if (throttle > 0) {
    wheel_brake = throttle * tuning.brake_force;  // rolling back: forward throttle brakes first
  }
  if (brake > 0) {
    if (speed > 0.5f) {
      wheel_brake = std::max(wheel_brake, brake * tuning.brake_force);
    } else if (throttle == 0 && !in.handbrake && speed > -kReverseSpeed) {
      drive = -0.5f * brake * tuning.engine_force;
    }
  }
  // The steering lock narrows with speed, so a full turn at speed stays a curve, not a spin.
  const float lock = tuning.max_steer * kPi / 180.0f / (1.0f + std::abs(speed) / 12.0f);
  // Bullet turns a wheel towards +x for a positive angle.
  for (int i = 0; i < kWheels; ++i) {
    vehicle_->setSteeringValue(i < 2 ? steer * lock : 0.0f, i);
    vehicle_->applyEngineForce(drive / kWheels, i);
    const bool rear = i >= 2;
    vehicle_->setBrake(rear && in.handbrake ? std::max(wheel_brake, tuning.brake_force) : wheel_brake, i);
  }
  vehicle_->updateVehicle(dt);
  for (int i = 0; i < kWheels; ++i)
    if (vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact) ++grounded_;
  if (grounded_ == 0) level_in_air(dt);
  const bool resting = throttle == 0 && (brake == 0 || in.handbrake);
  if (resting && grounded_ >= 3) hold_still();
}

// Off a roof edge the nose drops first and the body would tumble: in the air it is turned towards level,
// as a driver does with the throttle in arcade driving. A body lying on its roof (touching the ground) is
// left alone, for the flip reset to deal with.
void RaycastVehicle::level_in_air(float dt) {
  const btTransform& pose = chassis_->getWorldTransform();
  const btVector3 centre = pose.getOrigin();
  const float reach = half_height_ + kAirGap;
  WheelRayCallback below(centre, centre - btVector3(0, reach, 0), chassis_);
  world_.rayTest(centre, centre - btVector3(0, reach, 0), below);
  if (below.hasHit()) return;
  const btVector3 world_up(0, 1, 0);
  const btVector3 up = pose.getBasis().getColumn(1);
  const btVector3 w = chassis_->getAngularVelocity();
  const btVector3 yaw = world_up * w.dot(world_up);
  btVector3 tilt = w - yaw;
  const btVector3 wanted = up.cross(world_up) * kAirLevelRate;
  tilt += (wanted - tilt) * std::min(1.0f, kAirBlend * dt);
  chassis_->setAngularVelocity(yaw + tilt);
}

// Cancels gravity along the ground and the sideways and yaw drift, as static tyre friction does. Bullet's
// brake acts after gravity was integrated, so without this a parked vehicle slides down slopes.
void RaycastVehicle::hold_still() {
  btVector3 normal(0, 0, 0);
  for (int i = 0; i < kWheels; ++i) {
    const btWheelInfo& w = vehicle_->getWheelInfo(i);
    if (w.m_raycastInfo.m_isInContact) normal += w.m_raycastInfo.m_contactNormalWS;
  }
  if (normal.length2() < 1e-6f) return;
  normal.normalize();
  const btVector3 v = chassis_->getLinearVelocity();
  if ((v - normal * v.dot(normal)).length() > kHoldSpeed) return;
  const btVector3 gravity = chassis_->getGravity();
  const btVector3 along = gravity - normal * gravity.dot(normal);
  const float mass = 1.0f / chassis_->getInvMass();
  chassis_->applyCentralForce(-along * mass);
  // The springs keep settling, strongly damped: undamped they shiver on the rays' noise.
  chassis_->setLinearVelocity(normal * v.dot(normal));
  const btVector3 w = chassis_->getAngularVelocity();
  chassis_->setAngularVelocity((w - normal * w.dot(normal)) * kRestDamping);
}

}  // namespace engine
