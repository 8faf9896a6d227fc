// The main menu's requests to the ad hub, in one place.
#pragma once

namespace menu::hub {

/// The main-menu interstitial placement.
void MainMenu_Ads();
/// The rewarded-video request; the caller has stored the reason under "Adsid".
void FreeCash();

}  // namespace menu::hub
