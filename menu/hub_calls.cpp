// The main menu's requests to the ad hub, through its instance slot; each shows in the log.
#include "menu/hub_calls.h"

#include "monetization/ads_loader.h"
#include "platform/log.h"

namespace menu::hub {

using monetization::AdsLoader;

void MainMenu_Ads() {
  platform::log("requested MainMenu_Ads");
  if (AdsLoader::instance) AdsLoader::instance->MainMenu_Ads();
}

}  // namespace menu::hub
