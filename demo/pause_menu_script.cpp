// PauseMenuScript: the pause screen of the ad demonstration.
#include "demo/pause_menu_script.h"

#include "demo/demo_ads.h"

namespace demo {

namespace {
constexpr auto kCaller = "PauseMenuScript";
}

void PauseMenuScript::PauseMenuPlay() {
  demo::request(&monetization::AdsLoader::PauseMenuAds, "PauseMenuAds", kCaller);
}

void PauseMenuScript::PauseMenu_HomePlay() {
  demo::request(&monetization::AdsLoader::Pause_HomeAds, "Pause_HomeAds", kCaller);
  demo::load_in_background("Main Menu");
}

void PauseMenuScript::PauseMenu_RestartPlay() {
  demo::request(&monetization::AdsLoader::Pause_RestartAds, "Pause_RestartAds", kCaller);
  demo::load_in_background("Pause");
}

void PauseMenuScript::Next_Scene() {
  // The demonstration has no placement of its own for "next"; it shares the restart one.
  demo::request(&monetization::AdsLoader::Pause_RestartAds, "Pause_RestartAds", kCaller);
  demo::load_in_background("Game Over");
}

AMB_REGISTER_COMPONENT(PauseMenuScript) {
  b.op("PauseMenuPlay", &PauseMenuScript::PauseMenuPlay);
  b.op("PauseMenu_HomePlay", &PauseMenuScript::PauseMenu_HomePlay);
  b.op("PauseMenu_RestartPlay", &PauseMenuScript::PauseMenu_RestartPlay);
  b.op("Next_Scene", &PauseMenuScript::Next_Scene);
}

}  // namespace demo
