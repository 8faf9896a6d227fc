// The mission display: countdown, pause, revive, minimap zoom, coin texts, and the result screen with its tally.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "monetization/reward_handlers.h"
#include "platform/audio.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace gameplay {

/// The gameplay scene's display controller. The in-mission half lives in ui_manager.cpp,
/// the result screen (MissionClearFunc and its tally) in mission_result.cpp.
class _UIManager : public platform::Component {
  AMB_COMPONENT(_UIManager)
 public:
  static _UIManager* instance;
  /// Coins counted per second of game time by every tally routine.
  static constexpr float kTallyRate = 2000.0f;
  /// Below this many seconds left the low-time warning starts.
  static constexpr float kWarningSeconds = 11.0f;

  // In-mission display.
  platform::Image* PickPatientBar = nullptr;
  platform::CanvasGroup* Controler = nullptr;
  platform::GameObject* Loading = nullptr;
  platform::AudioSource* clicksound = nullptr;
  platform::GameObject* FadeInOut = nullptr;
  platform::Text* Timer = nullptr;
  platform::Text* totalEarningText = nullptr;
  platform::Text* pauseTotalEarningText = nullptr;
  int leveltime = 0;
  platform::GameObject* Map = nullptr;
  platform::GameObject* RevivePanel = nullptr;
  platform::GameObject* SirenSound = nullptr;
  platform::GameObject* bgmusic = nullptr;
  platform::Camera* Mapcam = nullptr;
  platform::AudioSource* SirenVolume = nullptr;
  platform::AudioSource* ComOrFailAudioSource = nullptr;
  std::shared_ptr<platform::AudioClip> timersoundclip;
  platform::GameObject* pedestrianDialogue = nullptr;
  platform::GameObject* checkPSave = nullptr;
  std::shared_ptr<platform::AudioClip> checkpSaveclip;
  int zoomsize = 50;
  bool zoomin = false;
  bool zoomout = false;
  float time = 0.0f;
  int timeint = 0;
  bool onetimecheckComFailed = false;
  bool awiFazool = false;
  /// Informational log lines (the warning beeps); off unless set in the scene or a test.
  bool logInfo = false;

  // Result screen.
  platform::GameObject* MissionClear = nullptr;
  platform::Text* levelearningText = nullptr;
  platform::Text* timeRewardText = nullptr;
  platform::Text* netEarningText = nullptr;
  float currentDisplayScore = 0.0f;
  float currentDisplayScore1 = 0.0f;
  float currentDisplayScore2 = 0.0f;
  float currentDisplayScoreDownNet = 0.0f;
  float currentDisplayScoreTotalEarning = 0.0f;
  float counterLevelEarning = 0.0f;
  float counterTimeEarning = 0.0f;
  float counterNetEarning = 0.0f;
  float counterTotalEarning = 0.0f;
  platform::GameObject* animatedCoin = nullptr;
  platform::GameObject* nextButton = nullptr;
  platform::GameObject* ReplyButton = nullptr;
  std::vector<platform::Button*> IntrecButtons;
  platform::Text* gameoverDisplyText = nullptr;
  platform::GameObject* Stars = nullptr;
  platform::GameObject* LevelNextBtn = nullptr;
  platform::Text* ComDoubleRewardtxt = nullptr;
  platform::GameObject* DoubleRewardPanel = nullptr;
  platform::GameObject* SkipMissionPanel = nullptr;
  std::shared_ptr<platform::AudioClip> comClip;
  std::shared_ptr<platform::AudioClip> failClip;
  platform::Text* skipMissionText = nullptr;

  void start() override;
  void on_destroy() override;
  void update() override;

  // Buttons of the mission display.
  void PauseBtn();
  void ResumeBtn();
  void ReplyBtn();
  void MainMenu();
  void ClickButton();
  void MapZoomDown() { zoomin = true; }
  void MapZoomUp() { zoomin = false; }
  void MapZoomoutDown() { zoomout = true; }
  void MapZoomoutUp() { zoomout = false; }
  void ShowRewardedVideo();
  void NoThanksRevive();
  void ShowRewardedVideoFreeCash();
  void WatchVideo1000();
  void updatecoinsText();
  void MoreGameBtn();
  void PrivacyPolicyBtn();
  void RateUSBtn();

  /// Plays the checkpoint sound on the click source.
  void CheckPointSound();
  /// Ends the run as failed: "GameOver" = "Crash", then the result screen; nothing once that screen is open.
  void GameoverDialog();
  /// Restarts the countdown at the full limit after a revive; the warning does not come back.
  void ReviveTimeReset();
  /// The low-time beep, once a second, with a red timer.
  void TimerSound();
  /// The countdown text of a number of seconds: minutes (within the hour) and seconds, "mm:ss".
  std::string SetTimeSpan(float seconds) { return time_span_text(seconds); }
  static std::string time_span_text(float seconds);

  // Result screen (mission_result.cpp).
  /// Ends the run, rates it, pays it and starts the tally; a second call in the same scene does nothing.
  void MissionClearFunc();
  void DoubleRewardFunction();
  void NoThanksDoubleReward();
  void DoDoubleReward();
  void SkipMissionFunction();
  void NoThanksSkipMission();
  void DoSkipMission();
  void Nextbtn();
  void NewRate();
  void CountUpToTarget() { start_routine(count_up_to_target()); }
  void CountUpToTime() { start_routine(count_up_to_time()); }
  void CountUpToNet() { start_routine(count_up_to_net()); }
  void CountUpToNetDouble() { start_routine(count_up_to_net_double()); }
  void CountDownToNet() { start_routine(count_down_to_net()); }
  void CountUpToTotalEarning() { start_routine(count_up_to_total_earning()); }

  /// Stars for the whole seconds left against the limit: 1, 2 or 3.
  static int stars_for(int seconds_left, int limit);

 private:
  void set_timer_colour(platform::Color c);
  /// Ends the low-time beep: the run is over, however it ended.
  void stop_time_warning();
  void set_buttons_interactable(bool on);

  platform::Routine count_up_to_target();
  platform::Routine count_up_to_time();
  platform::Routine count_up_to_net();
  platform::Routine count_up_to_net_double();
  platform::Routine count_down_to_net();
  platform::Routine count_up_to_total_earning();

  bool result_open_ = false;  // MissionClearFunc ran in this scene
  bool coins_paid_ = false;   // the tally's total reached the store
  int paid_total_ = 0;        // the balance the tally ends on, exact (counterTotalEarning is its float)
  monetization::RewardHandler reward_;  // the result screen's and the coin rewards, while this is the display
};

}  // namespace gameplay
