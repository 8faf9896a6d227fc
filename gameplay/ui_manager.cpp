// The mission display's in-mission half: start-up, countdown and warning, revive choices, pause and scene buttons,
// minimap zoom, coin texts and link buttons.
#include "gameplay/ui_manager.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/settings_keys.h"
#include "core/store_links.h"
#include "gameplay/hub_calls.h"
#include "gameplay/level_handler.h"
#include "gameplay/player.h"
#include "monetization/reward_request.h"
#include "platform/car_controller.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/time.h"
#include "ui_effects/bubble_fast.h"

namespace gameplay {

using platform::GameObject;

// Runs the mission display from scene start until the result screen takes over. `start` loads the
// level's limit into `time` and binds the reward handler; `update` then counts down, starts the
// low-time beep and, once time is below zero, goes through `GameoverDialog` to `MissionClearFunc`.
// `onetimecheckComFailed` closes the countdown for good, while `result_open_` stops a late failure
// from replacing an outcome already reached. The buttons work on shared state: the time scale, the
// listener volume and the stored coins. `instance` and the reward handler both refer to this
// object, so `on_destroy` has to let go of them.
_UIManager* _UIManager::instance = nullptr;

using monetization::RewardReason;
// These are the reasons the handler bound in `start` answers. Revive is not among them, although
// `ShowRewardedVideo` requests it.
const monetization::RewardOwner kRewardOwner{"_UIManager",
                                             {RewardReason::DoubleReward, RewardReason::SkipMission,
                                              RewardReason::Coins1000, RewardReason::Coins100}};

namespace {

constexpr platform::Color kRed{1, 0, 0, 1};
constexpr platform::Color kBlack{0, 0, 0, 1};
constexpr int kMaxZoom = 200;
constexpr int kMinZoom = 50;

void set_active(GameObject* o, bool on) {
  if (o) o->set_active(on);
}

// A missing widget, or one without the bubble effect on its object, is passed over, so callers
// need not check.
void set_bubble(platform::Component* widget, bool on) {
  if (!widget) return;
  if (auto* bubble = widget->game_object().get_component<ui_effects::BubbleFast>()) bubble->set_enabled(on);
}

/// The time limit of the level being played, or `fallback` when the level data does not name one.
int level_limit(int fallback) {
  // The stored level number is used as a zero-based index: 0 reads the first entry of
  // `LevelTimer`. No live handler, a negative number or one past the end gives the fallback.
  LevelHandler* level = LevelHandler::live();
  const int index = keys::kLevelNo.get();
  if (!level || index < 0 || static_cast<std::size_t>(index) >= level->LevelTimer.size()) return fallback;
  return level->LevelTimer[static_cast<std::size_t>(index)];
}

}  // namespace

// The slot must not outlive the scene: a late reward or call would reach freed memory.
void _UIManager::on_destroy() {
  // Another display may have put itself in the slot since, so only this object's own entry is
  // cleared.
  if (instance == this) instance = nullptr;
  reward_.reset();
}

void _UIManager::start() {
  platform::Time::set_time_scale(1.0f);
  // Leaving the pause through `ReplyBtn` restores the time scale but not the listener volume, so a
  // replayed mission gets its sound back here.
  platform::AudioListener::set_volume(1.0f);
  instance = this;
  reward_.bind(kRewardOwner, [this](RewardReason reason) {
    if (reason == RewardReason::DoubleReward) return DoDoubleReward();
    if (reason == RewardReason::SkipMission) return DoSkipMission();
    updatecoinsText();  // a coin reward: the coins are paid, the texts follow
  });
  // A stored 1 means that sound is off.
  if (clicksound) clicksound->mute = keys::kGameSound.get() == 1;
  if (!LevelHandler::live()) {
    // The set-up stopped on bad level data (and said why): no countdown runs to a result screen.
    onetimecheckComFailed = true;
  } else {
    // A level without an entry starts at 0 seconds, so the run times out as soon as any game time
    // has passed.
    leveltime = level_limit(0);
    time = static_cast<float>(leveltime);
  }
  updatecoinsText();
  // Read without a default here, so a player who never moved the settings slider drives with no tilt.
  platform::car_controller_settings().tilt_sensitivity = keys::kGyro.get();
  // One stored volume sets the siren, the result sound and the music. The click source is left at
  // its own volume and is only muted or unmuted above.
  const float volume = keys::kVolume.get();
  if (SirenVolume) SirenVolume->volume = volume;
  if (ComOrFailAudioSource) ComOrFailAudioSource->volume = volume;
  if (bgmusic) {
    if (auto* music = bgmusic->get_component<platform::AudioSource>()) music->volume = volume;
  }
  hub::ShowBanner_Top();
}

void _UIManager::update() {
  if (!onetimecheckComFailed) {
    // `awiFazool` lets this block run once; without it each frame under the limit would start
    // another repeating beep. `ReviveTimeReset` leaves it set, which is why a revived run gets no
    // second warning.
    if (time < kWarningSeconds && !awiFazool) {
      awiFazool = true;
      set_bubble(Timer, true);
      invoke_repeating("TimerSound", 0.0f, 1.0f);
    }
    if (time >= 0.0f) {
      // Taken before the subtraction, so it holds the whole seconds left at the start of the frame
      // and cannot be negative: 42.7 gives 42.
      timeint = static_cast<int>(time);
      // The clock stands still while the revive offer is on screen, so choosing costs the player
      // no time.
      if (!RevivePanel || !RevivePanel->active_self()) time -= platform::Time::delta_time();
      // The subtraction can take `time` just below zero. At -0.02 both parts truncate to 0, so the
      // text is still "00:00", and the time-out follows in the next frame.
      if (Timer) Timer->text = SetTimeSpan(time);
    } else {
      // The beep is cancelled first, or it would go on after the run. The time-out is stored
      // before `GameoverDialog`, because that call goes straight on to the result screen.
      stop_time_warning();
      onetimecheckComFailed = true;
      keys::kTimeU.set(keys::kTimedOut);
      GameoverDialog();
    }
  }
  // The size moves one unit per frame while the button is held. The limit is tested before the
  // step, so a held button comes to rest at 201, or at 49 when zooming out.
  if (zoomin && zoomsize <= kMaxZoom) {
    ++zoomsize;
    if (Mapcam) Mapcam->orthographic_size = static_cast<float>(zoomsize);
  }
  if (zoomout && zoomsize >= kMinZoom) {
    --zoomsize;
    if (Mapcam) Mapcam->orthographic_size = static_cast<float>(zoomsize);
  }
}

std::string _UIManager::time_span_text(float seconds) {
  // A time span keeps whole milliseconds, rounded half away from zero; its parts truncate toward zero.
  const long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
  // 75.5 seconds is 75500 ms, which gives 1 and 15, so "01:15". Minutes wrap at the hour: 3600
  // seconds reads "00:00".
  const long long minutes = (ms / 60000) % 60;
  const long long secs = (ms / 1000) % 60;
  char text[16];
  // Each part carries its own sign, so -61.2 seconds becomes "-01:-01". That longest form takes
  // seven characters and fits the buffer.
  std::snprintf(text, sizeof text, "%s%02lld:%s%02lld", minutes < 0 ? "-" : "", minutes < 0 ? -minutes : minutes,
                secs < 0 ? "-" : "", secs < 0 ? -secs : secs);
  return text;
}

void _UIManager::TimerSound() {
  if (clicksound && timersoundclip) clicksound->play_one_shot(timersoundclip);
  set_timer_colour(kRed);
  if (logInfo) platform::log("_UIManager: low-time beep");
}

void _UIManager::stop_time_warning() { cancel_invoke("TimerSound"); }

void _UIManager::set_timer_colour(platform::Color c) {
  if (Timer) Timer->color = c;
}

void _UIManager::GameoverDialog() {
  // A failure after the result screen opened (a revive offer lapsing after the delivery) must not turn the
  // delivered outcome into a crash: the tally reads the outcome when it finishes.
  if (result_open_) return;
  // Stored before the result screen opens, so the outcome is in place by the time the tally looks
  // for it.
  keys::kGameOver.set(keys::kCrash);
  MissionClearFunc();
  hub::HideBanner();
}

void _UIManager::CheckPointSound() {
  if (clicksound && checkpSaveclip) clicksound->play_one_shot(checkpSaveclip);
}

void _UIManager::ReviveTimeReset() {
  // Cancelled before the timer turns black, since a further beep would paint it red again.
  cancel_invoke("TimerSound");
  set_bubble(Timer, false);
  // If the level data no longer names a limit, the one read in `start` is used again.
  time = static_cast<float>(level_limit(leveltime));
  set_timer_colour(kBlack);
}

void _UIManager::ShowRewardedVideo() { monetization::request_reward(monetization::RewardReason::Revive); }

void _UIManager::NoThanksRevive() {
  if (_Player::instance) _Player::instance->CancelReviveInvoke();
  // Hiding the panel also ends the hold it has on the countdown in `update`.
  set_active(RevivePanel, false);
  GameoverDialog();
}

// This only asks for the reward. The coin texts change later, when the handler bound in `start` is
// called.
void _UIManager::ShowRewardedVideoFreeCash() { monetization::request_reward(monetization::RewardReason::Coins100); }

void _UIManager::WatchVideo1000() { monetization::request_reward(monetization::RewardReason::Coins1000); }

// Reads the stored balance afresh instead of adding to the number shown, so it may be called any
// number of times, but only after the coins have been stored.
void _UIManager::updatecoinsText() {
  const std::string coins = std::to_string(keys::kCoins.get());
  if (totalEarningText) totalEarningText->text = coins;
  if (pauseTotalEarningText) pauseTotalEarningText->text = coins;
}

void _UIManager::PauseBtn() {
  hub::PauseMenuAds();
  platform::AudioListener::set_volume(0.0f);
  ClickButton();
  // With the time scale at 0 `update` subtracts nothing, so the countdown keeps its value until
  // `ResumeBtn`.
  platform::Time::set_time_scale(0.0f);
  hub::HideBanner();
}

void _UIManager::ResumeBtn() {
  // The volume comes back before the click is played, so that the click can be heard.
  platform::AudioListener::set_volume(1.0f);
  ClickButton();
  platform::Time::set_time_scale(1.0f);
  hub::ShowBanner_Top();
}

void _UIManager::ReplyBtn() {
  // Pressed from the pause menu, this finds the time scale at 0; it is set back before the loading
  // display and the scene change.
  platform::Time::set_time_scale(1.0f);
  ClickButton();
  hub::GameOver_RestartAds();
  set_active(Loading, true);
  hub::LoadLevel("GamePlay", "MainMenu");
}

void _UIManager::MainMenu() {
  platform::Time::set_time_scale(1.0f);
  ClickButton();
  hub::GameOver_HomeAds();
  set_active(Loading, true);
  hub::LoadLevel("MainMenu", "MainMenu");
}

// Plays the source's own clip. The beep and the checkpoint sound share this source as one-shots,
// which leaves that clip in place.
void _UIManager::ClickButton() {
  if (clicksound) clicksound->play();
}

void _UIManager::MoreGameBtn() { platform::device().open_url(core::links::developer_page_url()); }

void _UIManager::PrivacyPolicyBtn() { platform::device().open_url(core::links::kPrivacyPolicyUrl); }

void _UIManager::RateUSBtn() { platform::device().open_url(core::links::market_details_url(platform::device().application_id())); }

// The quoted names are separate from the members. Renaming `TimerSound`, for example, changes
// neither its entry here nor the strings given to `invoke_repeating` and `cancel_invoke`.
AMB_REGISTER_COMPONENT(_UIManager) {
  b.static_field(&_UIManager::instance);
  b.field("PickPatientBar", &_UIManager::PickPatientBar);
  b.field("Controler", &_UIManager::Controler);
  b.field("Loading", &_UIManager::Loading);
  b.field("clicksound", &_UIManager::clicksound);
  b.field("FadeInOut", &_UIManager::FadeInOut);
  b.field("Timer", &_UIManager::Timer);
  b.field("totalEarningText", &_UIManager::totalEarningText);
  b.field("pauseTotalEarningText", &_UIManager::pauseTotalEarningText);
  b.field("leveltime", &_UIManager::leveltime);
  b.field("Map", &_UIManager::Map);
  b.field("RevivePanel", &_UIManager::RevivePanel);
  b.field("SirenSound", &_UIManager::SirenSound);
  b.field("bgmusic", &_UIManager::bgmusic);
  b.field("Mapcam", &_UIManager::Mapcam);
  b.field("SirenVolume", &_UIManager::SirenVolume);
  b.field("ComOrFailAudioSource", &_UIManager::ComOrFailAudioSource);
  b.field("timersoundclip", &_UIManager::timersoundclip);
  b.field("pedestrianDialogue", &_UIManager::pedestrianDialogue);
  b.field("checkPSave", &_UIManager::checkPSave);
  b.field("checkpSaveclip", &_UIManager::checkpSaveclip);
  b.field("zoomsize", &_UIManager::zoomsize);
  b.field("zoomin", &_UIManager::zoomin);
  b.field("zoomout", &_UIManager::zoomout);
  b.field("time", &_UIManager::time);
  b.field("timeint", &_UIManager::timeint);
  b.field("onetimecheckComFailed", &_UIManager::onetimecheckComFailed);
  b.field("awiFazool", &_UIManager::awiFazool);
  b.field("logInfo", &_UIManager::logInfo);
  b.field("MissionClear", &_UIManager::MissionClear);
  b.field("levelearningText", &_UIManager::levelearningText);
  b.field("timeRewardText", &_UIManager::timeRewardText);
  b.field("netEarningText", &_UIManager::netEarningText);
  b.field("currentDisplayScore", &_UIManager::currentDisplayScore);
  b.field("currentDisplayScore1", &_UIManager::currentDisplayScore1);
  b.field("currentDisplayScore2", &_UIManager::currentDisplayScore2);
  b.field("currentDisplayScoreDownNet", &_UIManager::currentDisplayScoreDownNet);
  b.field("currentDisplayScoreTotalEarning", &_UIManager::currentDisplayScoreTotalEarning);
  b.field("counterLevelEarning", &_UIManager::counterLevelEarning);
  b.field("counterTimeEarning", &_UIManager::counterTimeEarning);
  b.field("counterNetEarning", &_UIManager::counterNetEarning);
  b.field("counterTotalEarning", &_UIManager::counterTotalEarning);
  b.field("animatedCoin", &_UIManager::animatedCoin);
  b.field("nextButton", &_UIManager::nextButton);
  b.field("ReplyButton", &_UIManager::ReplyButton);
  b.field("IntrecButtons", &_UIManager::IntrecButtons);
  b.field("gameoverDisplyText", &_UIManager::gameoverDisplyText);
  b.field("Stars", &_UIManager::Stars);
  b.field("LevelNextBtn", &_UIManager::LevelNextBtn);
  b.field("ComDoubleRewardtxt", &_UIManager::ComDoubleRewardtxt);
  b.field("DoubleRewardPanel", &_UIManager::DoubleRewardPanel);
  b.field("SkipMissionPanel", &_UIManager::SkipMissionPanel);
  b.field("comClip", &_UIManager::comClip);
  b.field("failClip", &_UIManager::failClip);
  b.field("skipMissionText", &_UIManager::skipMissionText);

  b.op("PauseBtn", &_UIManager::PauseBtn);
  b.op("ResumeBtn", &_UIManager::ResumeBtn);
  b.op("ReplyBtn", &_UIManager::ReplyBtn);
  b.op("MainMenu", &_UIManager::MainMenu);
  b.op("ClickButton", &_UIManager::ClickButton);
  b.op("MapZoomDown", &_UIManager::MapZoomDown);
  b.op("MapZoomUp", &_UIManager::MapZoomUp);
  b.op("MapZoomoutDown", &_UIManager::MapZoomoutDown);
  b.op("MapZoomoutUp", &_UIManager::MapZoomoutUp);
  b.op("ShowRewardedVideo", &_UIManager::ShowRewardedVideo);
  b.op("NoThanksRevive", &_UIManager::NoThanksRevive);
  b.op("ShowRewardedVideoFreeCash", &_UIManager::ShowRewardedVideoFreeCash);
  b.op("WatchVideo1000", &_UIManager::WatchVideo1000);
  b.op("updatecoinsText", &_UIManager::updatecoinsText);
  b.op("MoreGameBtn", &_UIManager::MoreGameBtn);
  b.op("PrivacyPolicyBtn", &_UIManager::PrivacyPolicyBtn);
  b.op("RateUSBtn", &_UIManager::RateUSBtn);
  b.op("CheckPointSound", &_UIManager::CheckPointSound);
  b.op("GameoverDialog", &_UIManager::GameoverDialog);
  b.op("ReviveTimeReset", &_UIManager::ReviveTimeReset);
  b.op("TimerSound", &_UIManager::TimerSound);
  b.op("SetTimeSpan", &_UIManager::SetTimeSpan);
  b.op("MissionClearFunc", &_UIManager::MissionClearFunc);
  b.op("DoubleRewardFunction", &_UIManager::DoubleRewardFunction);
  b.op("NoThanksDoubleReward", &_UIManager::NoThanksDoubleReward);
  b.op("DoDoubleReward", &_UIManager::DoDoubleReward);
  b.op("SkipMissionFunction", &_UIManager::SkipMissionFunction);
  b.op("NoThanksSkipMission", &_UIManager::NoThanksSkipMission);
  b.op("DoSkipMission", &_UIManager::DoSkipMission);
  b.op("Nextbtn", &_UIManager::Nextbtn);
  b.op("NewRate", &_UIManager::NewRate);
  // This and the five below only start a routine, so they return before the count has finished.
  b.op("CountUpToTarget", &_UIManager::CountUpToTarget);
  b.op("CountUpToTime", &_UIManager::CountUpToTime);
  b.op("CountUpToNet", &_UIManager::CountUpToNet);
  b.op("CountUpToNetDouble", &_UIManager::CountUpToNetDouble);
  b.op("CountDownToNet", &_UIManager::CountDownToNet);
  b.op("CountUpToTotalEarning", &_UIManager::CountUpToTotalEarning);
}

}  // namespace gameplay
