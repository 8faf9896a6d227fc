// The reward dispatch: one stored reason, one grant, then the reason is cleared.
#include "monetization/on_rewarded_complete.h"

#include <string>

#include "core/settings_keys.h"
#include "gameplay/level_handler.h"
#include "gameplay/ui_manager.h"
#include "menu/menu_manager.h"
#include "monetization/reward_hook.h"
#include "platform/log.h"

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

// A reason may outlive the scene it was asked in (its ad never showed, or the player left):
// then its target is not there, and the reason waits for a scene that has it.
bool missing(const char* target, int reason) {
  platform::log("GiveReward: reward reason " + std::to_string(reason) + " needs " + target +
                ", which is not in this scene; nothing granted");
  return false;
}

}  // namespace

void OnRewardedComplete::GiveReward() {
  const int reason = keys::kAdsid.get();
  if (reason == 0) {
    if (keys::kFreeCash.get() == 1) {
      keys::kFreeCash.set(0);
      add_coins(100);
    }
    if (keys::kDoubleDailyReward.get() != 1) return;
    add_coins(keys::kDailyRewardDoubleCount.get());
    keys::kDoubleDailyReward.set(0);
    return;
  }

  using gameplay::_UIManager;
  using gameplay::LevelHandler;
  using menu::Menu_Manager;
  bool granted = true;
  switch (reason) {
    case 1:
      granted = LevelHandler::instance ? (LevelHandler::instance->ReviveReward(), true) : missing("LevelHandler", reason);
      break;
    case 2:
    case 6:
      granted = Menu_Manager::instance ? (Menu_Manager::instance->UnlockShownVehicle(), true)
                                       : missing("Menu_Manager", reason);
      break;
    case 3:
      granted = _UIManager::instance ? (_UIManager::instance->DoDoubleReward(), true) : missing("_UIManager", reason);
      break;
    case 4:
      granted = _UIManager::instance ? (_UIManager::instance->DoSkipMission(), true) : missing("_UIManager", reason);
      break;
    case 5:
    case 7:
      add_coins(reason == 5 ? 1000 : 100);
      if (_UIManager::instance) _UIManager::instance->updatecoinsText();
      break;
    default:
      return;  // not a reason of ours: nothing granted, nothing cleared
  }
  if (granted) keys::kAdsid.set(0);
}

AMB_REGISTER_COMPONENT(OnRewardedComplete) {
  b.static_field(&OnRewardedComplete::instance);
  b.op("GiveReward", &OnRewardedComplete::GiveReward);
}

}  // namespace monetization
