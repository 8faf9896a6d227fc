// A day's cell: the claimed mark, the pulse of the cell that can be claimed, and its day and prize texts.
#include "dailyrewards/daily_reward_ui.h"

namespace dailyrewards {

namespace {
// The pulse component by its registered name: the cells need no more of it than its enabled flag.
platform::Component* pulse_of(platform::GameObject& o) { return o.get_component("BubbleFast"); }
}  // namespace

void DailyRewardUI::Refresh() {
  if (textDay) textDay->text = "Day " + std::to_string(day);
  if (textReward) textReward->text = reward.reward > 0 ? std::to_string(reward.reward) : reward.unit;
  if (imageReward && reward.sprite) imageReward->sprite = reward.sprite;
  platform::Component* pulse = pulse_of(game_object());
  switch (state) {
    case DailyRewardState::CLAIMED:
      if (checkIn) checkIn->game_object().set_active(true);
      if (pulse) pulse->set_enabled(false);
      break;
    case DailyRewardState::UNCLAIMED_AVAILABLE:
      if (checkIn) checkIn->game_object().set_active(false);
      if (pulse) pulse->set_enabled(true);
      break;
    case DailyRewardState::UNCLAIMED_UNAVAILABLE:
      if (checkIn) checkIn->game_object().set_active(false);
      break;
  }
}

AMB_REGISTER_COMPONENT(DailyRewardUI) {
  b.field("checkIn", &DailyRewardUI::checkIn);
  b.field("textDay", &DailyRewardUI::textDay);
  b.field("textReward", &DailyRewardUI::textReward);
  b.field("imageReward", &DailyRewardUI::imageReward);
  b.field("day", &DailyRewardUI::day);
  b.field("reward", &DailyRewardUI::reward);
  b.field("state", &DailyRewardUI::state);
  b.op("Refresh", &DailyRewardUI::Refresh);
}

}  // namespace dailyrewards
