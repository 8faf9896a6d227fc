// Puts a flipped ambulance back on its wheels at the last checkpoint.
#pragma once

#include "platform/reflect.h"

namespace gameplay {

/// On each ambulance: after `UpsideDownTime` seconds on its roof (or on demand) the ambulance goes back to
/// the last checkpoint it passed, or to its start, standing still.
class VehicleReset : public platform::Component {
  AMB_COMPONENT(VehicleReset)
 public:
  float UpsideDownTime = 3.0f;
  /// Seconds it has been upside down so far.
  float upsideDown = 0.0f;

  void fixed_update() override;
  void ResetToCheckpoint();
};

}  // namespace gameplay
