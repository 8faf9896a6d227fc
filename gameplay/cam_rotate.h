// The showcase camera: orbits the vehicle slowly by itself and faster under a one-finger drag.
#pragma once

#include "platform/reflect.h"

namespace gameplay {

/// Each frame turns the camera about the world up axis through `vehicleRoot` by `x` degrees; `x` eases
/// toward the drag speed (a clamped horizontal finger movement) or the idle speed, and the main
/// camera zooms in to 50 degrees while dragged and back to 60 after.
class CamRotate : public platform::Component {
  AMB_COMPONENT(CamRotate)
 public:
  float cameraRotateSpeed = 5;
  platform::Transform* vehicleRoot = nullptr;
  float x = 0;

  void update() override;
};

}  // namespace gameplay
