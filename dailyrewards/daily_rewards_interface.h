// The calendar panel: its day cells, the claim and doubling buttons, the time left and the debug buttons.
#pragma once

#include <vector>

#include "dailyrewards/daily_reward_ui.h"
#include "dailyrewards/daily_rewards.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace dailyrewards {

class DailyRewardsInterface : public platform::Component {
  AMB_COMPONENT(DailyRewardsInterface)
 public:
  platform::GameObject* rewardPanel = nullptr;
  bool isDebug = false;
  platform::GameObject* panelDebug = nullptr;
  platform::Button* buttonAdvanceDay = nullptr;
  platform::Button* buttonAdvanceHour = nullptr;
  platform::Button* buttonReset = nullptr;
  platform::Button* buttonReloadScene = nullptr;
  platform::GameObject* panelReward = nullptr;
  platform::Text* textReward = nullptr;
  platform::Button* buttonCloseReward = nullptr;
  platform::Button* buttonClaim = nullptr;
  platform::Text* textTimeDue = nullptr;
  std::vector<platform::GameObject*> dailyRewardsListButtons;
  platform::Scrollbar* RewardScrollbar = nullptr;
  bool readyToClaim = false;
  std::vector<DailyRewardUI*> dailyRewardsUI;
  DailyRewards* dailyRewards = nullptr;
  platform::Text* headerDayText = nullptr;
  int dayNum = 0;

  void awake() override;
  void on_enable() override;
  void start() override;
  void on_disable() override;

  /// The doubling button of the claimed-prize panel: a rewarded video pays the prize again.
  void DoubleReward();
  /// The game's handling of a claim: the claimed-prize panel, the doubling amount, the vehicle unlocks.
  void OnClaimPrize(int day);
  /// The calendar knows the time (or why not).
  void OnInitialize(bool error, std::string message);

  void OnClaimClick();
  void OnCloseReward();
  void OnAdvanceDay();
  void OnAdvanceHour();
  void OnResetClick();
  void OnReloadScene();

 private:
  void UpdateUI();
  void CheckTimeDifference();
  void SnapToReward();
  platform::Routine TickTime();
  int claim_listener_ = 0;
  int initialize_listener_ = 0;
  long long shown_seconds_ = -1;  // the wait the text shows, so it is rewritten once a second
};

}  // namespace dailyrewards
