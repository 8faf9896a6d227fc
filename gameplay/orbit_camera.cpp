// The background camera's steady orbit.
#include "gameplay/orbit_camera.h"

#include "platform/input.h"
#include "platform/time.h"

namespace gameplay {

// Works on copies of position and rotation, which both turns change in place, and writes them back
// once at the end.
void OrbitCamera::late_update() {
  if (!cameraJig) return;
  const float step = rotateSpeed * platform::Time::delta_time();
  const platform::Vec3 pivot = cameraJig->position();
  platform::Vec3 position = transform().position();
  platform::Quat rotation = transform().rotation();
  if (platform::Input::key(platform::Key::E)) platform::rotate_around(position, rotation, pivot, {0, 1, 0}, step);
  // Runs with or without E. At rotateSpeed 10 and a 0.02 s frame the step is 0.2 degrees: E adds
  // 0.2, this takes it back, and the camera stands still.
  platform::rotate_around(position, rotation, pivot, {0, -1, 0}, step);
  transform().set_position(position);
  transform().set_rotation(rotation);
}

AMB_REGISTER_COMPONENT(OrbitCamera) {
  b.field("cameraJig", &OrbitCamera::cameraJig);
  b.field("rotateSpeed", &OrbitCamera::rotateSpeed);
}

}  // namespace gameplay
