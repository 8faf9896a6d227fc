// The showcase's orbit camera: circles its target under the mouse, zooms with the wheel, and is
// pulled in front of anything between the target and itself.
#pragma once

#include "platform/reflect.h"

namespace menu {

/// After the frame's updates, turns by the mouse axes, clamps the pitch, zooms by the wheel and
/// places itself `distance` behind the target along its rotation.
class MouseOrbitImproved : public platform::Component {
  AMB_COMPONENT(MouseOrbitImproved)
 public:
  platform::Transform* target = nullptr;
  float distance = 5.0f;
  float xSpeed = 120.0f;
  float ySpeed = 120.0f;
  float yMinLimit = -20.0f;
  float yMaxLimit = 80.0f;
  float distanceMin = 0.5f;
  float distanceMax = 15.0f;
  /// Current yaw and pitch in degrees.
  float x = 0;
  float y = 0;

  void start() override;
  void late_update() override;

  /// The angle brought into -360..360 by one turn, then clamped to lo..hi.
  static float clamp_angle(float angle, float lo, float hi);
};

}  // namespace menu
