// The minimap's ambulance marker: follows the ambulance's ground position and heading.
#pragma once

#include "platform/reflect.h"

namespace gameplay {

/// Every physics step moves its object to the ambulance's x and z at its own height and copies the
/// ambulance's rotation, so the marker turns with it.
class NavPng : public platform::Component {
  AMB_COMPONENT(NavPng)
 public:
  platform::Transform* FollowObj = nullptr;

  void start() override;
  void fixed_update() override;
};

}  // namespace gameplay
