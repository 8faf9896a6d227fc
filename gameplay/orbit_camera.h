// A background camera orbiting a fixed point at constant speed; held still while E is down.
#pragma once

#include "platform/reflect.h"

namespace gameplay {

/// After all per-frame updates turns the camera about the world down axis through `cameraJig` by
/// `rotateSpeed` degrees per second; with E held it first turns the other way by as much.
class OrbitCamera : public platform::Component {
  AMB_COMPONENT(OrbitCamera)
 public:
  platform::Transform* cameraJig = nullptr;
  float rotateSpeed = 0;

  void late_update() override;
};

}  // namespace gameplay
