// The autopilot.
#include "gameplay/autopilot.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "gameplay/agent_path.h"
#include "gameplay/chosen_vehicle.h"
#include "gameplay/player.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/vehicle.h"

namespace gameplay {

using platform::Vec3;

namespace {

constexpr float kStuckTime = 2.0f;    // s without headway before it backs up
constexpr float kReverseTime = 1.5f;  // s backing up
constexpr float kSteerGain = 1.8f;    // full lock per this many radians of heading error, inverted
constexpr float kBrakeDecel = 4.0f;   // m/s^2 it plans to stop with
constexpr float kDodgeRange = 14.0f;  // m ahead it looks for traffic
constexpr float kDodgeSpeed = 5.0f;   // m/s while passing traffic
constexpr float kDodgeTurn = 0.7f;    // radians it turns away from traffic in its way

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Heading change in radians from a to b (both flat).
float turn_between(Vec3 a, Vec3 b) {
  const float la = a.length(), lb = b.length();
  if (la < 1e-3f || lb < 1e-3f) return 0;
  return std::acos(std::clamp(platform::dot(a, b) / (la * lb), -1.0f, 1.0f));
}

platform::GameObject* active_zone() {
  if (platform::GameObject* pick = platform::find_with_tag("PickPatient")) return pick;
  return platform::find_with_tag("ParkPos");
}

}  // namespace

// Traffic in the way ahead: a heading change (radians) that passes it on its far side, or 0 when clear.
float Autopilot::traffic_ahead(const platform::Transform& car) const {
  const auto* box = car.game_object().get_component<platform::BoxCollider>();
  const Vec3 half = box ? box->size * 0.5f : Vec3{1, 1, 2.5f};
  const platform::Quat r = car.rotation();
  const Vec3 forward = r.rotate({0, 0, 1});
  // Two rays from the front corners, low enough to meet a car and a pedestrian.
  const Vec3 nose = car.position() + forward * (half.z + 0.3f) + r.rotate({0, -half.y * 0.5f, 0});
  bool hit_left = false, hit_right = false;
  float side = 0;
  for (int i = 0; i < 2; ++i) {
    const Vec3 from = nose + r.rotate({i == 0 ? -half.x : half.x, 0, 0});
    const auto hit = platform::line_cast(from, from + forward * kDodgeRange);
    if (!hit || !hit->collider || hit->collider->game_object().tag() != "TrafficCar") continue;
    (i == 0 ? hit_left : hit_right) = true;
    side = r.inverse().rotate(hit->collider->transform().position() - car.position()).x;
  }
  if (!hit_left && !hit_right) return 0;
  if (hit_left != hit_right) return hit_left ? kDodgeTurn : -kDodgeTurn;
  return side > 0 ? -kDodgeTurn : kDodgeTurn;
}

void Autopilot::drive(float throttle, float brake, float steer, bool handbrake) {
  platform::DriverCommand c;
  c.throttle = throttle;
  c.brake = brake;
  c.steer = steer;
  c.handbrake = handbrake;
  platform::driver_input().submit(platform::DriverSource::Autopilot, c);
}

void Autopilot::on_disable() {
  // It lets go of the controls, so a person can take over at once.
  if (platform::driver_input().source() == platform::DriverSource::Autopilot) platform::driver_input().reset();
}

void Autopilot::fixed_update() {
  platform::Transform* car = chosen_vehicle();
  auto* vehicle = car ? car->game_object().get_component<platform::Vehicle>() : nullptr;
  platform::GameObject* zone = active_zone();
  const _Player* player = car ? car->game_object().get_component<_Player>() : nullptr;
  auto* body = car ? car->game_object().get_component<platform::Rigidbody>() : nullptr;
  holding = !vehicle || !zone || (body && body->kinematic) || (player && player->fillbaramount > 0);
  if (holding) {
    stuck_ = reversing_ = 0;
    drive(0, vehicle && std::abs(vehicle->forward_speed()) > 0.5f ? 1.0f : 0.0f, 0, true);
    return;
  }
  const float dt = platform::Time::fixed_delta_time();
  const Vec3 position = car->position();
  const Vec3 zone_at = zone->transform().position();
  const float to_zone = platform::distance(flat(position), flat(zone_at));

  // The steering point: the zone itself when near, else the first path corner beyond the look-ahead.
  target = zone_at;
  float corner_turn = 0;
  float to_corner = to_zone;
  platform::NavMeshAgent* agent = AgentPath::instance ? AgentPath::instance->agent : nullptr;
  if (to_zone > ZoneRange && agent && agent->has_path()) {
    const std::span<const Vec3> corners = agent->corners();
    for (std::size_t i = 1; i < corners.size(); ++i) {
      if (platform::distance(flat(corners[i]), flat(position)) < LookAhead && i + 1 < corners.size()) continue;
      target = corners[i];
      to_corner = platform::distance(flat(corners[i]), flat(position));
      if (i + 1 < corners.size()) corner_turn = turn_between(flat(corners[i] - position), flat(corners[i + 1] - corners[i]));
      break;
    }
  }
  const Vec3 local = car->rotation().inverse().rotate(target - position);
  float heading_error = std::atan2(local.x, local.z);
  const float speed = vehicle->forward_speed();
  const float dodge = traffic_ahead(*car);
  if (dodge != 0) heading_error = std::clamp(heading_error + dodge, -1.0f, 1.0f);

  if (reversing_ > 0) {
    reversing_ -= dt;
    drive(0, 1, heading_error > 0 ? -1.0f : 1.0f, false);
    return;
  }

  // Speed to hold: slower into sharp corners and for a large heading error, stopping at the zone.
  float wanted = CruiseSpeed;
  if (corner_turn > 0.5f) wanted = std::min(wanted, TurnSpeed + std::max(0.0f, to_corner - 10.0f) * 0.4f);
  if (std::abs(heading_error) > 0.5f) wanted = std::min(wanted, TurnSpeed);
  if (dodge != 0) wanted = std::min(wanted, kDodgeSpeed);
  const float to_stop = std::max(0.0f, to_zone - StopRadius);
  wanted = std::min(wanted, std::sqrt(2 * kBrakeDecel * to_stop));
  const bool stop_here = to_zone < StopRadius + 0.5f;

  float throttle = 0, brake = 0;
  if (stop_here || wanted < 0.3f) {
    brake = speed > 0.5f ? 1.0f : 0.0f;
  } else if (speed < wanted) {
    throttle = std::clamp((wanted - speed) * 0.5f + 0.3f, 0.0f, 1.0f);
  } else if (speed > wanted + 1.5f) {
    brake = std::clamp((speed - wanted) * 0.3f, 0.0f, 1.0f);
  }
  // No headway while driving on: back up a little with the wheel the other way, then try again.
  stuck_ = throttle > 0 && std::abs(speed) < 0.5f ? stuck_ + dt : 0.0f;
  if (stuck_ > kStuckTime) {
    stuck_ = 0;
    reversing_ = kReverseTime;
  }
  drive(throttle, brake, std::clamp(heading_error * kSteerGain, -1.0f, 1.0f), stop_here || (brake > 0 && speed < 0.5f));
}

AMB_REGISTER_COMPONENT(Autopilot) {
  b.field("CruiseSpeed", &Autopilot::CruiseSpeed);
  b.field("TurnSpeed", &Autopilot::TurnSpeed);
  b.field("LookAhead", &Autopilot::LookAhead);
  b.field("ZoneRange", &Autopilot::ZoneRange);
  b.field("StopRadius", &Autopilot::StopRadius);
  b.field("target", &Autopilot::target);
  b.field("holding", &Autopilot::holding);
}

}  // namespace gameplay
