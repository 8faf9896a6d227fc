// The daily reward calendar: a coin prize at most once every 24 hours, in a repeating cycle of days.
#pragma once

#include <string>
#include <vector>

#include "dailyrewards/daily_rewards_core.h"

namespace dailyrewards {

class DailyRewards : public DailyRewardsCore {
  AMB_COMPONENT(DailyRewards)
 public:
  std::vector<Reward> rewards;
  platform::DateTime lastRewardTime;
  int availableReward = 0;
  int lastReward = 0;
  bool keepOpen = false;
  /// Raised with the day being claimed, before its coins are added.
  Event<int> onClaimPrize;
  /// Added to `now`; the debug buttons move it.
  platform::TimeSpan debugTime{0};

  /// Recomputes availableReward (and lastReward after a full cycle) from the store and now.
  void CheckRewards();
  /// Claims availableReward.
  void ClaimPrize();
  /// The prize of a day counted from 1 (an empty prize outside the list).
  Reward GetReward(int day) const;
  /// Time left until the next prize.
  platform::TimeSpan GetTimeDifference() const;
  /// Forgets all progress.
  void Reset();
  /// Moves now on by the frame's real time (the panel's routine calls it every frame).
  void TickTime();

  /// A store key with this calendar's instance suffix.
  std::string key(std::string_view base) const;

  void on_application_pause(bool paused) override;

 protected:
  void on_time_known() override;

 private:
  bool unreadable_time_logged_ = false;
};

}  // namespace dailyrewards
