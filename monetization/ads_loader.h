// The ad hub: placements, their sequences and rotation counters, the rewarded request, and the debug log.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"

namespace monetization {

class UAnalytical;

/// Decides which ad network shows the ad of each placement. One hub per run: it survives scene changes,
/// and a second copy (the hub's scene loaded again) destroys itself.
class AdsLoader : public platform::Component {
  AMB_COMPONENT(AdsLoader)
 public:
  static AdsLoader* instance;

  UAnalytical* Analyticals = nullptr;
  std::vector<std::string> NotificationStrings = std::vector<std::string>(7);
  bool DebugPackage = false;
  bool SendNotifications = false;
  std::string DefaultAdsSequenceTemplete;
  std::string RemoteSettingSequence;
  std::vector<int> intSequence;
  std::vector<std::string> splitstr;
  // Four zeros until the first frame parses the sequence string; slots it does not reach keep them.
  std::vector<int> MainMenuSequence = std::vector<int>(4);
  std::vector<int> PauseMenuSequence = std::vector<int>(4);
  std::vector<int> PauseRestartSequence = std::vector<int>(4);
  std::vector<int> PauseHomeSequence = std::vector<int>(4);
  std::vector<int> GameOverHomeSequence = std::vector<int>(4);
  std::vector<int> GameOverNextSequence = std::vector<int>(4);
  std::vector<int> GameOverRestartSequence = std::vector<int>(4);
  std::vector<int> FreeCashSequence = std::vector<int>(4);
  int MainMenu_Ads_Counter = 0;
  int PauseMenuAds_Counter = 0;
  int Pause_RestartAds_Counter = 0;
  int Pause_HomeAds_Counter = 0;
  int GameOver_HomeAds_Counter = 0;
  int GameOver_NextAds_Counter = 0;
  int GameOver_RestartAds_Counter = 0;
  int FreeCash_Counter = 0;
  float TotalGamePlayTime = 0.0f;

  AdsLoader();

  void awake() override;
  void start() override;
  void late_update() override;
  void on_destroy() override;

  // Placement requests.
  void MainMenu_Ads();
  void PauseMenuAds();
  void Pause_RestartAds();
  void Pause_HomeAds();
  void GameOver_HomeAds();
  void GameOver_NextAds();
  void GameOver_RestartAds();
  /// Every rewarded video that grants a reward: marks the free-cash flags, then requests "Rewarded".
  void FreeCash();
  /// The daily calendar's doubling video: requests "Rewarded", then marks "DoubleDailyReward".
  void DoubleDailyReward();

  // The dispatcher and its steps.
  void RequestAdSequence(std::vector<int> adsequence, std::string type);
  void RunIntertitialSequence(std::vector<int> adsequence, int counter);
  void RunVideoAdSequence(std::vector<int> adsequence, int counter);
  bool RequestInterstitialAd(int adid);
  bool RequestVideoAd(int adid);
  /// Reads "AdsSequence" and fills the eight sequences; false when a piece was not an integer.
  bool ParseSequences();
  /// A debug line, shown only while DebugPackage is on.
  void Log(std::string lg);
  /// Log through the live hub, when there is one.
  static void debug(const std::string& line);

  // Direct operations, for test screens: one adapter, no sequence, no counter; phones only.
  void ShowNetworkA_Onnly();
  void ShowNetworkA_Rewarded();
  void ShowNetworkBInterstitialAd();
  void ShowNetworkBRewarded();
  void ShowNetworkC_VideoAd();
  void ShowNetworkC_RewardedVideo();
  void ShowNetworkDInterstitial();
  void ShowNetworkDRewarded();

  // Banners, shown by NetworkA while "AdsAmount" is not 0 (phones only).
  void ShowBanner_Top();
  void ShowBanner_Bottom();
  void ShowBanner_TopLeft();
  void ShowBanner_TopRight();
  void ShowBanner_BottomLeft();
  void ShowBanner_BottomRight();
  void ShowBanner_Center();
  void HideBanner();
  void DestroyBanners();
  void ShowNetworkBBannerAd();

  // Analytics events (engine custom event through Analyticals, and an app event).
  void GameQuitLogEvent();
  void OpenGarageEventLog();
  void OpenShopEventLog();
  void MissionOrLevelStartedEventLog(int MissionNumber);
  void MissionResultEventLog(int LevelScore, bool IsMissionSuccessful);
  void ItemPurchaseEventLog(std::string ItemName, int ItemPrice);
  void PauseEventLog();
  void BackToMenuFromPauseEventLog();
  void BackToMenuFromMissionResultEventLog();
  void NextFromMissionResultEventLog();
  /// "h:m:s" without leading zeros.
  static std::string ConvertToTime(float Seconds);
  /// ConvertToTime as a registered operation.
  std::string convert_to_time_op(float Seconds) { return ConvertToTime(Seconds); }

  /// True on the phone builds (Android, iPhone), where ads are shown.
  static bool on_phone();

 private:
  bool banner_allowed() const;
  void show_banner(int position);
  void engine_event(const std::string& name);
  void app_event(const char* name, float value, const char* key, const char* text);
  // The play-time clock adds frames in double precision; TotalGamePlayTime shows the sum.
  double play_clock_ = 0;
};

}  // namespace monetization
