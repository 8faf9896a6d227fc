// The calendar's rules: which day can be claimed, claiming it, the time left, and forgetting it all.
#include "dailyrewards/daily_rewards.h"

#include <algorithm>
#include <cstdlib>

#include "core/settings_keys.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/time.h"

namespace dailyrewards {

using platform::SettingsStore;
using platform::TimeSpan;

namespace {
constexpr auto kDay = std::chrono::hours(24);

long long whole_hours(TimeSpan span) { return std::chrono::duration_cast<std::chrono::hours>(span).count(); }
}  // namespace

std::string DailyRewards::key(std::string_view base) const { return keys::calendar_key(base, instanceId); }

void DailyRewards::on_time_known() {
  debugTime = std::chrono::hours(SettingsStore::get_int(key(keys::kDebugTime), 0));
  CheckRewards();
}

void DailyRewards::CheckRewards() {
  const std::string id = std::to_string(instanceId);
  const std::string text = SettingsStore::get_string(key(keys::kLastRewardTime));
  lastReward = SettingsStore::get_int(key(keys::kLastReward), 0);
  // Without a valid time (the world clock failed, or it is still on its way) nothing is due.
  if (!isInitialized) {
    availableReward = 0;
    return;
  }
  if (text.empty()) {
    availableReward = 1;
    return;
  }
  auto parsed = platform::parse_date_time(text, "O");
  if (!parsed) {
    // A damaged time must not cost the player the cycle: count it as long past, so the next day of the
    // cycle is due, and the next claim writes a good time again.
    if (!unreadable_time_logged_) {
      std::string shown = text.substr(0, 64);
      std::replace_if(
          shown.begin(), shown.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
      platform::log("ID " + id + " LastRewardTime \"" + shown + "\" is not a date-time; the next prize is due");
      unreadable_time_logged_ = true;
    }
    lastRewardTime = platform::DateTime::min_value();
  } else {
    lastRewardTime = *parsed;
    platform::log("ID " + id + " Last claim was " + std::to_string(whole_hours((now + debugTime) - lastRewardTime)) +
                  " hours ago.");
  }
  const TimeSpan elapsed = (now + debugTime) - lastRewardTime;
  const long long days = std::llabs(whole_hours(elapsed)) / 24;
  if (days == 0) {
    availableReward = 0;
    return;
  }
  // A stored day beyond the prizes (fewer prizes than when it was written, or a damaged key) ends the
  // cycle as the last day does, instead of leaving the calendar stuck past its end.
  if (lastReward >= static_cast<int>(rewards.size()) || lastReward < 0) {
    availableReward = 1;
    lastReward = 0;
    return;
  }
  availableReward = lastReward + 1;
  platform::log("ID " + id + " Player can claim prize " + std::to_string(availableReward));
}

void DailyRewards::ClaimPrize() {
  if (availableReward < 1) {
    platform::log("Error! The player is trying to claim the same reward twice.");
  } else {
    // The prize, the unlocks and the claimed day land together, or not at all if the game dies.
    platform::SettingsStore::Transaction claim;
    const int day = availableReward;
    onClaimPrize.invoke(day);
    const int prize = GetReward(day).reward;
    keys::kCoins.set(keys::coins_plus(keys::kCoins.get(), prize));
    platform::log("ID " + std::to_string(instanceId) + " Reward [" + std::to_string(prize) + "] Claimed!");
    SettingsStore::set_int(key(keys::kLastReward), day);
    // Kept to the second: a claim at 10:00 is due again at 10:00 the next day, whatever frame it fell in.
    const platform::DateTime claimed = now + debugTime;
    const platform::DateTime stored{std::chrono::floor<std::chrono::seconds>(claimed.local), claimed.offset_minutes};
    SettingsStore::set_string(key(keys::kLastRewardTime), platform::format_round_trip(stored));
    SettingsStore::set_int(key(keys::kDebugTime), static_cast<int>(whole_hours(debugTime)));
  }
  CheckRewards();
}

Reward DailyRewards::GetReward(int day) const {
  if (day < 1 || static_cast<std::size_t>(day) > rewards.size()) return {};
  return rewards[static_cast<std::size_t>(day - 1)];
}

TimeSpan DailyRewards::GetTimeDifference() const {
  const TimeSpan left = TimeSpan(kDay) - ((now + debugTime) - lastRewardTime);
  return left;
}

void DailyRewards::Reset() {
  SettingsStore::Transaction forget;
  SettingsStore::delete_key(key(keys::kLastReward));
  SettingsStore::delete_key(key(keys::kLastRewardTime));
  SettingsStore::delete_key(key(keys::kDebugTime));
  keys::kDayCounter.set(0);
}

void DailyRewards::TickTime() {
  now = now + TimeSpan(static_cast<std::int64_t>(std::llround(platform::Time::unscaled_delta_time() * 1e7)));
}

void DailyRewards::on_application_pause(bool paused) {
  // Without a valid time (a failed world clock) nothing may become claimable in this run.
  if (!isInitialized) return;
  if (!paused) RefreshNow();
  CheckRewards();
}

AMB_REGISTER_COMPONENT(DailyRewards) {
  b.static_field(&DailyRewardsCore::calendars);
  b.field("instanceId", &DailyRewards::instanceId);
  b.field("isSingleton", &DailyRewards::isSingleton);
  b.field("worldClockUrl", &DailyRewards::worldClockUrl);
  b.field("worldClockFMT", &DailyRewards::worldClockFMT);
  b.field("useWorldClockApi", &DailyRewards::useWorldClockApi);
  b.field("worldClock", &DailyRewards::worldClock);
  b.field("errorMessage", &DailyRewards::errorMessage);
  b.field("isErrorConnect", &DailyRewards::isErrorConnect);
  b.field("now", &DailyRewards::now);
  b.field("maxRetries", &DailyRewards::maxRetries);
  b.field("isInitialized", &DailyRewards::isInitialized);
  b.field("rewards", &DailyRewards::rewards);
  b.field("lastRewardTime", &DailyRewards::lastRewardTime);
  b.field("availableReward", &DailyRewards::availableReward);
  b.field("lastReward", &DailyRewards::lastReward);
  b.field("keepOpen", &DailyRewards::keepOpen);
  b.field("debugTime", &DailyRewards::debugTime);
  b.op("CheckRewards", &DailyRewards::CheckRewards);
  b.op("ClaimPrize", &DailyRewards::ClaimPrize);
  b.op("Reset", &DailyRewards::Reset);
}

}  // namespace dailyrewards
