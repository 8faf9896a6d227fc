// The showcase camera's orbit and zoom.
#include "gameplay/cam_rotate.h"

#include "platform/input.h"
#include "platform/render.h"
#include "platform/time.h"

namespace gameplay {

// Picks a turn per frame and a zoom from the touches, then swings the camera around the vehicle.
// Turn and zoom keep updating without a vehicle; only the orbit needs one. Two or more fingers
// count as idle, just as none does.
void CamRotate::update() {
  const float dt = platform::Time::delta_time();
  const auto touches = platform::Input::touches();
  platform::Camera* main = platform::Camera::main();
  if (touches.size() == 1) {
    // A resting finger keeps the last speed and zoom.
    if (touches[0].moving()) {
      // At the default speed of 5, a horizontal delta of 2 or more aims at 10 degrees a frame,
      // against 0.1 when idle. The sign of the delta sets the direction.
      const float target = platform::clamp(touches[0].delta.x, -2.0f, 2.0f) * cameraRotateSpeed;
      x = platform::lerp_clamped(x, target, 3 * dt);
      if (main) {
        main->field_of_view = platform::clamp(main->field_of_view, 50.0f, 60.0f);
        main->field_of_view = platform::lerp_clamped(main->field_of_view, 50.0f, dt);
      }
    }
  } else {
    x = platform::lerp_clamped(x, cameraRotateSpeed * 0.02f, 3 * dt);
    if (main) main->field_of_view = platform::lerp_clamped(main->field_of_view, 60.0f, dt);
  }
  if (!vehicleRoot) return;
  platform::Vec3 position = transform().position();
  platform::Quat rotation = transform().rotation();
  platform::rotate_around(position, rotation, vehicleRoot->position(), {0, 1, 0}, x);
  transform().set_position(position);
  transform().set_rotation(rotation);
}

AMB_REGISTER_COMPONENT(CamRotate) {
  b.field("cameraRotateSpeed", &CamRotate::cameraRotateSpeed);
  b.field("vehicleRoot", &CamRotate::vehicleRoot);
  b.field("x", &CamRotate::x);
}

}  // namespace gameplay
