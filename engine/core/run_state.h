// What the widgets, the audio listener and the car controller share during one run of the game.
#pragma once

#include "platform/car_controller.h"
#include "platform/vehicle.h"

namespace platform {
class GameObject;
}  // namespace platform

namespace engine {

/// Owned by the engine and reset when the game stops, so nothing of an earlier run (or an
/// unloaded scene) is left behind in it.
struct RunState {
  /// The control selected last; cleared when its object is destroyed or its scene unloads.
  platform::GameObject* selected = nullptr;
  /// The listener's master volume, 0 to 1.
  float listener_volume = 1.0f;
  /// True while every audio source is held.
  bool audio_paused = false;
  /// The car controller's settings every vehicle of the run steers by.
  platform::CarControllerSettings car_controller;
  /// The driver's controls, written by every input device and the autopilot.
  platform::DriverInput driver;
};

}  // namespace engine
