// The development and demonstration screens' calls: ad placements through the hub's slot, scene loads.
#pragma once

#include <string_view>

#include "monetization/ads_loader.h"

namespace demo {

using Placement = void (monetization::AdsLoader::*)();

/// Asks the live hub for a placement; without one, logs "<caller>: no ad hub, <name> not requested".
void request(Placement placement, std::string_view name, std::string_view caller);

/// Loads a scene in the background; it takes over as soon as it is ready.
void load_in_background(std::string_view scene);

}  // namespace demo
