// The main-menu controller: the garage, the level selection, the free-coins video, sound, links and the back key.
#pragma once

#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "monetization/reward_handlers.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace menu {

/// Runs the garage (browse, buy with coins or by video, select) and the level list of the main-menu scene.
/// Lasting state lives in the store; the gameplay scene reads "WeaponNo" and "LevelNo".
class Menu_Manager : public platform::Component {
  AMB_COMPONENT(Menu_Manager)
 public:
  static Menu_Manager* instance;

  // Garage: three lists by vehicle index.
  std::vector<platform::GameObject*> StoreObject;
  /// Each panel's name is its vehicle's ownership key; its second child shows "OWN".
  std::vector<platform::GameObject*> InfoPanel;
  std::vector<int> VehiclePrice;
  /// Level buttons in level order, each named with its level number.
  std::vector<platform::GameObject*> LevelBtn;

  platform::Text* PriceTxt = nullptr;
  platform::Text* coins = nullptr;
  platform::GameObject* Lock = nullptr;
  platform::GameObject* Buybtn = nullptr;
  platform::GameObject* buybtnWatchvideo = nullptr;
  platform::GameObject* SelectBtn = nullptr;
  platform::GameObject* BuyConfirmationDialog = nullptr;
  platform::GameObject* StoreLeftbtn = nullptr;
  platform::GameObject* StoreRightbtn = nullptr;
  platform::GameObject* Levelbtnnextbtn = nullptr;
  platform::GameObject* LockedLevelDialog = nullptr;
  platform::GameObject* LevelSelectionPanel = nullptr;
  platform::Scrollbar* levelcontest = nullptr;
  platform::GameObject* discText = nullptr;
  platform::GameObject* Loading = nullptr;
  platform::AudioSource* SirenVolume = nullptr;
  platform::AudioSource* clicksoundaudio = nullptr;

  // Not stored: gone with the scene.
  int number = 0;
  int GunCounter = 0;
  int price = 0;
  bool exitcheck = false;

  void awake() override;
  void start() override;
  void update() override;
  void on_destroy() override;

  void LeftBtn();
  void Rightbtn();
  void BuyBtnFunc();
  void BuyConfirm();
  void BuyByWatchVideo();
  void ShowRewardedVideoAmbulanceBuy();
  void ShowRewardedVideo();
  void UnlockShownVehicle();
  void SelectionBtn();
  void LevelBtnFunc();
  void LevelBtnnext();
  void Coins_Reward();
  void GameSoundOFF();
  void GameSoundON();
  void ClickSound();
  void StoreNextads();
  void MoreGameBtn();
  void PrivacyPolicyBtn();
  void RateUSBtn();
  void Quityes();
  /// The delayed end of the back key's 3-second window.
  void waitfor3secexit();

  /// Number of garage vehicles (the length of StoreObject).
  int vehicle_count() const { return static_cast<int>(StoreObject.size()); }
  /// Index 3 or 7: unlocked by a rewarded video rather than coins.
  static bool is_video_vehicle(int index) { return (index | 4) == 7; }
  /// The scrollbar value that brings the newest playable level into view, or a negative value for none.
  static float scroll_for_unlock_level(int unlock_level);

 private:
  void browse(int step);
  bool owned(int index) const;
  platform::GameObject* info_panel(int index) const;
  int price_of(int index) const;
  void show_lock_state(int index);
  void set_highlights(bool on);
  void set_typewriter(bool on);
  void write_coins_text(int value);

  monetization::RewardHandler reward_;  // the vehicle rewards, while this is the menu
};

}  // namespace menu
