// Stand-ins for the ad hub and the loading screen: they log the request (and load the scene) and nothing more.
#include "gameplay/hub_calls.h"

#include <string>

#include "platform/log.h"
#include "platform/scene.h"

namespace gameplay::hub {

namespace {
void requested(std::string_view what) { platform::log("requested " + std::string(what)); }
}  // namespace

void ShowBanner_Top() { requested("ShowBanner_Top"); }
void HideBanner() { requested("HideBanner"); }
void DestroyBanners() { requested("DestroyBanners"); }
void PauseMenuAds() { requested("PauseMenuAds"); }
void GameOver_RestartAds() { requested("GameOver_RestartAds"); }
void GameOver_HomeAds() { requested("GameOver_HomeAds"); }
void GameOver_NextAds() { requested("GameOver_NextAds"); }
void FreeCash() { requested("FreeCash"); }

void LoadLevel(std::string_view load_scene_name, std::string_view unload_scene_name) {
  (void)unload_scene_name;  // where a cancel returns; the loading screen keeps it
  requested("LoadLevel " + std::string(load_scene_name));
  platform::load_scene(load_scene_name);
}

}  // namespace gameplay::hub
