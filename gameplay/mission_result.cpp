// The mission display's result half: the end of the run, the stars, the pay and the coin tally,
// the double-reward and skip-mission offers, the next-level button and the rate prompt.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/settings_keys.h"
#include "gameplay/hub_calls.h"
#include "gameplay/level_handler.h"
#include "gameplay/rate_us.h"
#include "gameplay/star_fx_controller.h"
#include "gameplay/ui_manager.h"
#include "monetization/reward_request.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/time.h"
#include "ui_effects/bubble_fast.h"

namespace gameplay {

using platform::GameObject;
using platform::Routine;

namespace {

constexpr int kEarningPerLevel = 500;
constexpr int kTimeBonusPerSecond = 5;
constexpr int kLastLevelNo = 30;
constexpr float kTallyWait = 0.2f;
constexpr float kDoubleOfferWait = 1.0f;
constexpr float kRateDelay = 0.5f;

void set_active(GameObject* o, bool on) {
  if (o) o->set_active(on);
}

void set_text(platform::Text* t, std::string_view s) {
  if (t) t->text = s;
}

bool active(const GameObject* o) { return o && o->active_self(); }

/// The counting sound that sits on a tally text.
void set_sound(platform::Text* t, bool on) {
  if (!t) return;
  if (auto* source = t->game_object().get_component<platform::AudioSource>()) source->set_enabled(on);
}

void set_pulse(GameObject* o, bool on) {
  if (!o) return;
  if (auto* bubble = o->get_component<ui_effects::BubbleFast>()) bubble->set_enabled(on);
}

bool completed() { return keys::kGameOver.get() == keys::kLevelCompleted; }

/// One frame of a tally: moves `shown` up (or down) at the tally rate, clamped to [lo, hi], and shows it.
/// True once it stands at its end (hi counting up, lo counting down).
bool tally_step(float& shown, bool up, float lo, float hi, platform::Text* text) {
  const float step = _UIManager::kTallyRate * platform::Time::delta_time();
  const float before = shown;
  shown = std::clamp(up ? shown + step : shown - step, lo, std::max(lo, hi));
  // Near a billion a float cannot hold one frame's step: the tally lands on its end rather than stand still.
  if (step > 0 && shown == before) shown = up ? std::max(lo, hi) : lo;
  if (text) text->text = std::to_string(std::lround(shown));
  return up ? shown >= hi : shown <= lo;
}

void raise_unlock_after(int level_no) {
  const int unlocked = keys::kUnlockLevel.get();
  // In 64 bits: the stored value may sit at either end of an int.
  if (level_no >= static_cast<long long>(unlocked) - 1 && unlocked < std::numeric_limits<int>::max())
    keys::kUnlockLevel.set(unlocked + 1);
}

}  // namespace

int _UIManager::stars_for(int seconds_left, int limit) {
  const int three_from = limit * 40 / 100;
  const int two_from = limit * 30 / 100;
  if (seconds_left < two_from) return 1;
  if (seconds_left < three_from) return 2;
  return 3;
}

void _UIManager::set_buttons_interactable(bool on) {
  for (platform::Button* button : IntrecButtons)
    if (button) button->interactable = on;
}

void _UIManager::MissionClearFunc() {
  // One result screen per run: a late second ending (a lapsing revive offer, a time-out in the same frame as the
  // delivery) would pay and write the coins twice.
  if (result_open_) return;
  result_open_ = true;
  // A delivery or a crash with under 11 s left must not keep beeping over the result screen.
  stop_time_warning();

  platform::AudioListener::set_paused(false);
  set_buttons_interactable(false);
  onetimecheckComFailed = true;
  if (Controler) {
    Controler->game_object().set_active(false);
    Controler->alpha = 0.0f;
  }
  // The result's earning, time, unlock and time-out flag are kept together or not at all.
  platform::SettingsStore::Transaction result;
  const int level_no = keys::kLevelNo.get();
  const int earning = level_no * kEarningPerLevel + kEarningPerLevel;
  keys::kEarning.set(earning);
  if (level_no == kLastLevelNo) set_active(LevelNextBtn, false);

  starFxController* stars = Stars ? Stars->get_component<starFxController>() : nullptr;
  if (stars) stars->ea = stars_for(timeint, leveltime);

  LevelHandler* level = LevelHandler::live();
  int limit = leveltime;
  if (level && level_no >= 0 && static_cast<std::size_t>(level_no) < level->LevelTimer.size())
    limit = level->LevelTimer[static_cast<std::size_t>(level_no)];
  const int used = limit - timeint;
  keys::kTime.set(used);
  const int net = earning + used * kTimeBonusPerSecond;
  set_text(ComDoubleRewardtxt, "YOU EARN " + std::to_string(net) + " COINS.");
  set_active(bgmusic, false);
  set_active(SirenSound, false);
  if (level) {
    const int weapon = keys::kWeaponNo.get();
    if (weapon >= 0 && static_cast<std::size_t>(weapon) < level->Vehicles.size())
      set_active(level->Vehicles[static_cast<std::size_t>(weapon)], false);
  }

  const std::string outcome = keys::kGameOver.get();
  if (outcome == keys::kLevelCompleted) {
    set_text(gameoverDisplyText, "MISSION COMPLETE");
    if (ComOrFailAudioSource) ComOrFailAudioSource->clip = comClip;
    raise_unlock_after(level_no);
  } else if (outcome == keys::kCrash) {
    if (keys::kTimeU.get() == keys::kTimedOut) {
      set_text(gameoverDisplyText, "TIME'S UP");
      keys::kTimeU.set(keys::kNotTimedOut);
    } else {
      set_text(gameoverDisplyText, "MISSION FAILED");
    }
    if (ComOrFailAudioSource) ComOrFailAudioSource->clip = failClip;
    set_active(nextButton, false);
    if (stars) stars->ea = 1;
    set_text(skipMissionText, "WATCH VIDEO TO SKIP MISSION # " + std::to_string(level_no + 1));
  }
  set_active(MissionClear, true);

  counterLevelEarning = static_cast<float>(earning);
  counterTimeEarning = static_cast<float>(used * kTimeBonusPerSecond);
  counterNetEarning = static_cast<float>(net);
  paid_total_ = keys::coins_plus(keys::kCoins.get(), net);
  counterTotalEarning = static_cast<float>(paid_total_);
  currentDisplayScore = 0.0f;
  currentDisplayScore1 = 0.0f;
  currentDisplayScore2 = 0.0f;
  currentDisplayScoreDownNet = counterNetEarning;
  currentDisplayScoreTotalEarning = static_cast<float>(keys::kCoins.get());
  CountUpToTarget();
  hub::HideBanner();
}

Routine _UIManager::count_up_to_target() {
  while (!tally_step(currentDisplayScore, true, 0.0f, counterLevelEarning, levelearningText))
    co_await platform::next_frame();
  set_sound(levelearningText, false);
  CountUpToTime();
}

Routine _UIManager::count_up_to_time() {
  co_await platform::wait_seconds(kTallyWait);
  set_sound(timeRewardText, true);
  while (!tally_step(currentDisplayScore1, true, 0.0f, counterTimeEarning, timeRewardText))
    co_await platform::next_frame();
  set_sound(timeRewardText, false);
  CountUpToNet();
}

Routine _UIManager::count_up_to_net() {
  co_await platform::wait_seconds(kTallyWait);
  set_sound(netEarningText, true);
  while (!tally_step(currentDisplayScore2, true, 0.0f, counterNetEarning, netEarningText))
    co_await platform::next_frame();
  set_sound(netEarningText, false);
  set_text(levelearningText, "00");
  set_text(timeRewardText, "00");
  if (completed()) {
    co_await platform::wait_seconds(kDoubleOfferWait);
    set_active(DoubleRewardPanel, true);
  } else {
    set_active(animatedCoin, true);
    CountUpToTotalEarning();
    CountDownToNet();
  }
}

Routine _UIManager::count_up_to_net_double() {
  co_await platform::wait_seconds(kTallyWait);
  set_sound(netEarningText, true);
  while (!tally_step(currentDisplayScore2, true, 0.0f, counterNetEarning, netEarningText))
    co_await platform::next_frame();
  set_sound(netEarningText, false);
  set_active(animatedCoin, true);
  CountUpToTotalEarning();
  CountDownToNet();
}

Routine _UIManager::count_up_to_total_earning() {
  co_await platform::wait_seconds(kTallyWait);
  set_sound(netEarningText, true);
  while (!tally_step(currentDisplayScoreTotalEarning, true, 0.0f, counterTotalEarning,
                     totalEarningText))
    co_await platform::next_frame();
  set_sound(netEarningText, false);
  set_text(netEarningText, "00");
  set_active(animatedCoin, false);
  if (!coins_paid_) {
    coins_paid_ = true;
    // The exact total: the float the tally counts in holds large balances only to the nearest few coins.
    keys::kCoins.set(paid_total_);
  }
  if (completed()) {
    invoke("NewRate", kRateDelay);
    set_pulse(nextButton, true);
  } else {
    set_active(SkipMissionPanel, true);
  }
  set_buttons_interactable(true);
}

Routine _UIManager::count_down_to_net() {
  co_await platform::wait_seconds(kTallyWait);
  while (!tally_step(currentDisplayScoreDownNet, false, 0.0f, counterNetEarning, netEarningText))
    co_await platform::next_frame();
  set_text(netEarningText, "00");
}

void _UIManager::DoubleRewardFunction() { monetization::request_reward(monetization::RewardReason::DoubleReward); }

void _UIManager::DoDoubleReward() {
  // Only while the offer is open: a reward arriving after the player declined must not pay (and tally) again.
  if (!active(DoubleRewardPanel) || coins_paid_) {
    platform::log("_UIManager: double reward ignored, the offer is not open");
    return;
  }
  set_active(DoubleRewardPanel, false);
  counterNetEarning *= 2.0f;
  currentDisplayScoreDownNet = counterNetEarning;
  const long long doubled = 2LL * keys::kTime.get() * kTimeBonusPerSecond + 2LL * keys::kEarning.get();
  paid_total_ = keys::coins_plus(keys::kCoins.get(), doubled);
  counterTotalEarning = static_cast<float>(paid_total_);
  CountUpToNetDouble();
}

void _UIManager::NoThanksDoubleReward() {
  if (!active(DoubleRewardPanel)) return;
  set_active(DoubleRewardPanel, false);
  set_active(animatedCoin, true);
  CountDownToNet();
  CountUpToTotalEarning();
}

void _UIManager::SkipMissionFunction() { monetization::request_reward(monetization::RewardReason::SkipMission); }

void _UIManager::DoSkipMission() {
  // One skip per offer: a second grant would unlock a further level.
  if (!active(SkipMissionPanel)) {
    platform::log("_UIManager: skip mission ignored, the offer is not open");
    return;
  }
  set_active(SkipMissionPanel, false);
  set_active(nextButton, true);
  set_pulse(nextButton, true);
  set_text(gameoverDisplyText, "MISSION SKIPED");
  raise_unlock_after(keys::kLevelNo.get());
}

void _UIManager::NoThanksSkipMission() {
  set_active(SkipMissionPanel, false);
  set_pulse(ReplyButton, true);
}

void _UIManager::Nextbtn() {
  hub::GameOver_NextAds();
  keys::kLevelNo.set(keys::kLevelNo.get() + 1);
  platform::Time::set_time_scale(1.0f);
  hub::DestroyBanners();
  set_active(Loading, true);
  hub::LoadLevel("GamePlay", "MainMenu");
}

void _UIManager::NewRate() {
  if (RateUs::instance) RateUs::instance->OpenRateUs();
}

}  // namespace gameplay
