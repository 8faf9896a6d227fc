// The calendar panel: builds the day cells, shows what can be claimed or how long to wait, and the prize.
#include "dailyrewards/daily_rewards_interface.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/settings_keys.h"
#include "monetization/ads_loader.h"
#include "platform/scene.h"

namespace dailyrewards {

namespace {
// Connects the DailyRewards calendar to the widgets of one panel. awake hides the panel and finds
// the calendar on the same object, on_enable subscribes to its events, and start fills the day
// cells and wires the buttons. Once the time is known, OnInitialize may open the panel and starts
// a per-frame routine that advances the calendar and redraws the wait. UpdateUI repaints cells and
// claim button from the calendar's state and sets readyToClaim, which stops the countdown while it
// is true.
void set_shown(platform::GameObject* o, bool shown) {
  if (o) o->set_active(shown);
}
// A null button is skipped, so a layout may leave some out. The listener holds a bare pointer to
// the panel, which must stay alive as long as the button can be pressed.
void bind(platform::Button* button, DailyRewardsInterface* self, void (DailyRewardsInterface::*op)()) {
  if (button) button->add_listener([self, op] { (self->*op)(); });
}

// Seconds left, rounded up: the wait reads 00:00:00 only when the prize is due.
long long seconds_left(platform::TimeSpan left) {
  const long long ticks = left.count();
  // There are 10,000,000 ticks to the second: 1 tick gives 1, 10,000,001 ticks give 2, and a zero
  // or negative wait gives 0.
  return ticks <= 0 ? 0 : (ticks + 9'999'999) / 10'000'000;
}
}  // namespace

void DailyRewardsInterface::awake() {
  set_shown(rewardPanel, false);
  dailyRewards = game_object().get_component<DailyRewards>();
}

// The ids are kept because on_disable needs them to remove these two listeners; each enabling
// subscribes afresh.
void DailyRewardsInterface::on_enable() {
  if (!dailyRewards) return;
  claim_listener_ = dailyRewards->onClaimPrize.add([this](int day) { OnClaimPrize(day); });
  initialize_listener_ =
      dailyRewards->onInitialize.add([this](bool error, const std::string& message) { OnInitialize(error, message); });
}

void DailyRewardsInterface::on_disable() {
  if (!dailyRewards) return;
  dailyRewards->onClaimPrize.remove(claim_listener_);
  dailyRewards->onInitialize.remove(initialize_listener_);
}

void DailyRewardsInterface::start() {
  if (!dailyRewards) return;
  dailyRewardsUI.clear();
  const int days = static_cast<int>(dailyRewards->rewards.size());
  for (int d = 1; d <= days; ++d) {
    // Days count from 1, list entries from 0. With 7 rewards and 5 entries, days 6 and 7 get no
    // cell, and an entry without a DailyRewardUI is skipped too.
    platform::GameObject* cell =
        static_cast<std::size_t>(d) <= dailyRewardsListButtons.size() ? dailyRewardsListButtons[d - 1] : nullptr;
    auto* ui = cell ? cell->get_component<DailyRewardUI>() : nullptr;
    if (!ui) continue;
    ui->day = d;
    ui->reward = dailyRewards->GetReward(d);
    dailyRewardsUI.push_back(ui);
  }
  set_shown(panelDebug, isDebug);
  bind(buttonClaim, this, &DailyRewardsInterface::OnClaimClick);
  bind(buttonCloseReward, this, &DailyRewardsInterface::OnCloseReward);
  bind(buttonAdvanceDay, this, &DailyRewardsInterface::OnAdvanceDay);
  bind(buttonAdvanceHour, this, &DailyRewardsInterface::OnAdvanceHour);
  bind(buttonReset, this, &DailyRewardsInterface::OnResetClick);
  bind(buttonReloadScene, this, &DailyRewardsInterface::OnReloadScene);
  UpdateUI();
}

void DailyRewardsInterface::OnInitialize(bool error, std::string) {
  // After an error nothing is opened here and the per-frame routine does not start.
  if (error || !dailyRewards) return;
  UpdateUI();
  if (dailyRewards->keepOpen || dailyRewards->availableReward > 0) set_shown(rewardPanel, true);
  SnapToReward();
  CheckTimeDifference();
  start_routine(TickTime());
}

platform::Routine DailyRewardsInterface::TickTime() {
  while (true) {
    co_await platform::next_frame();
    dailyRewards->TickTime();
    CheckTimeDifference();
  }
}

// CheckRewards runs first because the loop reads the calendar's state after it. With lastReward 2
// and availableReward 3, days 1 and 2 become claimed, day 3 available and day 4 onwards
// unavailable; availableReward 0 matches no cell.
void DailyRewardsInterface::UpdateUI() {
  dailyRewards->CheckRewards();
  bool available = false;
  for (DailyRewardUI* ui : dailyRewardsUI) {
    if (ui->day == dailyRewards->availableReward) {
      ui->state = DailyRewardUI::DailyRewardState::UNCLAIMED_AVAILABLE;
      available = true;
    } else if (ui->day > dailyRewards->lastReward) {
      ui->state = DailyRewardUI::DailyRewardState::UNCLAIMED_UNAVAILABLE;
    } else {
      ui->state = DailyRewardUI::DailyRewardState::CLAIMED;
    }
    ui->Refresh();
  }
  if (available) {
    SnapToReward();
    if (textTimeDue) textTimeDue->text = "You can claim your reward!";
    // The countdown text has just been replaced, so the next wait must be written even if its
    // second equals the last one shown.
    shown_seconds_ = -1;
    if (buttonClaim) buttonClaim->interactable = true;
    readyToClaim = true;
  } else {
    if (buttonClaim) buttonClaim->interactable = false;
    readyToClaim = false;
  }
}

void DailyRewardsInterface::CheckTimeDifference() {
  if (readyToClaim || !dailyRewards) return;
  const platform::TimeSpan left = dailyRewards->GetTimeDifference();
  if (left.count() <= 0) {
    // UpdateUI sets this again from the cells, so if no day turns out to be available, the check
    // repeats on the next frame.
    readyToClaim = true;
    UpdateUI();
    SnapToReward();
    return;
  }
  // Every frame: written into the text's own buffer, and only when the shown second changes.
  const long long seconds = seconds_left(left);
  if (!textTimeDue || seconds == shown_seconds_) return;
  shown_seconds_ = seconds;
  std::array<char, 96> line{};
  // Hours do not roll over into days: 3,661 seconds read 01:01:01 and 90,000 seconds read
  // 25:00:00.
  const int n = std::snprintf(line.data(), line.size(), "Come back in %02lld:%02lld:%02lld for your next reward",
                              seconds / 3600, seconds / 60 % 60, seconds % 60);
  // snprintf returns the length of the uncut line, so the count is capped at the 95 characters the
  // buffer can hold.
  if (n > 0) textTimeDue->text.assign(line.data(), std::min<std::size_t>(static_cast<std::size_t>(n), line.size() - 1));
}

void DailyRewardsInterface::SnapToReward() {
  if (!RewardScrollbar || !dailyRewards || dailyRewardsUI.size() < 2) return;
  const int day = dailyRewards->availableReward;
  if (day < 1) return;
  // Spreads the days evenly from 0 to 1: with 7 cells, day 1 gives 0, day 4 gives 3/6 = 0.5 and
  // day 7 gives 1. A single cell would divide by zero, hence the check above.
  RewardScrollbar->value = static_cast<float>(day - 1) / static_cast<float>(dailyRewardsUI.size() - 1);
}

void DailyRewardsInterface::OnClaimClick() {
  dailyRewards->ClaimPrize();
  readyToClaim = false;
  UpdateUI();
}

void DailyRewardsInterface::OnClaimPrize(int day) {
  set_shown(panelReward, true);
  dayNum = day;
  if (headerDayText) headerDayText->text = "Day " + std::to_string(day);
  const Reward reward = dailyRewards->GetReward(day);
  keys::kDailyRewardDoubleCount.set(reward.reward);
  // An amount of 50 reads "50!"; with an amount of 0 the prize's unit takes its place.
  if (textReward) textReward->text = (reward.reward > 0 ? std::to_string(reward.reward) : reward.unit) + "!";
  if (day == 7) keys::kInfo10.set(1);
  if (day == 5) keys::kInfo7.set(1);
  if (day == 3) keys::kInfo5.set(1);
}

void DailyRewardsInterface::OnCloseReward() {
  set_shown(panelReward, false);
  set_shown(rewardPanel, dailyRewards && dailyRewards->keepOpen);
}

void DailyRewardsInterface::DoubleReward() {
  if (monetization::AdsLoader::instance) monetization::AdsLoader::instance->DoubleDailyReward();
}

void DailyRewardsInterface::OnAdvanceDay() {
  dailyRewards->debugTime += std::chrono::hours(24);
  UpdateUI();
}

void DailyRewardsInterface::OnAdvanceHour() {
  dailyRewards->debugTime += std::chrono::hours(1);
  UpdateUI();
}

void DailyRewardsInterface::OnResetClick() {
  dailyRewards->Reset();
  dailyRewards->debugTime = platform::TimeSpan(0);
  dailyRewards->lastRewardTime = platform::DateTime::min_value();
  // Lets the per-frame check run again, which repaints the cells once it finds no wait left.
  readyToClaim = false;
}

void DailyRewardsInterface::OnReloadScene() { platform::load_scene_async(platform::active_scene_name()); }

// Each string is the name a member is looked up by, so renaming one breaks whatever still uses the
// old name.
AMB_REGISTER_COMPONENT(DailyRewardsInterface) {
  b.field("rewardPanel", &DailyRewardsInterface::rewardPanel);
  b.field("isDebug", &DailyRewardsInterface::isDebug);
  b.field("panelDebug", &DailyRewardsInterface::panelDebug);
  b.field("buttonAdvanceDay", &DailyRewardsInterface::buttonAdvanceDay);
  b.field("buttonAdvanceHour", &DailyRewardsInterface::buttonAdvanceHour);
  b.field("buttonReset", &DailyRewardsInterface::buttonReset);
  b.field("buttonReloadScene", &DailyRewardsInterface::buttonReloadScene);
  b.field("panelReward", &DailyRewardsInterface::panelReward);
  b.field("textReward", &DailyRewardsInterface::textReward);
  b.field("buttonCloseReward", &DailyRewardsInterface::buttonCloseReward);
  b.field("buttonClaim", &DailyRewardsInterface::buttonClaim);
  b.field("textTimeDue", &DailyRewardsInterface::textTimeDue);
  b.field("dailyRewardsListButtons", &DailyRewardsInterface::dailyRewardsListButtons);
  b.field("RewardScrollbar", &DailyRewardsInterface::RewardScrollbar);
  b.field("readyToClaim", &DailyRewardsInterface::readyToClaim);
  b.field("dailyRewardsUI", &DailyRewardsInterface::dailyRewardsUI);
  b.field("dailyRewards", &DailyRewardsInterface::dailyRewards);
  b.field("headerDayText", &DailyRewardsInterface::headerDayText);
  b.field("dayNum", &DailyRewardsInterface::dayNum);
  b.op("DoubleReward", &DailyRewardsInterface::DoubleReward);
  b.op("OnClaimPrize", &DailyRewardsInterface::OnClaimPrize);
  b.op("OnInitialize", &DailyRewardsInterface::OnInitialize);
  b.op("OnClaimClick", &DailyRewardsInterface::OnClaimClick);
  b.op("OnCloseReward", &DailyRewardsInterface::OnCloseReward);
  b.op("OnAdvanceDay", &DailyRewardsInterface::OnAdvanceDay);
  b.op("OnAdvanceHour", &DailyRewardsInterface::OnAdvanceHour);
  b.op("OnResetClick", &DailyRewardsInterface::OnResetClick);
  b.op("OnReloadScene", &DailyRewardsInterface::OnReloadScene);
}

}  // namespace dailyrewards
