// One day's cell of the calendar panel: its claimed mark and its pulse.
#pragma once

#include "dailyrewards/reward.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace dailyrewards {

class DailyRewardUI : public platform::Component {
  AMB_COMPONENT(DailyRewardUI)
 public:
  enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

  /// The claimed mark.
  platform::Image* checkIn = nullptr;
  platform::Text* textDay = nullptr;
  platform::Text* textReward = nullptr;
  platform::Image* imageReward = nullptr;
  int day = 0;
  Reward reward;
  DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;

  /// Shows the cell for its state and day.
  void Refresh();
};

}  // namespace dailyrewards
