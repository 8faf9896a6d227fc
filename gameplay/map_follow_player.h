// The minimap camera rig: follows the ambulance across the ground at its own height.
#pragma once

#include "platform/reflect.h"

namespace gameplay {

/// Every physics step moves its object to the ambulance's x and z, keeping its own height.
class MapFollowPlayer : public platform::Component {
  AMB_COMPONENT(MapFollowPlayer)
 public:
  platform::Transform* FollowObj = nullptr;

  void start() override;
  void fixed_update() override;
};

}  // namespace gameplay
