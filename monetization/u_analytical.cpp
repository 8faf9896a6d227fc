// Engine custom events, and the standard start event of each run of the app.
#include "monetization/u_analytical.h"

#include "monetization/ads_loader.h"
#include "platform/analytics.h"
#include "platform/time.h"

namespace monetization {

void UAnalytical::awake() {
  // On the hub's object, a second hub (its scene loaded again) is destroyed at once; its UAnalytical
  // must not report a new start of the app.
  if (AdsLoader* hub = game_object().get_component<AdsLoader>(); hub && AdsLoader::instance != hub) {
    // Kept for on_application_quit, which would otherwise report a quit for a hub that never
    // reported its start.
    spare_ = true;
    return;
  }
  platform::engine_analytics().standard_event(platform::StandardEvent::GameStart);
}

void UAnalytical::late_update() {
  // Unequal means someone else set the field since the last frame, so the clock goes on from that
  // value. Otherwise the double keeps the fraction the float cannot hold: near 4096 s floats lie
  // about 0.0005 s apart, and adding frames to the float itself would round each one.
  if (static_cast<float>(clock_) != TotalGamePlayTime) clock_ = TotalGamePlayTime;
  clock_ += platform::Time::delta_time();  // scaled: a paused game does not count
  TotalGamePlayTime = static_cast<float>(clock_);
}

void UAnalytical::on_application_quit() {
  if (!spare_) GameQuitLogEvent();
}

void UAnalytical::LogEvent(std::string Message) { platform::engine_analytics().custom_event(Message); }

std::string UAnalytical::ConvertToTime(float Seconds) { return AdsLoader::ConvertToTime(Seconds); }

// The service tells events apart by name alone, so the time is part of the name, and any change to
// these texts makes a different event. After 65 s of play this one is "GameQuit_GameplayTime:
// 0:1:5". The time is the field as late_update last left it.
void UAnalytical::GameQuitLogEvent() { LogEvent("GameQuit_GameplayTime: " + time_text()); }
void UAnalytical::OpenGarageEventLog() { LogEvent("GarageOpened_GamePlayTime:" + time_text()); }
void UAnalytical::OpenShopEventLog() { LogEvent("ShopOpened_GameTime:" + time_text()); }
void UAnalytical::MissionOrLevelStartedEventLog(int MissionNumber) {
  LogEvent("MissionStarted_MissionNumber:" + std::to_string(MissionNumber) + "_GameTime" + time_text());
}
// A score of 250 and a success give "MissionComplete_Score:250Mission Status: Successfull". Unlike
// most of its neighbours, this event carries no play time.
void UAnalytical::MissionResultEventLog(int LevelScore, bool IsMissionSuccessful) {
  LogEvent("MissionComplete_Score:" + std::to_string(LevelScore) + "Mission Status:" +
           (IsMissionSuccessful ? " Successfull" : " Failed"));
}
void UAnalytical::ItemPurchaseEventLog(std::string ItemName, int ItemPrice) {
  LogEvent("ItemPurchased_Name:" + ItemName + "_ItemPrice:" + std::to_string(ItemPrice));
}
void UAnalytical::PauseEventLog() { LogEvent("GamePaused_AtGameTime:" + time_text()); }
void UAnalytical::BackToMenuFromPauseEventLog() { LogEvent("BackToMenuFromPause_GameTime:" + time_text()); }
void UAnalytical::BackToMenuFromMissionResultEventLog() {
  LogEvent("BackToMenuFromMission_GameTime:" + time_text());
}
void UAnalytical::NextFromMissionResultEventLog() { LogEvent("NextMissionFromGameOver_GameTime" + time_text()); }

AMB_REGISTER_COMPONENT(UAnalytical) {
  // Being registered, the field can be written from outside this class, which is why late_update
  // compares it with the clock before adding.
  b.field("TotalGamePlayTime", &UAnalytical::TotalGamePlayTime);
  b.op("LogEvent", &UAnalytical::LogEvent);
  // ConvertToTime is static, so a member wrapper stands in for it and the operation is bound
  // through a member pointer like the rest.
  b.op("ConvertToTime", &UAnalytical::convert_to_time_op);
  b.op("GameQuitLogEvent", &UAnalytical::GameQuitLogEvent);
  b.op("OpenGarageEventLog", &UAnalytical::OpenGarageEventLog);
  b.op("OpenShopEventLog", &UAnalytical::OpenShopEventLog);
  b.op("MissionOrLevelStartedEventLog", &UAnalytical::MissionOrLevelStartedEventLog);
  b.op("MissionResultEventLog", &UAnalytical::MissionResultEventLog);
  b.op("ItemPurchaseEventLog", &UAnalytical::ItemPurchaseEventLog);
  b.op("PauseEventLog", &UAnalytical::PauseEventLog);
  b.op("BackToMenuFromPauseEventLog", &UAnalytical::BackToMenuFromPauseEventLog);
  b.op("BackToMenuFromMissionResultEventLog", &UAnalytical::BackToMenuFromMissionResultEventLog);
  b.op("NextFromMissionResultEventLog", &UAnalytical::NextFromMissionResultEventLog);
}

}  // namespace monetization
