// The car physics package's shared settings: every vehicle of the run steers by them until the game stops.
#pragma once

namespace platform {

enum class SteeringMode { Wheel, Tilt, Buttons };

struct CarControllerSettings {
  SteeringMode steering_mode = SteeringMode::Buttons;
  /// How strongly tilting the device steers, in tilt mode.
  float tilt_sensitivity = 0.0f;
};

/// The one set of shared settings of this run (back to the defaults when the game stops).
CarControllerSettings& car_controller_settings();

}  // namespace platform
