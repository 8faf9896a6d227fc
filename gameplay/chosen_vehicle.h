// The ambulance the player chose: LevelHandler.Vehicles["WeaponNo"].
#pragma once

#include "platform/object.h"

namespace gameplay {

/// The chosen ambulance's transform, or nullptr when the set-up or the vehicle is missing.
platform::Transform* chosen_vehicle();

}  // namespace gameplay
