// The obstacle pull-in subtracts the hit's distance and keeps it: the camera stays close after the
// obstacle is gone until the wheel zooms it out again.
#include "menu/mouse_orbit_improved.h"

#include <cmath>

#include "platform/input.h"
#include "platform/object.h"
#include "platform/physics.h"

namespace menu {

namespace {
constexpr float kDegrees = 180.0f / 3.14159265358979f;
}  // namespace

float MouseOrbitImproved::clamp_angle(float angle, float lo, float hi) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return platform::clamp(angle, lo, hi);
}

void MouseOrbitImproved::start() {
  // Yaw and pitch of where the camera looks (rotations are applied roll, pitch, then yaw).
  const platform::Vec3 forward = transform().rotation().rotate({0, 0, 1});
  y = -std::asin(platform::clamp(forward.y, -1.0f, 1.0f)) * kDegrees;
  x = std::atan2(forward.x, forward.z) * kDegrees;
  if (x < 0) x += 360.0f;
  // A body on the camera would have its rotation frozen; this engine's bodies have no such switch
  // and the showcase camera carries none.
}

void MouseOrbitImproved::late_update() {
  if (!target) return;
  const platform::Vec2 mouse = platform::Input::mouse_delta();
  x += mouse.x * xSpeed * distance * 0.02f;
  y -= mouse.y * ySpeed * 0.02f;
  y = clamp_angle(y, yMinLimit, yMaxLimit);
  const platform::Quat rotation = platform::Quat::euler(y, x, 0);
  distance = platform::clamp(distance - platform::Input::mouse_wheel() * 5.0f, distanceMin, distanceMax);
  const platform::Vec3 from = target->position();
  if (auto hit = platform::line_cast(from, transform().position())) distance -= (hit->point - from).length();
  const platform::Vec3 position = rotation.rotate({0, 0, -distance}) + from;
  transform().set_rotation(rotation);
  transform().set_position(position);
}

AMB_REGISTER_COMPONENT(MouseOrbitImproved) {
  b.field("target", &MouseOrbitImproved::target);
  b.field("distance", &MouseOrbitImproved::distance);
  b.field("xSpeed", &MouseOrbitImproved::xSpeed);
  b.field("ySpeed", &MouseOrbitImproved::ySpeed);
  b.field("yMinLimit", &MouseOrbitImproved::yMinLimit);
  b.field("yMaxLimit", &MouseOrbitImproved::yMaxLimit);
  b.field("distanceMin", &MouseOrbitImproved::distanceMin);
  b.field("distanceMax", &MouseOrbitImproved::distanceMax);
  b.field("x", &MouseOrbitImproved::x);
  b.field("y", &MouseOrbitImproved::y);
}

}  // namespace menu
