// The garage, the level selection and the menu's other buttons.
#include "menu/menu_manager.h"

#include <array>
#include <charconv>
#include <string>

#include "core/loading_manager.h"
#include "core/settings_keys.h"
#include "core/store_links.h"
#include "menu/hub_calls.h"
#include "monetization/reward_request.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "platform/time.h"
#include "ui_effects/typing1.h"

namespace menu {

using platform::GameObject;

// Runs the menu scene: a store that shows one vehicle at a time, a level picker, the coin display,
// sound and outside links. start turns the stored settings into button, lock and panel states.
// After that the handlers share two values, GunCounter for the vehicle on show and number for the
// level picked, and write their results to the settings store. Ownership is not cached: owned
// reads the flag named after the vehicle's info panel, so buying, video rewards and selection work
// from the same record.
Menu_Manager* Menu_Manager::instance = nullptr;

// Lists the reasons whose rewards unlock a vehicle. FreeCash, which ShowRewardedVideo requests, is
// not among them.
const monetization::RewardOwner kRewardOwner{
    "Menu_Manager", {monetization::RewardReason::AmbulanceBuy, monetization::RewardReason::BuyByWatchVideo}};

namespace {

constexpr float kExitWindowSeconds = 3.0f;
constexpr int kCoinsReward = 100;
constexpr std::string_view kOwnLabel = "OWN";
constexpr std::string_view kNewLabel = "New";
constexpr std::string_view kGamePlayScene = "GamePlay";
constexpr std::string_view kMainMenuScene = "MainMenu";
/// The ownership keys that the start-up reads for vehicles 1, 2 and 3.
constexpr std::array<std::string_view, 3> kStartupVehicleKeys = {"GunObj2", "GunObj3", "GunObj4"};

// Children of a level button.
constexpr std::size_t kHighlightChild = 0;
// Children are found by position, not by name, so reordering them in a level button would switch
// or label the wrong object.
constexpr std::size_t kLabelChild = 1;
constexpr std::size_t kLockChild = 2;

// This helper and the ones below accept null, so a scene reference left unassigned is skipped and
// calls can be chained, as in set_text(child(button, 1), text).
void set_active(GameObject* o, bool on) {
  if (o) o->set_active(on);
}

GameObject* child(GameObject* o, std::size_t index) {
  platform::Transform* t = o ? o->transform().child(index) : nullptr;
  return t ? &t->game_object() : nullptr;
}

void set_text(GameObject* o, std::string_view text) {
  if (!o) return;
  if (auto* t = o->get_component<platform::Text>()) t->text = text;
}

void set_button_enabled(GameObject* o, bool on) {
  if (!o) return;
  if (auto* b = o->get_component<platform::Button>()) b->set_enabled(on);
}

/// A level button's name as its level number; false when it is not a whole decimal number.
bool parse_level_number(std::string_view name, int& out) {
  // The whole name has to be consumed: "12" gives 12, while "12a" stops early and an empty name
  // has no digits. out may already be changed when the result is false, as it is for "12a". "-3"
  // does parse, and LevelBtnFunc turns it away with its test for picked < 1.
  const char* end = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(name.data(), end, out);
  return ec == std::errc() && ptr == end && !name.empty();
}

}  // namespace

// Levels go in groups of three, one scroll position per group: level 8 gives 0.4965128. Levels 1
// to 3 and those above 15 give -1, which start takes as leaving the scrollbar alone.
float Menu_Manager::scroll_for_unlock_level(int unlock_level) {
  if (unlock_level >= 4 && unlock_level <= 6) return 0.2496822f;
  if (unlock_level >= 7 && unlock_level <= 9) return 0.4965128f;
  if (unlock_level >= 10 && unlock_level <= 12) return 0.7462211f;
  if (unlock_level >= 13 && unlock_level <= 15) return 0.9953951f;
  return -1.0f;
}

void Menu_Manager::awake() {
  instance = this;
  // The handler captures this, so on_destroy has to reset the binding before the object is gone.
  reward_.bind(kRewardOwner, [this](monetization::RewardReason) { UnlockShownVehicle(); });
}

void Menu_Manager::on_destroy() {
  // Cleared only if it still points here: another menu may have run awake before this one is
  // destroyed, and its pointer must survive.
  if (instance == this) instance = nullptr;
  reward_.reset();
}

void Menu_Manager::start() {
  platform::AudioListener::set_volume(1.0f);
  platform::Time::set_time_scale(1.0f);
  clicksoundaudio = game_object().get_component<platform::AudioSource>();
  // The sound switch is stored; a menu opened again keeps the clicks as the player left them.
  if (clicksoundaudio) clicksoundaudio->mute = keys::kGameSound.get() == 1;

  // Writes the defaults once. kOnetime is set in the same transaction, so the marker is not stored
  // without them. This must come before the reads below, which then find level 1 unlocked and full
  // volume on a first start.
  if (keys::kOnetime.get() == 0) {
    platform::SettingsStore::Transaction first_start;
    keys::kVolume.set(1.0f);
    keys::kUnlockLevel.set(1);
    keys::kOnetime.set(1);
  }
  const int unlock_level = keys::kUnlockLevel.get();
  const int level_count = static_cast<int>(LevelBtn.size());
  // Index j holds level j + 1. With unlock_level 3, indices 1 and 2 are opened, which are levels 2
  // and 3. Index 0 is left as the scene has it.
  for (int j = 1; j < level_count; ++j) {
    if (j >= unlock_level) continue;
    GameObject* button = LevelBtn[static_cast<std::size_t>(j)];
    set_active(child(button, kLockChild), false);
    set_button_enabled(button, true);
  }
  if (SirenVolume) SirenVolume->volume = keys::kVolume.get();
  // Guards the index: with 15 buttons and an unlock level of 16 no button is marked as new.
  if (unlock_level >= 1 && unlock_level <= level_count) {
    GameObject* newest = LevelBtn[static_cast<std::size_t>(unlock_level - 1)];
    set_active(child(newest, kHighlightChild), true);
    set_text(child(newest, kLabelChild), kNewLabel);
  }
  // Picks the newest level in advance, so LevelBtnnext has a level to start even if no level
  // button was pressed.
  number = unlock_level;
  if (const float scroll = scroll_for_unlock_level(unlock_level); levelcontest && scroll >= 0.0f)
    levelcontest->value = scroll;
  set_active(LevelSelectionPanel, false);
  for (std::size_t i = 0; i < kStartupVehicleKeys.size(); ++i) {
    // Key i belongs to vehicle i + 1, so GunObj2 hides panel 1. The later vehicles are not looked
    // at here; browse settles their panels when they are shown.
    if (keys::vehicle_flag(kStartupVehicleKeys[i]).get() == 1) set_active(info_panel(static_cast<int>(i) + 1), false);
  }
  platform::device().set_quality_level(keys::kQualitySetting.get());

  if (InfoPanel.size() < StoreObject.size() || VehiclePrice.size() < StoreObject.size()) {
    platform::log("Menu_Manager: " + std::to_string(StoreObject.size()) + " vehicles but " +
                  std::to_string(InfoPanel.size()) + " info panels and " + std::to_string(VehiclePrice.size()) +
                  " prices; the vehicles without them stay locked");
  }
}

void Menu_Manager::update() {
  // The first press opens a three-second window and a second press inside it quits. Presses at 0 s
  // and 2 s leave the game; presses at 0 s and 4 s merely open a new window.
  if (platform::Input::key_down(platform::Key::Back) || platform::Input::key_down(platform::Key::Escape)) {
    if (exitcheck) {
      platform::quit_application();
    } else {
      exitcheck = true;
      invoke("waitfor3secexit", kExitWindowSeconds);
    }
  }
  // Read from the store each frame, so coins added elsewhere appear without this class being told.
  write_coins_text(keys::kCoins.get());
}

void Menu_Manager::write_coins_text(int value) {
  if (!coins) return;
  // Every frame: formatted in place, so the text's own buffer is reused.
  char digits[16];
  // The longest int, -2147483648, takes 11 characters, so 16 are enough. to_chars adds no
  // terminator, hence the explicit end in assign.
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  coins->text.assign(digits, ec == std::errc() ? end : digits);
}

void Menu_Manager::waitfor3secexit() { exitcheck = false; }

// Returns null for an index without a panel, which set_active and owned both accept.
GameObject* Menu_Manager::info_panel(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= InfoPanel.size()) return nullptr;
  return InfoPanel[static_cast<std::size_t>(index)];
}

int Menu_Manager::price_of(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= VehiclePrice.size()) return 0;
  return VehiclePrice[static_cast<std::size_t>(index)];
}

// The panel's object name is the storage key, so renaming a panel would lose the stored purchase.
// Vehicle 0 has no flag and normally reads as not owned here; callers have to treat it separately.
bool Menu_Manager::owned(int index) const {
  GameObject* panel = info_panel(index);
  return panel && keys::vehicle_flag(panel->name()).get() != 0;
}

// Shows exactly one way to get the vehicle: the video button for video vehicles, the coin button
// for the others.
void Menu_Manager::show_lock_state(int index) {
  set_active(Lock, true);
  const bool video = is_video_vehicle(index);
  set_active(buybtnWatchvideo, video);
  set_active(Buybtn, !video);
}

void Menu_Manager::browse(int step) {
  const int next = GunCounter + step;
  // Checked before anything changes, so a step past either end leaves the display as it was.
  if (next < 0 || next >= vehicle_count()) return;
  // After a move there is a vehicle on the side just left, so the opposite arrow comes back on.
  // LeftBtn and Rightbtn hide the arrow that has reached its end.
  set_active(step > 0 ? StoreLeftbtn : StoreRightbtn, true);
  for (GameObject* o : {Lock, Buybtn, buybtnWatchvideo, SelectBtn}) set_active(o, false);
  GunCounter = next;
  // Clears all vehicles, not just the previous one, because start may leave several panels
  // showing.
  for (int i = 0; i < vehicle_count(); ++i) {
    set_active(StoreObject[static_cast<std::size_t>(i)], false);
    set_active(info_panel(i), false);
  }
  if (PriceTxt) PriceTxt->text = std::to_string(price_of(GunCounter));
  set_active(StoreObject[static_cast<std::size_t>(GunCounter)], true);
  GameObject* panel = info_panel(GunCounter);
  set_active(panel, true);
  if (owned(GunCounter)) {
    set_active(SelectBtn, true);
    // Browsing left labels the second panel under the panels' common parent, not the panel on show.
    if (step < 0 && panel && panel->transform().parent())
      set_text(child(&panel->transform().parent()->game_object(), 1), kOwnLabel);
  } else {
    show_lock_state(GunCounter);
  }
}

void Menu_Manager::LeftBtn() {
  if (GunCounter > 0) browse(-1);
  // Needed after browse: vehicle 0 has no ownership flag, so browse has just shown it as locked.
  // This puts the select button back and removes the lock and the buy buttons.
  if (GunCounter == 0) {
    for (GameObject* o : {StoreLeftbtn, Lock, Buybtn, buybtnWatchvideo}) set_active(o, false);
    set_active(SelectBtn, true);
  }
}

void Menu_Manager::Rightbtn() {
  // With five vehicles the last step starts from 3. GunCounter then becomes 4, which is above 5 -
  // 2, and the right arrow is hidden.
  if (GunCounter <= vehicle_count() - 2) browse(+1);
  if (GunCounter > vehicle_count() - 2) set_active(StoreRightbtn, false);
}

void Menu_Manager::BuyBtnFunc() {
  price = price_of(GunCounter);
  // Opens the dialog only when the coins suffice; otherwise the press has no visible effect. No
  // coins move until BuyConfirm, which checks again.
  if (price <= keys::kCoins.get()) set_active(BuyConfirmationDialog, true);
}

void Menu_Manager::BuyConfirm() {
  GameObject* panel = info_panel(GunCounter);
  // The dialog stays usable while the balance or the vehicle on show can change under it:
  // charge the price of the vehicle that is bought, and only what the player has. Vehicles 3 and 7 are never sold.
  const int shown_price = price_of(GunCounter);
  const int balance = keys::kCoins.get();
  // The ownership test also stops a second confirm from charging twice for the same vehicle.
  if (!panel || GunCounter == 0 || is_video_vehicle(GunCounter) || owned(GunCounter) || shown_price > balance) {
    platform::log("Menu_Manager: vehicle " + std::to_string(GunCounter) + " not bought (price " +
                  std::to_string(shown_price) + ", coins " + std::to_string(balance) +
                  (panel && owned(GunCounter) ? ", already owned)" : ")"));
    set_active(BuyConfirmationDialog, false);
    return;
  }
  price = shown_price;
  {
    // Owned and paid for, or neither: never one without the other.
    platform::SettingsStore::Transaction purchase;
    keys::vehicle_flag(panel->name()).set(1);
    // Uses the balance read before the checks: 800 coins and a price of 500 store 300. The text
    // below is written from the same figures, without waiting for the next update.
    keys::kCoins.set(balance - price);
  }
  write_coins_text(balance - price);
  for (GameObject* o : {Lock, Buybtn, buybtnWatchvideo}) set_active(o, false);
  set_active(SelectBtn, true);
  set_active(BuyConfirmationDialog, false);
  set_text(child(panel, 1), kOwnLabel);
}

// Only asks for the video. The unlock comes later through the handler bound in awake, and it
// applies to the vehicle on show at that moment, since the request carries no index.
void Menu_Manager::BuyByWatchVideo() { monetization::request_reward(monetization::RewardReason::BuyByWatchVideo); }
void Menu_Manager::ShowRewardedVideoAmbulanceBuy() {
  monetization::request_reward(monetization::RewardReason::AmbulanceBuy);
}
void Menu_Manager::ShowRewardedVideo() { monetization::request_reward(monetization::RewardReason::FreeCash); }

// The reward handler's work: marks the vehicle as owned without touching the coins, then puts the
// buttons in the state that a purchase leaves.
void Menu_Manager::UnlockShownVehicle() {
  // Vehicle 0 is owned from the start and keeps no flag.
  if (GameObject* panel = info_panel(GunCounter); panel && GunCounter != 0) keys::vehicle_flag(panel->name()).set(1);
  for (GameObject* o : {Buybtn, buybtnWatchvideo}) set_active(o, false);
  set_active(SelectBtn, true);
  for (GameObject* o : {BuyConfirmationDialog, Lock}) set_active(o, false);
}

// When the vehicle is refused, kWeaponNo keeps the earlier choice.
void Menu_Manager::SelectionBtn() {
  // The gameplay scene drives what is stored here: never a vehicle the player does not own.
  if (GunCounter != 0 && !owned(GunCounter)) {
    platform::log("Menu_Manager: vehicle " + std::to_string(GunCounter) + " is not owned; not selected");
    return;
  }
  keys::kWeaponNo.set(GunCounter);
}

void Menu_Manager::set_highlights(bool on) {
  for (GameObject* button : LevelBtn) set_active(child(button, kHighlightChild), on);
}

void Menu_Manager::set_typewriter(bool on) {
  if (!discText) return;
  // The typewriter starts over from the empty text each time it is switched back on.
  if (auto* typing = discText->get_component<ui_effects::Typing1>()) typing->set_enabled(on);
}

// One handler serves all level buttons and tells them apart by the selected object's name, so a
// button for level 7 must be named "7".
void Menu_Manager::LevelBtnFunc() {
  GameObject* pressed = platform::selected_object();
  int picked = 0;
  if (!pressed || !parse_level_number(pressed->name(), picked) || picked < 1) {
    platform::log("Menu_Manager: the pressed control is not a level button: " +
                  (pressed ? platform::object_path(*pressed) : std::string("none")));
    return;
  }
  // Stored even when the level turns out to be locked, which is why LevelBtnnext tests it again.
  number = picked;
  if (number <= keys::kUnlockLevel.get()) {
    // Switched off here and on again at the end of this branch, so that the description is typed
    // afresh for the level picked.
    set_typewriter(false);
    for (GameObject* button : LevelBtn) {
      // Enables the locked levels' buttons too, so that pressing one can bring up
      // LockedLevelDialog.
      set_button_enabled(button, true);
      set_active(child(button, kHighlightChild), false);
    }
    set_highlights(false);
    // Must follow the clearing above, which would otherwise remove this highlight too.
    set_active(child(pressed, kHighlightChild), true);
    set_active(Levelbtnnextbtn, true);
    set_typewriter(true);
  } else {
    set_active(LockedLevelDialog, true);
    set_highlights(false);
    set_active(Levelbtnnextbtn, false);
  }
}

void Menu_Manager::LevelBtnnext() {
  // A locked level never starts, whatever button reaches here.
  if (number < 1 || number > keys::kUnlockLevel.get()) {
    platform::log("Menu_Manager: level " + std::to_string(number) + " is locked; not started");
    return;
  }
  platform::Time::set_time_scale(1.0f);
  // Stored counting from zero, while number and the unlock level count from one: level 5 is stored
  // as 4.
  keys::kLevelNo.set(number - 1);
  set_active(Loading, true);
  if (core::LoadingManager* loader = core::LoadingManager::instance) {
    loader->LoadLevel(std::string(kGamePlayScene), std::string(kMainMenuScene));
  } else {
    platform::log("Menu_Manager: no loading screen in the scene; loading GamePlay at once");
    platform::load_scene(kGamePlayScene);
  }
}

void Menu_Manager::Coins_Reward() { keys::kCoins.set(keys::coins_plus(keys::kCoins.get(), kCoinsReward)); }

void Menu_Manager::GameSoundOFF() {
  // The stored value means muted: 1 is silent and 0 is audible. start compares with 1 when it
  // restores the click source.
  keys::kGameSound.set(1);
  if (clicksoundaudio) clicksoundaudio->mute = true;
}

void Menu_Manager::GameSoundON() {
  keys::kGameSound.set(0);
  if (clicksoundaudio) clicksoundaudio->mute = false;
}

void Menu_Manager::ClickSound() {
  if (clicksoundaudio) clicksoundaudio->play();
}

void Menu_Manager::StoreNextads() { hub::MainMenu_Ads(); }

void Menu_Manager::MoreGameBtn() { platform::device().open_url(core::links::developer_page_url()); }
void Menu_Manager::PrivacyPolicyBtn() { platform::device().open_url(core::links::kPrivacyPolicyUrl); }
void Menu_Manager::RateUSBtn() { platform::device().open_url(core::links::market_details_url(platform::device().application_id())); }
void Menu_Manager::Quityes() { platform::quit_application(); }

AMB_REGISTER_COMPONENT(Menu_Manager) {
  b.static_field(&Menu_Manager::instance);
  b.field("StoreObject", &Menu_Manager::StoreObject);
  b.field("InfoPanel", &Menu_Manager::InfoPanel);
  b.field("VehiclePrice", &Menu_Manager::VehiclePrice);
  b.field("LevelBtn", &Menu_Manager::LevelBtn);
  b.field("PriceTxt", &Menu_Manager::PriceTxt);
  b.field("coins", &Menu_Manager::coins);
  b.field("Lock", &Menu_Manager::Lock);
  b.field("Buybtn", &Menu_Manager::Buybtn);
  b.field("buybtnWatchvideo", &Menu_Manager::buybtnWatchvideo);
  b.field("SelectBtn", &Menu_Manager::SelectBtn);
  b.field("BuyConfirmationDialog", &Menu_Manager::BuyConfirmationDialog);
  b.field("StoreLeftbtn", &Menu_Manager::StoreLeftbtn);
  b.field("StoreRightbtn", &Menu_Manager::StoreRightbtn);
  b.field("Levelbtnnextbtn", &Menu_Manager::Levelbtnnextbtn);
  b.field("LockedLevelDialog", &Menu_Manager::LockedLevelDialog);
  b.field("LevelSelectionPanel", &Menu_Manager::LevelSelectionPanel);
  b.field("levelcontest", &Menu_Manager::levelcontest);
  b.field("discText", &Menu_Manager::discText);
  b.field("Loading", &Menu_Manager::Loading);
  b.field("SirenVolume", &Menu_Manager::SirenVolume);
  b.field("clicksoundaudio", &Menu_Manager::clicksoundaudio);
  b.field("number", &Menu_Manager::number);
  b.field("GunCounter", &Menu_Manager::GunCounter);
  b.field("price", &Menu_Manager::price);
  b.field("exitcheck", &Menu_Manager::exitcheck);
  b.op("LeftBtn", &Menu_Manager::LeftBtn);
  b.op("Rightbtn", &Menu_Manager::Rightbtn);
  b.op("BuyBtnFunc", &Menu_Manager::BuyBtnFunc);
  b.op("BuyConfirm", &Menu_Manager::BuyConfirm);
  b.op("BuyByWatchVideo", &Menu_Manager::BuyByWatchVideo);
  b.op("ShowRewardedVideoAmbulanceBuy", &Menu_Manager::ShowRewardedVideoAmbulanceBuy);
  b.op("ShowRewardedVideo", &Menu_Manager::ShowRewardedVideo);
  b.op("UnlockShownVehicle", &Menu_Manager::UnlockShownVehicle);
  b.op("SelectionBtn", &Menu_Manager::SelectionBtn);
  b.op("LevelBtnFunc", &Menu_Manager::LevelBtnFunc);
  b.op("LevelBtnnext", &Menu_Manager::LevelBtnnext);
  b.op("Coins_Reward", &Menu_Manager::Coins_Reward);
  b.op("GameSoundOFF", &Menu_Manager::GameSoundOFF);
  b.op("GameSoundON", &Menu_Manager::GameSoundON);
  b.op("ClickSound", &Menu_Manager::ClickSound);
  b.op("StoreNextads", &Menu_Manager::StoreNextads);
  b.op("MoreGameBtn", &Menu_Manager::MoreGameBtn);
  b.op("PrivacyPolicyBtn", &Menu_Manager::PrivacyPolicyBtn);
  b.op("RateUSBtn", &Menu_Manager::RateUSBtn);
  b.op("Quityes", &Menu_Manager::Quityes);
  // update passes this same string to invoke, so the two have to change together or the exit
  // window would not close.
  b.op("waitfor3secexit", &Menu_Manager::waitfor3secexit);
}

}  // namespace menu
