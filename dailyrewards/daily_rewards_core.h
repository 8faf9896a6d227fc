// The calendar's base: one calendar per scene, and the current time from the device or a world-clock service.
#pragma once

#include <memory>
#include <string>

#include "dailyrewards/reward.h"
#include "platform/reflect.h"
#include "platform/world_clock.h"

namespace dailyrewards {

/// Establishes `now` on the first frame (device clock or world clock), then raises onInitialize.
class DailyRewardsCore : public platform::Component {
 public:
  /// A real public service answering {"datetime": "..."}.
  static constexpr const char* kDefaultWorldClockUrl = "https://worldtimeapi.org/api/ip";
  /// The remote setting that points the calendar at another service.
  static constexpr const char* kWorldClockUrlSetting = "WorldClockUrl";
  static constexpr float kAttemptTimeoutSeconds = 5.0f;
  static constexpr float kRetryPauseSeconds = 1.0f;

  int instanceId = 0;
  bool isSingleton = true;
  std::string worldClockUrl = kDefaultWorldClockUrl;
  std::string worldClockFMT = "yyyy-MM-dd'T'HH:mmzzz";
  bool useWorldClockApi = true;
  WorldClock worldClock;
  std::string errorMessage;
  bool isErrorConnect = false;
  platform::DateTime now;
  int maxRetries = 3;
  /// Raised once the time is known (false, "") or could not be had (true, why).
  Event<bool, std::string> onInitialize;
  bool isInitialized = false;

  void awake() override;
  void start() override;
  void on_destroy() override;

  /// The current time again: the device's, or the world clock's run on since its answer.
  void RefreshNow();
  /// Calendars alive (the singleton rule counts them).
  static int calendars;

 protected:
  /// Runs once `now` is valid, before onInitialize is raised.
  virtual void on_time_known() {}

 private:
  platform::Routine InitializeDate();
  std::shared_ptr<platform::WorldClockRequest> world_clock_;
  bool counted_ = false;
};

}  // namespace dailyrewards
