// The traffic mover.
#include "gameplay/traffic_mover.h"

#include <algorithm>
#include <cmath>

#include "gameplay/chosen_vehicle.h"
#include "platform/time.h"

namespace gameplay {

using platform::Vec3;

// Drives the object in a straight line toward the current waypoint, one physics step at a time.
// `start` brings the configured `next` into range so that `fixed_update` can index with it. Both
// leave early with fewer than two waypoints, since turning round needs a second point to head for.
void TrafficMover::start() {
  if (Waypoints.size() < 2) return;
  next = std::clamp(next, 0, static_cast<int>(Waypoints.size()) - 1);
}

void TrafficMover::fixed_update() {
  if (Waypoints.size() < 2 || speed <= 0) return;
  if (waited_ < StartDelay) {
    waited_ += platform::Time::fixed_delta_time();
    return;
  }
  const Vec3 here = transform().position();
  Vec3 goal = Waypoints[static_cast<std::size_t>(next)];
  goal.y = here.y;
  Vec3 to_goal = goal - here;
  float left = to_goal.length();
  // Arrival uses up a step without moving, and it keeps the division by `left` below away from
  // zero.
  if (left < 1e-3f) {
    // At a turning point: on to the next one, back along the line from either end.
    if (next + direction_ < 0 || next + direction_ >= static_cast<int>(Waypoints.size())) direction_ = -direction_;
    // With three waypoints, going up from 2 would give 3, so the direction flips and `next`
    // becomes 1.
    next += direction_;
    return;
  }
  const Vec3 heading = to_goal * (1.0f / left);
  if (const platform::Transform* car = chosen_vehicle()) {
    const Vec3 d = car->position() - here;
    const float ahead = platform::dot(d, heading);
    // The heading is level and of unit length, so this cross product is the car's sideways
    // distance from the line of travel.
    const float side = std::abs(d.x * heading.z - d.z * heading.x);
    waiting = ahead > 0 && ahead < StopDistance && side < ClearWidth;
  } else {
    waiting = false;
  }
  if (waiting) return;
  // Capped at the distance left, so the last step lands on the waypoint instead of passing it.
  const float step = std::min(left, speed * platform::Time::fixed_delta_time());
  transform().set_position(here + heading * step);
  transform().set_rotation(platform::Quat::euler(0, std::atan2(heading.x, heading.z) * 57.2957795f, 0));
}

AMB_REGISTER_COMPONENT(TrafficMover) {
  b.field("Waypoints", &TrafficMover::Waypoints);
  b.field("speed", &TrafficMover::speed);
  b.field("StopDistance", &TrafficMover::StopDistance);
  b.field("ClearWidth", &TrafficMover::ClearWidth);
  b.field("StartDelay", &TrafficMover::StartDelay);
  b.field("next", &TrafficMover::next);
  b.field("waiting", &TrafficMover::waiting);
}

}  // namespace gameplay
