// The hub's link to the engine's analytics service: custom events by name, and the run's start and end.
#pragma once

#include <string>

#include "platform/reflect.h"

namespace monetization {

/// Sends engine custom events, and keeps a play-time clock of its own for the events it builds itself.
class UAnalytical : public platform::Component {
  AMB_COMPONENT(UAnalytical)
 public:
  float TotalGamePlayTime = 0.0f;

  void awake() override;
  void late_update() override;
  void on_application_quit() override;

  /// One custom event named Message.
  void LogEvent(std::string Message);
  /// "h:m:s" without leading zeros.
  static std::string ConvertToTime(float Seconds);
  std::string convert_to_time_op(float Seconds) { return ConvertToTime(Seconds); }

  // Events from this component's own clock (engine service only).
  void GameQuitLogEvent();
  void OpenGarageEventLog();
  void OpenShopEventLog();
  void MissionOrLevelStartedEventLog(int MissionNumber);
  void MissionResultEventLog(int LevelScore, bool IsMissionSuccessful);
  void ItemPurchaseEventLog(std::string ItemName, int ItemPrice);
  void PauseEventLog();
  void BackToMenuFromPauseEventLog();
  void BackToMenuFromMissionResultEventLog();
  void NextFromMissionResultEventLog();

 private:
  std::string time_text() const { return ConvertToTime(TotalGamePlayTime); }
  // A copy on a second hub that is on its way out: it reports nothing.
  bool spare_ = false;
  // Frames add up in double precision; the float field shows the sum (a scene may set it).
  double clock_ = 0;
};

}  // namespace monetization
