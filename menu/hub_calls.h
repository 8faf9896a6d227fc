// The main menu's requests to the ad hub, in one place: the hub's object is set in the scene and may be empty.
#pragma once

#include "platform/object.h"

namespace menu::hub {

/// The main-menu interstitial placement. Without a hub it logs "requested MainMenu_Ads".
void MainMenu_Ads(platform::GameObject* hub);
/// The rewarded-video request; the caller has stored the reason under "Adsid". Without a hub it logs
/// "requested FreeCash".
void FreeCash(platform::GameObject* hub);

}  // namespace menu::hub
