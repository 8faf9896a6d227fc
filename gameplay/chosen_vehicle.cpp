// The ambulance the player chose, as the route and the minimap follow it.
#include "gameplay/chosen_vehicle.h"

#include "core/settings_keys.h"
#include "gameplay/level_handler.h"

namespace gameplay {

platform::Transform* chosen_vehicle() {
  LevelHandler* handler = LevelHandler::instance;
  if (!handler) return nullptr;
  const int weapon = keys::kWeaponNo.get();
  if (weapon < 0 || static_cast<std::size_t>(weapon) >= handler->Vehicles.size()) return nullptr;
  platform::GameObject* vehicle = handler->Vehicles[static_cast<std::size_t>(weapon)];
  return vehicle ? &vehicle->transform() : nullptr;
}

}  // namespace gameplay
