// The reward dispatch: one stored reason, one grant, then the reason is cleared.
#include "monetization/on_rewarded_complete.h"

#include <string>

#include "core/settings_keys.h"
#include "monetization/reward_handlers.h"
#include "monetization/reward_hook.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace monetization {

OnRewardedComplete* OnRewardedComplete::instance = nullptr;

void OnRewardedComplete::awake() {
  if (instance && instance != this) {
    platform::destroy(&game_object());
    return;
  }
  instance = this;
  give_reward_hook = [] {
    if (instance) instance->GiveReward();
  };
}

void OnRewardedComplete::on_destroy() {
  if (instance != this) return;
  instance = nullptr;
  give_reward_hook = nullptr;
}

namespace {

void add_coins(int amount) { keys::kCoins.set(keys::coins_plus(keys::kCoins.get(), amount)); }

// Reasons 1 to 7. A coin reason pays here and lets its screen refresh the texts when it is there; every other
// reason is its screen's to grant.
struct ReasonGrant {
  int coins;           // paid by the dispatch itself; 0: the screen grants
  bool needs_handler;  // without the screen, nothing is granted and the reason waits
};

constexpr ReasonGrant kGrants[kRewardReasonCount] = {
    {0, false},     // FreeCash: its own path below
    {0, true},      // Revive
    {0, true},      // AmbulanceBuy
    {0, true},      // DoubleReward
    {0, true},      // SkipMission
    {1000, false},  // Coins1000
    {0, true},      // BuyByWatchVideo
    {100, false},   // Coins100
};

// A reason may outlive the scene it was asked in (its ad never showed, or the player left): then its screen
// is not there, and the reason waits for a scene that has it.
void log_missing(RewardReason reason) {
  const char* owner = reward_owner(reason);
  platform::log("GiveReward: reward reason " + std::to_string(to_int(reason)) + " needs " +
                (owner ? owner : "a screen") + ", which is not in this scene; nothing granted");
}

}  // namespace

void OnRewardedComplete::GiveReward() {
  // What a reward grants and the cleared reason land together, or not at all if the game dies.
  platform::SettingsStore::Transaction together;
  const int stored = keys::kAdsid.get();
  if (stored == to_int(RewardReason::FreeCash)) {
    if (keys::kFreeCash.get() == 1) {
      keys::kFreeCash.set(0);
      add_coins(100);
    }
    if (keys::kDoubleDailyReward.get() != 1) return;
    add_coins(keys::kDailyRewardDoubleCount.get());
    keys::kDoubleDailyReward.set(0);
    return;
  }
  if (stored < 0 || stored >= kRewardReasonCount) return;  // not a reason of ours: nothing granted, nothing cleared

  const auto reason = static_cast<RewardReason>(stored);
  const ReasonGrant& grant = kGrants[stored];
  const RewardHandler* handler = reward_handler(reason);
  if (grant.needs_handler && !handler) {
    log_missing(reason);
    return;
  }
  if (grant.coins) add_coins(grant.coins);
  if (handler) (*handler)(reason);
  keys::kAdsid.set(0);
}

AMB_REGISTER_COMPONENT(OnRewardedComplete) {
  b.static_field(&OnRewardedComplete::instance);
  b.op("GiveReward", &OnRewardedComplete::GiveReward);
}

}  // namespace monetization
