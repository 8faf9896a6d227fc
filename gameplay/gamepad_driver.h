// The game controller at the wheel: the left stick steers, the triggers drive and brake, X pulls the
// handbrake; in tilt mode a controller with an accelerometer steers by being tilted.
#pragma once

#include "platform/input.h"
#include "platform/reflect.h"

namespace gameplay {

/// How far a tilt turns the wheel (-1..1): the sideways pull of gravity times the sensitivity, with a
/// small level zone so that a device lying still does not steer. Sensitivity 0 does not steer at all.
float tilt_steer(const platform::Tilt& tilt, float sensitivity);

/// Writes the controller to the driver input each frame as the gamepad. The stick is a wheel already,
/// so it steers as it stands in every mode but tilt, where the controller's own tilt steers (while a
/// trigger or the handbrake is held) once it has an accelerometer.
class GamepadDriver : public platform::Component {
  AMB_COMPONENT(GamepadDriver)
 public:
  void update() override;
};

}  // namespace gameplay
