// MainMenuScripts: play asks the main-menu ad and opens the demonstration pause screen.
#include "demo/main_menu_scripts.h"

#include "demo/demo_ads.h"

namespace demo {

void MainMenuScripts::MainMenuPlay() {
  demo::request(&monetization::AdsLoader::MainMenu_Ads, "MainMenu_Ads", "MainMenuScripts");
  demo::load_in_background("Pause");
}

AMB_REGISTER_COMPONENT(MainMenuScripts) { b.op("MainMenuPlay", &MainMenuScripts::MainMenuPlay); }

}  // namespace demo
