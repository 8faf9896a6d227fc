// The touch driver.
#include "gameplay/touch_driver.h"

#include <algorithm>

#include "gameplay/gamepad_driver.h"
#include "platform/car_controller.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/vehicle.h"

namespace gameplay {

bool TouchDriver::tilt_steers() {
  const platform::Tilt& tilt = platform::Input::tilt();
  const platform::CarControllerSettings& settings = platform::car_controller_settings();
  return settings.steering_mode == platform::SteeringMode::Tilt && settings.tilt_sensitivity > 0 && tilt.present &&
         tilt.device == platform::InputDevice::Pointer;
}

void TouchDriver::update() {
  const float wanted = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
  const platform::CarControllerSettings& settings = platform::car_controller_settings();
  if (tilt_steers()) {
    // The touch device itself tilts: the wheel follows it while a pedal is held, so a phone lying
    // in a hand never takes the wheel from another device.
    steer_ = accelerate || brake ? tilt_steer(platform::Input::tilt(), settings.tilt_sensitivity) : 0.0f;
  } else if (settings.steering_mode == platform::SteeringMode::Buttons) {
    steer_ = wanted;
  } else {
    const float step = SteerRate * platform::Time::unscaled_delta_time();
    steer_ = std::clamp(wanted, steer_ - step, steer_ + step);
  }
  platform::DriverCommand c;
  c.throttle = accelerate ? 1.0f : 0.0f;
  c.brake = brake ? 1.0f : 0.0f;
  c.steer = steer_;
  platform::driver_input().submit(platform::DriverSource::Touch, c);
}

void TouchDriver::release() {
  accelerate = brake = left = right = false;
  steer_ = 0;
}

// A finger lifted while the controls were hidden must not leave the pedal held.
void TouchDriver::on_disable() { release(); }

AMB_REGISTER_COMPONENT(TouchDriver) {
  b.field("SteerRate", &TouchDriver::SteerRate);
  b.field("accelerate", &TouchDriver::accelerate);
  b.field("brake", &TouchDriver::brake);
  b.field("left", &TouchDriver::left);
  b.field("right", &TouchDriver::right);
  b.op("AccelerateDown", &TouchDriver::AccelerateDown);
  b.op("AccelerateUp", &TouchDriver::AccelerateUp);
  b.op("BrakeDown", &TouchDriver::BrakeDown);
  b.op("BrakeUp", &TouchDriver::BrakeUp);
  b.op("LeftDown", &TouchDriver::LeftDown);
  b.op("LeftUp", &TouchDriver::LeftUp);
  b.op("RightDown", &TouchDriver::RightDown);
  b.op("RightUp", &TouchDriver::RightUp);
}

}  // namespace gameplay
