// Drives the chosen ambulance by itself along the route guidance's path: to the patient, then the hospital.
#pragma once

#include "platform/math.h"
#include "platform/reflect.h"

namespace gameplay {

/// Steers toward the next corner of the route agent's path, slows for turns, heads straight for the pick-up
/// or drop-off zone once it is near, and holds still inside it until the mission moves on. It writes the
/// driver input as the autopilot every physics step, so a headless run is the same for the same start.
class Autopilot : public platform::Component {
  AMB_COMPONENT(Autopilot)
 public:
  float CruiseSpeed = 15.0f;   // m/s on straights
  float TurnSpeed = 6.0f;      // m/s through sharp corners
  float LookAhead = 8.0f;      // m: the corner it steers at is at least this far off
  float ZoneRange = 25.0f;     // m: closer than this it drives straight at the zone
  float StopRadius = 1.5f;     // m from the zone's centre where it stops
  /// Where it is heading now (for the trace and the debug line).
  platform::Vec3 target;
  /// Holding still in a zone or during a cut-scene.
  bool holding = false;

  void fixed_update() override;
  void on_disable() override;

 private:
  void drive(float throttle, float brake, float steer, bool handbrake);
  float traffic_ahead(const platform::Transform& car) const;

  float stuck_ = 0;
  float reversing_ = 0;
};

}  // namespace gameplay
