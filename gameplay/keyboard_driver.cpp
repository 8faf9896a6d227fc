// The keyboard driver.
#include "gameplay/keyboard_driver.h"

#include <algorithm>

#include "platform/car_controller.h"
#include "platform/input.h"
#include "platform/time.h"
#include "platform/vehicle.h"

namespace gameplay {

using platform::Input;
using platform::Key;

// Turns the held keys into one driver command per frame and submits it on every path, so an idle
// keyboard reports zeros rather than leaving its last command unanswered. Pedals are all or
// nothing; only the steering carries state from frame to frame, in steer_.
void KeyboardDriver::update() {
  platform::DriverCommand c;
  // While the gamepad was used last the game's keys are the pad's buttons; its own driver drives.
  if (Input::last_device() == platform::InputDevice::Gamepad) {
    // Centred here so that steering starts from straight ahead when the keys take over again.
    steer_ = 0;
    platform::driver_input().submit(platform::DriverSource::Keyboard, c);
    return;
  }
  c.throttle = Input::key(Key::Up) || Input::key(Key::W) ? 1.0f : 0.0f;
  c.brake = Input::key(Key::Down) || Input::key(Key::S) ? 1.0f : 0.0f;
  c.handbrake = Input::key(Key::Space);
  const float right = Input::key(Key::Right) || Input::key(Key::D) ? 1.0f : 0.0f;
  const float left = Input::key(Key::Left) || Input::key(Key::A) ? 1.0f : 0.0f;
  // Left and right held together cancel to 0.
  const float wanted = right - left;
  const platform::CarControllerSettings& settings = platform::car_controller_settings();
  if (settings.steering_mode == platform::SteeringMode::Buttons) {
    steer_ = wanted;
  } else {
    float rate = SteerRate;
    if (settings.steering_mode == platform::SteeringMode::Tilt && settings.tilt_sensitivity > 0)
      rate *= settings.tilt_sensitivity;
    const float step = rate * platform::Time::unscaled_delta_time();
    // Moves toward the wanted lock by at most one step and never past it: at rate 3 and 1/60 s the
    // step is 0.05, so centre to full lock takes 20 frames.
    steer_ = std::clamp(wanted, steer_ - step, steer_ + step);
  }
  c.steer = steer_;
  platform::driver_input().submit(platform::DriverSource::Keyboard, c);
}

AMB_REGISTER_COMPONENT(KeyboardDriver) { b.field("SteerRate", &KeyboardDriver::SteerRate); }

}  // namespace gameplay
