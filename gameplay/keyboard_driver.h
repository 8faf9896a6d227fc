// The keyboard at the wheel: arrows or WASD drive and steer, Space pulls the handbrake.
#pragma once

#include "platform/reflect.h"

namespace gameplay {

/// Writes the keys to the driver input each frame as the keyboard; the steering follows the car
/// controller's mode: at once with buttons, turned in gradually with the wheel or tilt. While the gamepad
/// was used last it reports nothing (the pad's buttons stand for the keys then).
class KeyboardDriver : public platform::Component {
  AMB_COMPONENT(KeyboardDriver)
 public:
  /// How fast the wheel turns in the wheel and tilt modes, full lock per second.
  float SteerRate = 3.0f;

  void update() override;

 private:
  float steer_ = 0;
};

}  // namespace gameplay
