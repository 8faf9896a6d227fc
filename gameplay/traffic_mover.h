// Moves a traffic car along its lane or a pedestrian along its path, back and forth between waypoints.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/reflect.h"

namespace gameplay {

/// Kinematic traffic: it goes from waypoint to waypoint (world positions, at its own height) at `speed`,
/// turning to face the way it goes, and back again from the last one. It waits while the ambulance is
/// within `StopDistance` ahead of it, so the traffic never drives into the player.
class TrafficMover : public platform::Component {
  AMB_COMPONENT(TrafficMover)
 public:
  std::vector<platform::Vec3> Waypoints;
  float speed = 6.0f;
  float StopDistance = 9.0f;
  /// Half the width of the lane ahead it keeps clear, in metres.
  float ClearWidth = 2.5f;
  /// Seconds after the level starts before it sets off.
  float StartDelay = 0.0f;
  /// The waypoint it is heading for.
  int next = 1;
  /// True while it waits for the ambulance.
  bool waiting = false;

  void start() override;
  void fixed_update() override;

 private:
  int direction_ = 1;
  float waited_ = 0;
};

}  // namespace gameplay
