// The touch driver.
#include "gameplay/touch_driver.h"

#include <algorithm>

#include "platform/car_controller.h"
#include "platform/time.h"
#include "platform/vehicle.h"

namespace gameplay {

void TouchDriver::update() {
  const float wanted = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
  if (platform::car_controller_settings().steering_mode == platform::SteeringMode::Buttons) {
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

// A finger lifted while the controls were hidden must not leave the pedal held.
void TouchDriver::on_disable() {
  accelerate = brake = left = right = false;
  steer_ = 0;
}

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
