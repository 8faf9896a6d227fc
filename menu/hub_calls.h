// The main menu's interstitial request to the ad hub.
#pragma once

namespace menu::hub {

/// The main-menu interstitial placement.
void MainMenu_Ads();

}  // namespace menu::hub
