// The hub's banner and analytics operations.
#include "core/settings_keys.h"
#include "monetization/ads_loader.h"
#include "monetization/network_a.h"
#include "monetization/network_b.h"
#include "monetization/u_analytical.h"
#include "platform/analytics.h"
#include "platform/remote_settings.h"

namespace monetization {

bool AdsLoader::banner_allowed() const {
  return on_phone() && platform::RemoteSettings::get_int("AdsAmount", 0) != 0 && NetworkA::instance;
}

void AdsLoader::show_banner(int position) {
  if (!banner_allowed()) return;
  switch (position) {
    case 0: NetworkA::instance->ShowBanner_Top(); break;
    case 1: NetworkA::instance->ShowBanner_Bottom(); break;
    case 2: NetworkA::instance->ShowBanner_TopLeft(); break;
    case 3: NetworkA::instance->ShowBanner_TopRight(); break;
    case 4: NetworkA::instance->ShowBanner_BottomLeft(); break;
    case 5: NetworkA::instance->ShowBanner_BottomRight(); break;
    default: NetworkA::instance->ShowBanner_Center(); break;
  }
}

void AdsLoader::ShowBanner_Top() { show_banner(0); }
void AdsLoader::ShowBanner_Bottom() { show_banner(1); }
void AdsLoader::ShowBanner_TopLeft() { show_banner(2); }
void AdsLoader::ShowBanner_TopRight() { show_banner(3); }
void AdsLoader::ShowBanner_BottomLeft() { show_banner(4); }
void AdsLoader::ShowBanner_BottomRight() { show_banner(5); }
void AdsLoader::ShowBanner_Center() { show_banner(6); }

void AdsLoader::HideBanner() {
  if (banner_allowed()) NetworkA::instance->HideBanner();
}

void AdsLoader::DestroyBanners() {
  if (NetworkA::instance) NetworkA::instance->DestroyBanner();
}

void AdsLoader::ShowNetworkBBannerAd() {
  if (!on_phone()) return;
  if (!NetworkB::instance) {
    Log("NetworkB banner: no NetworkB adapter");
    return;
  }
  NetworkB::instance->ShowBanner();
}

std::string AdsLoader::ConvertToTime(float Seconds) {
  const int h = static_cast<int>(Seconds / 3600.0f);
  const float r = Seconds - static_cast<float>(h) * 3600.0f;
  const int m = static_cast<int>(r / 60.0f);
  const int s = static_cast<int>(r - static_cast<float>(m) * 60.0f);
  return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s);
}

void AdsLoader::engine_event(const std::string& name) {
  if (Analyticals) Analyticals->LogEvent(name);
}

void AdsLoader::app_event(const char* name, float value, const char* key, const char* text) {
  platform::app_events().log_event(name, value, {{key, text}});
}

void AdsLoader::GameQuitLogEvent() { engine_event("GameQuit_GameplayTime: " + ConvertToTime(TotalGamePlayTime)); }

void AdsLoader::OpenGarageEventLog() {
  engine_event("GarageOpened" + ConvertToTime(TotalGamePlayTime));
  app_event("fb_mobile_content_view", TotalGamePlayTime, "fb_description", "Garage Opened");
}

void AdsLoader::OpenShopEventLog() {
  engine_event("ShopOpened:" + ConvertToTime(TotalGamePlayTime));
  app_event("fb_mobile_content_view", TotalGamePlayTime, "fb_description", "Shop Opened");
}

void AdsLoader::MissionOrLevelStartedEventLog(int) {
  engine_event("MissionStarted" + ConvertToTime(TotalGamePlayTime));
  app_event("fb_mobile_content_view", TotalGamePlayTime, "fb_level", "Mission or Level Started");
}

void AdsLoader::MissionResultEventLog(int LevelScore, bool IsMissionSuccessful) {
  engine_event("MissionComplete_Score:" + std::to_string(LevelScore) + "Mission Status:" +
               (IsMissionSuccessful ? " Successfull" : " Failed"));
  app_event("fb_mobile_level_achieved", static_cast<float>(LevelScore), "fb_description", "Mission or Level Complete");
}

void AdsLoader::ItemPurchaseEventLog(std::string ItemName, int ItemPrice) {
  engine_event("ItemPurchased_Name:" + ItemName + "_ItemPrice:" + std::to_string(ItemPrice));
  app_event("fb_mobile_purchase", static_cast<float>(ItemPrice), "fb_description", "Item or feature Purchased");
}

void AdsLoader::PauseEventLog() {
  engine_event("GamePaused_AtGameTime:" + ConvertToTime(TotalGamePlayTime));
  app_event("fb_mobile_content_view", TotalGamePlayTime, "fb_description", "Game Paused");
}

void AdsLoader::BackToMenuFromPauseEventLog() {
  engine_event("BackToMenuFromPause_GameTime:" + ConvertToTime(TotalGamePlayTime));
  app_event("fb_mobile_content_view", TotalGamePlayTime, "fb_description", "Left game play from pause");
}

void AdsLoader::BackToMenuFromMissionResultEventLog() {
  engine_event("BackToMenuFromMission_GameTime:" + ConvertToTime(TotalGamePlayTime));
  app_event("fb_mobile_content_view", TotalGamePlayTime, "fb_description",
            "back to menu from mission or level complete screen");
}

void AdsLoader::NextFromMissionResultEventLog() {
  engine_event("NextMissionFromGameOver_GameTime" + ConvertToTime(TotalGamePlayTime));
  app_event("fb_mobile_content_view", TotalGamePlayTime, "fb_description",
            "back to menu from mission or level complete screen");
}

}  // namespace monetization
