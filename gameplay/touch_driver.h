// The on-screen pedals and steering buttons: held down, they drive as the touch controls.
#pragma once

#include "platform/reflect.h"

namespace gameplay {

/// The buttons of the driving controls call these on pointer down and up; every frame the held buttons
/// go to the driver input as the touch source. Steering buttons steer at once in the buttons mode and
/// turn the wheel in gradually in the wheel and tilt modes. In tilt mode on a device that tilts itself
/// (a phone), the tilt steers while a pedal is held and the steering buttons are not shown; with no
/// tilt sensitivity at all (the mission reads none until the settings store one) the buttons steer.
class TouchDriver : public platform::Component {
  AMB_COMPONENT(TouchDriver)
 public:
  float SteerRate = 3.0f;
  bool accelerate = false;
  bool brake = false;
  bool left = false;
  bool right = false;

  void AccelerateDown() { accelerate = true; }
  void AccelerateUp() { accelerate = false; }
  void BrakeDown() { brake = true; }
  void BrakeUp() { brake = false; }
  void LeftDown() { left = true; }
  void LeftUp() { left = false; }
  void RightDown() { right = true; }
  void RightUp() { right = false; }

  /// Lets go of every button (the controls were hidden under the finger).
  void release();
  /// The device's own tilt steers rather than the steering buttons.
  static bool tilt_steers();

  void update() override;
  void on_disable() override;

 private:
  float steer_ = 0;
};

}  // namespace gameplay
