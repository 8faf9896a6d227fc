// The gamepad driver.
#include "gameplay/gamepad_driver.h"

#include <algorithm>
#include <cmath>

#include "platform/car_controller.h"
#include "platform/log.h"
#include "platform/vehicle.h"

namespace gameplay {

namespace {

constexpr float kLevelZone = 0.05f;  // g: about 3 degrees of tilt that steer nothing

// Once per run: tilt mode was chosen on a device without a tilt sensor.
void say_no_tilt_once() {
  static bool said = false;
  if (said) return;
  said = true;
  platform::log("Tilt steering: this device has no tilt sensor (a game controller with an accelerometer "
                "gives one); the keys, the stick and the on-screen buttons steer instead");
}

}  // namespace

float tilt_steer(const platform::Tilt& tilt, float sensitivity) {
  if (!tilt.present || sensitivity <= 0) return 0;
  const float side = tilt.gravity.x;
  if (std::fabs(side) <= kLevelZone) return 0;
  return std::clamp(std::copysign(std::fabs(side) - kLevelZone, side) * sensitivity, -1.0f, 1.0f);
}

void GamepadDriver::update() {
  const platform::GamepadState& pad = platform::Input::gamepad();
  const platform::CarControllerSettings& settings = platform::car_controller_settings();
  const platform::Tilt& tilt = platform::Input::tilt();
  const bool tilt_mode = settings.steering_mode == platform::SteeringMode::Tilt;
  if (tilt_mode && !tilt.present) say_no_tilt_once();
  // Without sensitivity the tilt would steer nothing at all: the stick keeps the wheel then.
  const bool tilting = tilt_mode && settings.tilt_sensitivity > 0;
  platform::DriverCommand c;
  if (pad.connected) {
    c.throttle = pad.throttle;
    c.brake = pad.brake;
    c.handbrake = pad.handbrake;
    // The pad's own tilt steers while a pedal is held: a pad put down at a slant, or merely held,
    // never takes the wheel from another device.
    if (tilting && tilt.present && tilt.device == platform::InputDevice::Gamepad)
      c.steer = c.throttle > 0 || c.brake > 0 || c.handbrake ? tilt_steer(tilt, settings.tilt_sensitivity) : 0.0f;
    else
      c.steer = pad.steer;
  }
  platform::driver_input().submit(platform::DriverSource::Gamepad, c);
}

AMB_REGISTER_COMPONENT(GamepadDriver) {}

}  // namespace gameplay
