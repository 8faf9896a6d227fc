// Marks a traffic participant as a car or a pedestrian, and which ragdoll replaces a pedestrian.
#pragma once

#include "platform/reflect.h"

namespace gameplay {

/// On every object tagged "TrafficCar": the ambulance reads it when it runs into one.
class TrafficeOrHumanCheck : public platform::Component {
  AMB_COMPONENT(TrafficeOrHumanCheck)
 public:
  bool HumanCarCheck = false;  // true for a car, false for a pedestrian
  int index = 0;               // the ragdoll template of a pedestrian
};

}  // namespace gameplay
