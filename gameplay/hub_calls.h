// The gameplay scene's calls into the ad hub and the loading screen, in one place.
#pragma once

#include <string_view>

namespace gameplay::hub {

// Ad hub requests; each logs "requested <Name>" so the trace shows it, then goes to the hub.
void ShowBanner_Top();
void HideBanner();
void DestroyBanners();
void PauseMenuAds();
void GameOver_RestartAds();
void GameOver_HomeAds();
void GameOver_NextAds();

/// Leaves for another scene through the loading screen (at once when the scene has none).
void LoadLevel(std::string_view load_scene_name, std::string_view unload_scene_name);

}  // namespace gameplay::hub
