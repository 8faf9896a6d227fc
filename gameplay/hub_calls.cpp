// The gameplay scene's calls into the ad hub and the loading screen, through their instance slots.
#include "gameplay/hub_calls.h"

#include <string>

#include "core/loading_manager.h"
#include "monetization/ads_loader.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace gameplay::hub {

namespace {

using monetization::AdsLoader;

// Every request shows in the log; a scene started on its own in a test may have no hub to take it.
void ask(void (AdsLoader::*op)(), std::string_view name) {
  platform::log("requested " + std::string(name));
  if (AdsLoader::instance) (AdsLoader::instance->*op)();
}

}  // namespace

void ShowBanner_Top() { ask(&AdsLoader::ShowBanner_Top, "ShowBanner_Top"); }
void HideBanner() { ask(&AdsLoader::HideBanner, "HideBanner"); }
void DestroyBanners() { ask(&AdsLoader::DestroyBanners, "DestroyBanners"); }
void PauseMenuAds() { ask(&AdsLoader::PauseMenuAds, "PauseMenuAds"); }
void GameOver_RestartAds() { ask(&AdsLoader::GameOver_RestartAds, "GameOver_RestartAds"); }
void GameOver_HomeAds() { ask(&AdsLoader::GameOver_HomeAds, "GameOver_HomeAds"); }
void GameOver_NextAds() { ask(&AdsLoader::GameOver_NextAds, "GameOver_NextAds"); }

void LoadLevel(std::string_view load_scene_name, std::string_view unload_scene_name) {
  platform::log("requested LoadLevel " + std::string(load_scene_name));
  if (core::LoadingManager::instance) {
    core::LoadingManager::instance->LoadLevel(std::string(load_scene_name), std::string(unload_scene_name));
    return;
  }
  // No loading screen in this scene: go at once.
  platform::load_scene(load_scene_name);
}

}  // namespace gameplay::hub
