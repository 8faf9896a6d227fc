// The hub's analytics operations.
#include "core/settings_keys.h"
#include "monetization/ads_loader.h"
#include "monetization/network_a.h"
#include "monetization/network_b.h"
#include "monetization/u_analytical.h"
#include "platform/analytics.h"
#include "platform/remote_settings.h"

namespace monetization {

// Builds the hub's analytics events and, except at game quit, sends each one twice: as an engine
// event with the details in its name, and as an app event with a fixed name, a number and one key
// with its text. Times come from TotalGamePlayTime through ConvertToTime, which cuts fractions
// off: 3725.9 seconds gives "1:2:5".
std::string AdsLoader::ConvertToTime(float Seconds) {
  const int h = static_cast<int>(Seconds / 3600.0f);
  const float r = Seconds - static_cast<float>(h) * 3600.0f;
  const int m = static_cast<int>(r / 60.0f);
  const int s = static_cast<int>(r - static_cast<float>(m) * 60.0f);
  return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s);
}

// With no Analyticals set the event is dropped silently, while the app event still goes out. The
// time or score is part of the name, so different values make different event names.
void AdsLoader::engine_event(const std::string& name) {
  if (Analyticals) Analyticals->LogEvent(name);
}

// Tests neither the platform nor DebugPackage, so app events are sent on every build.
void AdsLoader::app_event(const char* name, float value, const char* key, const char* text) {
  platform::app_events().log_event(name, value, {{key, text}});
}

void AdsLoader::GameQuitLogEvent() { engine_event("GameQuit_GameplayTime: " + ConvertToTime(TotalGamePlayTime)); }

void AdsLoader::OpenGarageEventLog() {
  engine_event("GarageOpened" + ConvertToTime(TotalGamePlayTime));
  app_event("fb_mobile_content_view", TotalGamePlayTime, "fb_description", "Garage Opened");
}

// Garage, shop and pause share one app event name; the description text tells them apart.
void AdsLoader::OpenShopEventLog() {
  engine_event("ShopOpened:" + ConvertToTime(TotalGamePlayTime));
  app_event("fb_mobile_content_view", TotalGamePlayTime, "fb_description", "Shop Opened");
}

void AdsLoader::MissionOrLevelStartedEventLog(int) {
  engine_event("MissionStarted" + ConvertToTime(TotalGamePlayTime));
  app_event("fb_mobile_content_view", TotalGamePlayTime, "fb_level", "Mission or Level Started");
}

// The score is cast to float for the app event, which is exact for whole numbers up to 16777216;
// the engine name carries it as an integer.
void AdsLoader::MissionResultEventLog(int LevelScore, bool IsMissionSuccessful) {
  engine_event("MissionComplete_Score:" + std::to_string(LevelScore) + "Mission Status:" +
               (IsMissionSuccessful ? " Successfull" : " Failed"));
  app_event("fb_mobile_level_achieved", static_cast<float>(LevelScore), "fb_description", "Mission or Level Complete");
}

// A "Wheel" at 500 gives the engine name "ItemPurchased_Name:Wheel_ItemPrice:500".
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

// Sending an event does not reset the clock, so the time is the hub's running total, not the
// length of the last mission.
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
