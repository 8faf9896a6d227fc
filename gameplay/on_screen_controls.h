// The mission display's on-screen driving controls give way to the keyboard and the gamepad.
#pragma once

#include "platform/reflect.h"

namespace gameplay {

class TouchDriver;

/// On the group of on-screen controls: while the keyboard or a gamepad was used last they are put
/// away, and a touch or a click brings them back. The steering buttons also stay away in tilt mode
/// when the touch device itself tilts. The group's opacity stays the mission's (cut-scenes hide it);
/// this only takes the buttons off it.
class OnScreenControls : public platform::Component {
  AMB_COMPONENT(OnScreenControls)
 public:
  TouchDriver* Touch = nullptr;
  platform::GameObject* Left = nullptr;
  platform::GameObject* Right = nullptr;
  platform::GameObject* Accelerate = nullptr;
  platform::GameObject* Brake = nullptr;
  /// Shown now (read by tests and the trace).
  bool pedals_shown = true;
  bool steering_shown = true;

  void update() override;
};

}  // namespace gameplay
