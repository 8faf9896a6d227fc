// The calendar's start-up: the singleton rule, then the current time from the device or the world clock.
#include "dailyrewards/daily_rewards_core.h"

#include "platform/device.h"
#include "platform/log.h"
#include "platform/remote_settings.h"

namespace dailyrewards {

// Counts live calendars and gives each one its current time before any prize is worked out. The
// start routine either sets isInitialized and calls on_time_known, or records an error, and then
// raises onInitialize in both cases. DailyRewards builds on this: its CheckRewards offers nothing
// while isInitialized is false, and its resume handler calls RefreshNow.
int DailyRewardsCore::calendars = 0;

void DailyRewardsCore::awake() {
  // Calendars that aren't singletons count too, so a singleton waking after any live calendar is
  // destroyed, whatever its instanceId.
  if (isSingleton && calendars > 0) {
    platform::destroy(&game_object());
    return;
  }
  ++calendars;
  counted_ = true;
}

void DailyRewardsCore::on_destroy() {
  // A rejected duplicate never set counted_, so with one live calendar the count stays 1 when the
  // duplicate goes.
  if (counted_) --calendars;
  counted_ = false;
}

void DailyRewardsCore::start() { start_routine(InitializeDate()); }

void DailyRewardsCore::RefreshNow() {
  if (!useWorldClockApi) {
    now = platform::device_now();
  } else if (world_clock_ && world_clock_->succeeded()) {
    // Until a query has succeeded, now keeps its previous value.
    now = world_clock_->now();
  }
}

platform::Routine DailyRewardsCore::InitializeDate() {
  if (!useWorldClockApi) {
    now = platform::device_now();
    isInitialized = true;
  } else if (!platform::device().internet_reachable()) {
    // Offline the attempts could only wait out their time-outs: fail at once, as they would.
    isErrorConnect = true;
    errorMessage = "No internet connection";
    platform::log("ID " + std::to_string(instanceId) + " World clock failed: " + errorMessage +
                  "; no prize can be claimed until the next start");
  } else {
    platform::WorldClockQuery query;
    query.url = platform::RemoteSettings::get_string(kWorldClockUrlSetting, worldClockUrl);
    query.format = worldClockFMT;
    query.max_retries = maxRetries;
    query.attempt_timeout_s = kAttemptTimeoutSeconds;
    query.retry_pause_s = kRetryPauseSeconds;
    world_clock_ = platform::fetch_world_clock(query);
    co_await platform::wait_for(world_clock_);
    if (world_clock_->succeeded()) {
      worldClock.datetime = world_clock_->answer();
      now = world_clock_->now();
      isInitialized = true;
    } else {
      isErrorConnect = true;
      errorMessage = world_clock_->error();
      platform::log("ID " + std::to_string(instanceId) + " World clock failed: " + errorMessage +
                    "; no prize can be claimed until the next start");
    }
  }
  if (!isErrorConnect) {
    // Runs before the event, so listeners find debugTime and availableReward already computed.
    on_time_known();
    onInitialize.invoke(false, "");
  } else {
    onInitialize.invoke(true, errorMessage);
  }
}

}  // namespace dailyrewards
