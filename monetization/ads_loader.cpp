// The ad hub's placements: sequences from the remote string, rotation counters and fall-through.
#include "monetization/ads_loader.h"

#include <array>
#include <exception>

#include "core/settings_keys.h"
#include "monetization/ad_debug_log.h"
#include "monetization/ad_sequence.h"
#include "monetization/network_a.h"
#include "monetization/network_b.h"
#include "monetization/network_c.h"
#include "monetization/network_d.h"
#include "monetization/reward_hook.h"
#include "monetization/u_analytical.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/remote_settings.h"
#include "platform/time.h"

namespace monetization {

// Chooses which ad network serves each placement. start has ParseSequences turn the remote string
// into eight lists of four codes. A placement method then hands its list and name to
// RequestAdSequence, which finds the row of kPlacements with that name, tries the codes in the
// order set by the row's counter until an adapter reports success, and moves the counter on. The
// static instance, claimed in awake, is how code outside the hub reaches it.
AdsLoader* AdsLoader::instance = nullptr;

namespace {

// Must equal the name in the last row of kPlacements: RequestAdSequence finds the row by that name
// and picks the video walk by this constant.
constexpr std::string_view kRewarded = "Rewarded";

// Ties a placement's name to its list and counter through member pointers, so that parsing and
// dispatch can loop over rows. name is matched against the request type; the two labels only begin
// debug lines.
struct Placement {
  const char* name;
  const char* label;
  const char* sequence_label;
  std::vector<int> AdsLoader::*sequence;
  int AdsLoader::*counter;
};

// In the order of the sequence string: placement p takes pieces 4p to 4p + 3.
const std::array<Placement, kPlacementCount> kPlacements = {{
    {"MainMenu_Ads", "MainMenu_Ads counter: ", "MainMenuSequence: ", &AdsLoader::MainMenuSequence,
     &AdsLoader::MainMenu_Ads_Counter},
    {"PauseMenuAds", "PauseMenuAds counter: ", "PauseMenuSequence: ", &AdsLoader::PauseMenuSequence,
     &AdsLoader::PauseMenuAds_Counter},
    {"Pause_RestartAds", "Pause_RestartAds counter: ", "PauseRestartSequence: ", &AdsLoader::PauseRestartSequence,
     &AdsLoader::Pause_RestartAds_Counter},
    {"Pause_HomeAds", "Pause_HomeAds counter: ", "PauseHomeSequence: ", &AdsLoader::PauseHomeSequence,
     &AdsLoader::Pause_HomeAds_Counter},
    {"GameOver_HomeAds", "GameOver_HomeAds counter: ", "GameOverHomeSequence: ", &AdsLoader::GameOverHomeSequence,
     &AdsLoader::GameOver_HomeAds_Counter},
    {"GameOver_NextAds", "GameOver_NextAds counter: ", "GameOverNextSequence: ", &AdsLoader::GameOverNextSequence,
     &AdsLoader::GameOver_NextAds_Counter},
    {"GameOver_RestartAds", "GameOver_RestartAds counter: ", "GameOverRestartSequence: ",
     &AdsLoader::GameOverRestartSequence, &AdsLoader::GameOver_RestartAds_Counter},
    {"Rewarded", "Free Cash counter: ", "FreeCashSequence: ", &AdsLoader::FreeCashSequence,
     &AdsLoader::FreeCash_Counter},
}};

// Steps 0, 1, 2, 3 and back to 0. A counter set to 7 from outside makes one request that tries
// nothing, then returns to 0 here.
int next_counter(int n) { return n < 3 ? n + 1 : 0; }

}  // namespace

// The built-in string is held in a member because ParseSequences passes that member as the default
// for the remote value.
AdsLoader::AdsLoader() : DefaultAdsSequenceTemplete(kDefaultAdsSequence) {}

bool AdsLoader::on_phone() {
  const platform::RuntimePlatform p = platform::device().platform();
  return p == platform::RuntimePlatform::Android || p == platform::RuntimePlatform::IPhone;
}

// Settles which copy is the hub before start runs; start relies on that to tell the live hub from
// a copy.
void AdsLoader::awake() {
  if (instance && instance != this) {
    // The hub's scene was loaded again: the first hub stays, this copy goes.
    platform::destroy(&game_object());
    // Without this return the copy would go on to take the pointer and be marked to survive scene
    // loads.
    return;
  }
  instance = this;
  platform::dont_destroy_on_load(&game_object());
}

void AdsLoader::on_destroy() {
  // A copy being destroyed must leave the pointer alone, or callers would find no hub while the
  // first one still lives.
  if (instance == this) instance = nullptr;
}

void AdsLoader::start() {
  if (instance != this) return;  // a copy on its way out
  platform::device().set_sleep_timeout(-1);
  // A broken remote string is logged by the parse; the rest of the start-up still runs.
  ParseSequences();
  Log("Analytics: no app-events SDK in this build; initialised: false");
}

void AdsLoader::late_update() {
  // Scaled time: a paused game (time scale 0) does not count as play.
  TotalGamePlayTime += platform::Time::delta_time();
}

// Reads the text, parses it, lays the codes over a copy of the current lists and writes the lists
// back. Starting from the current codes is what lets a partly bad string change only the slots
// before the bad piece: "3,1,x,0" puts 3 and 1 in the first two slots of MainMenuSequence and
// leaves the other 30 slots as they were.
bool AdsLoader::ParseSequences() {
  RemoteSettingSequence = platform::RemoteSettings::get_string("AdsSequence", DefaultAdsSequenceTemplete);
  SequenceParse parse = parse_sequence_string(RemoteSettingSequence);
  // These two members mirror the raw parse, not the lists in use: from a bad piece on, intSequence
  // holds 0 while the slots keep their earlier codes.
  splitstr = parse.pieces;
  intSequence = parse.codes;

  std::array<AdSequence, kPlacementCount> sequences{};
  for (std::size_t p = 0; p < kPlacements.size(); ++p) {
    const std::vector<int>& current = this->*kPlacements[p].sequence;
    // The lists are registered fields and need not hold four codes. A missing slot becomes -1,
    // which no network answers to, and codes past the fourth are dropped when the list is written
    // back.
    for (std::size_t k = 0; k < 4; ++k) sequences[p][k] = k < current.size() ? current[k] : -1;
  }
  // Runs even after a parse error, since the pieces before it count. A text over the length limit
  // has no pieces, so applied is 0 and the codes stay.
  const int applied = apply_sequences(parse, sequences);
  for (std::size_t p = 0; p < kPlacements.size(); ++p)
    this->*kPlacements[p].sequence = std::vector<int>(sequences[p].begin(), sequences[p].end());
  if (!parse.error.empty()) {
    // A remote string may be any size: the line quotes its start only.
    constexpr std::size_t kQuoted = 80;
    const std::string quoted = RemoteSettingSequence.size() > kQuoted
                                   ? RemoteSettingSequence.substr(0, kQuoted) + "..."
                                   : RemoteSettingSequence;
    // Goes straight to platform::log and not through Log, so a bad remote string is reported even
    // with DebugPackage off.
    platform::log("AdsLoader: AdsSequence \"" + quoted + "\": " + parse.error + "; the " +
                  std::to_string(applied) + " piece(s) before it took effect, the other slots keep their codes");
  }
  // Prints the lists after the merge, so a slot whose piece was refused shows the code it kept.
  for (const Placement& placement : kPlacements) {
    std::string line = placement.sequence_label;
    for (int code : this->*placement.sequence) line += std::to_string(code) + " ";
    Log(line);
  }
  // False does not mean that nothing changed: good pieces before the error are already in the
  // lists.
  return parse.error.empty();
}

void AdsLoader::Log(std::string lg) {
  if (!DebugPackage) return;
  platform::log(lg);
  write_debug_line(lg);  // the debug console of the ad test scenes, when one is open
}

void AdsLoader::debug(const std::string& line) {
  if (instance) instance->Log(line);
}

// The list comes by value, so the walk keeps its own codes even if something it reaches parses the
// sequences again. A type that matches no row shows nothing and moves no counter. For a known type
// the counter moves on whether or not an ad was shown: with codes 0,1,2,3 the first request starts
// at NetworkA and the next at NetworkB.
void AdsLoader::RequestAdSequence(std::vector<int> adsequence, std::string type) {
  // Comes before the platform check, so the service hears of requests on every platform, and of
  // unknown types too.
  if (platform::AdService* ads = platform::ad_service()) ads->placement_requested(type);
  if (!on_phone()) return;
  for (const Placement& placement : kPlacements) {
    if (type != placement.name) continue;
    int& counter = this->*placement.counter;
    // Copied so that the label, the walk and the step use one value; if the walk moves this same
    // counter, the step below overwrites that. An exception from the walk skips the step, and the
    // next request repeats the same order.
    const int n = counter;
    Log(placement.label + std::to_string(n));
    if (type == kRewarded) {
      RunVideoAdSequence(std::move(adsequence), n);
    } else {
      RunIntertitialSequence(std::move(adsequence), n);
    }
    // The walk may have reached another hub method; the counter still belongs to this placement.
    counter = next_counter(n);
    return;
  }
}

// Asks one network after another and stops at the first success. With counter 2 and codes 1,2,0,3,
// the slots 2,3,0,1 give codes 0,3,1,2, so NetworkA is asked first and NetworkC last.
void AdsLoader::RunIntertitialSequence(std::vector<int> adsequence, int counter) {
  const std::vector<int> slots = rotation_slots(counter, false);
  if (slots.empty()) return;  // a counter outside 0 to 3 tries nothing
  for (int slot : slots) {
    // A list shorter than four gives -1 for the missing slot, which the request refuses, so the
    // walk goes on instead of reading past the end.
    const int code = static_cast<std::size_t>(slot) < adsequence.size() ? adsequence[static_cast<std::size_t>(slot)] : -1;
    if (RequestInterstitialAd(code)) return;
  }
  Log("No Ad");
}

// Differs from the interstitial walk in the adapter calls and at counter 3, where codes 0,1,2,3
// are tried as 3,2,1,0 instead of 3,0,1,2.
void AdsLoader::RunVideoAdSequence(std::vector<int> adsequence, int counter) {
  const std::vector<int> slots = rotation_slots(counter, true);
  if (slots.empty()) return;  // a counter outside 0 to 3 tries nothing
  for (int slot : slots) {
    const int code = static_cast<std::size_t>(slot) < adsequence.size() ? adsequence[static_cast<std::size_t>(slot)] : -1;
    if (RequestVideoAd(code)) return;
  }
  Log("No Ad");
}

// A missing adapter and one that returns false look the same to the walk: both send it to the next
// slot. Parsing does not limit codes to 0 to 3, so a remote 7 arrives here and is passed over by
// the default case.
bool AdsLoader::RequestInterstitialAd(int adid) {
  switch (adid) {
    case 0: return NetworkA::instance && NetworkA::instance->_ShowInterstitial();
    case 1: return NetworkB::instance && NetworkB::instance->_ShowInterstitial();
    case 2: return NetworkC::instance && NetworkC::instance->_ShowAd("video");
    case 3: return NetworkD::instance && NetworkD::instance->_showInterstitialAd();
    default: return false;
  }
}

// Codes stand for the same networks as in RequestInterstitialAd, so one sequence format serves
// both kinds of ad. True says only that the adapter's show call returned true; no reward is
// granted here.
bool AdsLoader::RequestVideoAd(int adid) {
  switch (adid) {
    case 0: return NetworkA::instance && NetworkA::instance->_ShowRewardBasedVideo();
    case 1: return NetworkB::instance && NetworkB::instance->_ShowRewardedInterstitial();
    case 2: return NetworkC::instance && NetworkC::instance->_ShowAd("rewardedVideo");
    case 3: return NetworkD::instance && NetworkD::instance->_showRewardedVideoAd();
    default: return false;
  }
}

namespace {

// A request that fails goes to the debug log; the button that asked carries on.
template <class Request>
void caught(AdsLoader& hub, std::string_view name, Request&& request) {
  // Only exceptions derived from std::exception stop here. The line goes through Log, so with
  // DebugPackage off the failure leaves no trace.
  try {
    request();
  } catch (const std::exception& e) {
    hub.Log(std::string(name) + " failed: " + e.what());
  }
}

}  // namespace

// The name inside the lambda must match a row of kPlacements exactly, or the request finds no
// counter and shows nothing. The first string only labels the failure line. The same holds for the
// placement methods below.
void AdsLoader::MainMenu_Ads() {
  caught(*this, "MainMenu_Ads", [this] { RequestAdSequence(MainMenuSequence, "MainMenu_Ads"); });
}
void AdsLoader::PauseMenuAds() {
  caught(*this, "PauseMenuAds", [this] { RequestAdSequence(PauseMenuSequence, "PauseMenuAds"); });
}
// List and name are passed separately: the name picks the counter and the list gives the codes, so
// the two must belong to the same placement.
void AdsLoader::Pause_RestartAds() {
  caught(*this, "Pause_RestartAds", [this] { RequestAdSequence(PauseRestartSequence, "Pause_RestartAds"); });
}
void AdsLoader::Pause_HomeAds() {
  caught(*this, "Pause_HomeAds", [this] { RequestAdSequence(PauseHomeSequence, "Pause_HomeAds"); });
}
void AdsLoader::GameOver_HomeAds() {
  caught(*this, "GameOver_HomeAds", [this] { RequestAdSequence(GameOverHomeSequence, "GameOver_HomeAds"); });
}
void AdsLoader::GameOver_NextAds() {
  caught(*this, "GameOver_NextAds", [this] { RequestAdSequence(GameOverNextSequence, "GameOver_NextAds"); });
}
void AdsLoader::GameOver_RestartAds() {
  caught(*this, "GameOver_RestartAds",
         [this] { RequestAdSequence(GameOverRestartSequence, "GameOver_RestartAds"); });
}

// The flags are stored before the request, so code that runs during the show call already sees
// them. They stay set when no network shows an ad.
void AdsLoader::FreeCash() {
  caught(*this, "FreeCash", [this] {
    keys::kIsFreeCash.set("Yes");
    keys::kFreeCash.set(1);
    RequestAdSequence(FreeCashSequence, std::string(kRewarded));
  });
}

// Shares FreeCash's list and counter, so requests from either move the same rotation. The mark
// comes after the request: code run during the show call still sees the old value, and an
// exception, which is not caught here, leaves it unset.
void AdsLoader::DoubleDailyReward() {
  RequestAdSequence(FreeCashSequence, std::string(kRewarded));
  keys::kDoubleDailyReward.set(1);
}

// Logs when the adapter refuses; the direct operations below drop the adapter's answer.
void AdsLoader::ShowNetworkA_Onnly() {
  if (!on_phone() || !NetworkA::instance) return;
  if (!NetworkA::instance->_ShowInterstitial()) Log("Ad not available");
}
void AdsLoader::ShowNetworkA_Rewarded() {
  if (on_phone() && NetworkA::instance) NetworkA::instance->_ShowRewardBasedVideo();
}
void AdsLoader::ShowNetworkBInterstitialAd() {
  if (on_phone() && NetworkB::instance) NetworkB::instance->_ShowInterstitial();
}
void AdsLoader::ShowNetworkBRewarded() {
  if (on_phone() && NetworkB::instance) NetworkB::instance->_ShowRewardedInterstitial();
}
// NetworkC has one show call for both kinds of ad; the string selects which, and must be the one
// the sequence walk uses.
void AdsLoader::ShowNetworkC_VideoAd() {
  if (on_phone() && NetworkC::instance) NetworkC::instance->_ShowAd("video");
}
void AdsLoader::ShowNetworkC_RewardedVideo() {
  if (on_phone() && NetworkC::instance) NetworkC::instance->_ShowAd("rewardedVideo");
}
void AdsLoader::ShowNetworkDInterstitial() {
  if (on_phone() && NetworkD::instance) NetworkD::instance->_showInterstitialAd();
}
void AdsLoader::ShowNetworkDRewarded() {
  if (on_phone() && NetworkD::instance) NetworkD::instance->_showRewardedVideoAd();
}

AMB_REGISTER_COMPONENT(AdsLoader) {
  b.field("Analyticals", &AdsLoader::Analyticals);
  b.field("NotificationStrings", &AdsLoader::NotificationStrings);
  b.field("DebugPackage", &AdsLoader::DebugPackage);
  b.field("SendNotifications", &AdsLoader::SendNotifications);
  b.static_field(&AdsLoader::instance);
  // Declared outside this class, in the monetization namespace, but registered together with the
  // hub's own static.
  b.static_field(&give_reward_hook);
  b.field("DefaultAdsSequenceTemplete", &AdsLoader::DefaultAdsSequenceTemplete);
  b.field("RemoteSettingSequence", &AdsLoader::RemoteSettingSequence);
  b.field("intSequence", &AdsLoader::intSequence);
  b.field("splitstr", &AdsLoader::splitstr);
  b.field("MainMenuSequence", &AdsLoader::MainMenuSequence);
  b.field("PauseMenuSequence", &AdsLoader::PauseMenuSequence);
  b.field("PauseRestartSequence", &AdsLoader::PauseRestartSequence);
  b.field("PauseHomeSequence", &AdsLoader::PauseHomeSequence);
  b.field("GameOverHomeSequence", &AdsLoader::GameOverHomeSequence);
  b.field("GameOverNextSequence", &AdsLoader::GameOverNextSequence);
  b.field("GameOverRestartSequence", &AdsLoader::GameOverRestartSequence);
  b.field("FreeCashSequence", &AdsLoader::FreeCashSequence);
  b.field("MainMenu_Ads_Counter", &AdsLoader::MainMenu_Ads_Counter);
  b.field("PauseMenuAds_Counter", &AdsLoader::PauseMenuAds_Counter);
  b.field("Pause_RestartAds_Counter", &AdsLoader::Pause_RestartAds_Counter);
  b.field("Pause_HomeAds_Counter", &AdsLoader::Pause_HomeAds_Counter);
  b.field("GameOver_HomeAds_Counter", &AdsLoader::GameOver_HomeAds_Counter);
  b.field("GameOver_NextAds_Counter", &AdsLoader::GameOver_NextAds_Counter);
  b.field("GameOver_RestartAds_Counter", &AdsLoader::GameOver_RestartAds_Counter);
  b.field("FreeCash_Counter", &AdsLoader::FreeCash_Counter);
  b.field("TotalGamePlayTime", &AdsLoader::TotalGamePlayTime);

  b.op("MainMenu_Ads", &AdsLoader::MainMenu_Ads);
  b.op("PauseMenuAds", &AdsLoader::PauseMenuAds);
  b.op("Pause_RestartAds", &AdsLoader::Pause_RestartAds);
  b.op("Pause_HomeAds", &AdsLoader::Pause_HomeAds);
  b.op("GameOver_HomeAds", &AdsLoader::GameOver_HomeAds);
  b.op("GameOver_NextAds", &AdsLoader::GameOver_NextAds);
  b.op("GameOver_RestartAds", &AdsLoader::GameOver_RestartAds);
  b.op("FreeCash", &AdsLoader::FreeCash);
  b.op("DoubleDailyReward", &AdsLoader::DoubleDailyReward);
  // The dispatcher and its steps can also be called by name with arguments from outside, so the
  // walks cannot count on four codes or a counter from 0 to 3.
  b.op("RequestAdSequence", &AdsLoader::RequestAdSequence);
  b.op("RunIntertitialSequence", &AdsLoader::RunIntertitialSequence);
  b.op("RunVideoAdSequence", &AdsLoader::RunVideoAdSequence);
  b.op("RequestInterstitialAd", &AdsLoader::RequestInterstitialAd);
  b.op("RequestVideoAd", &AdsLoader::RequestVideoAd);
  b.op("ParseSequences", &AdsLoader::ParseSequences);
  b.op("Log", &AdsLoader::Log);
  b.op("ShowNetworkA_Onnly", &AdsLoader::ShowNetworkA_Onnly);
  b.op("ShowNetworkA_Rewarded", &AdsLoader::ShowNetworkA_Rewarded);
  b.op("ShowNetworkBInterstitialAd", &AdsLoader::ShowNetworkBInterstitialAd);
  b.op("ShowNetworkBRewarded", &AdsLoader::ShowNetworkBRewarded);
  b.op("ShowNetworkC_VideoAd", &AdsLoader::ShowNetworkC_VideoAd);
  b.op("ShowNetworkC_RewardedVideo", &AdsLoader::ShowNetworkC_RewardedVideo);
  b.op("ShowNetworkDInterstitial", &AdsLoader::ShowNetworkDInterstitial);
  b.op("ShowNetworkDRewarded", &AdsLoader::ShowNetworkDRewarded);
  b.op("ShowBanner_Top", &AdsLoader::ShowBanner_Top);
  b.op("ShowBanner_Bottom", &AdsLoader::ShowBanner_Bottom);
  b.op("ShowBanner_TopLeft", &AdsLoader::ShowBanner_TopLeft);
  b.op("ShowBanner_TopRight", &AdsLoader::ShowBanner_TopRight);
  b.op("ShowBanner_BottomLeft", &AdsLoader::ShowBanner_BottomLeft);
  b.op("ShowBanner_BottomRight", &AdsLoader::ShowBanner_BottomRight);
  b.op("ShowBanner_Center", &AdsLoader::ShowBanner_Center);
  b.op("HideBanner", &AdsLoader::HideBanner);
  b.op("DestroyBanners", &AdsLoader::DestroyBanners);
  b.op("ShowNetworkBBannerAd", &AdsLoader::ShowNetworkBBannerAd);
  b.op("GameQuitLogEvent", &AdsLoader::GameQuitLogEvent);
  b.op("OpenGarageEventLog", &AdsLoader::OpenGarageEventLog);
  b.op("OpenShopEventLog", &AdsLoader::OpenShopEventLog);
  b.op("MissionOrLevelStartedEventLog", &AdsLoader::MissionOrLevelStartedEventLog);
  b.op("MissionResultEventLog", &AdsLoader::MissionResultEventLog);
  b.op("ItemPurchaseEventLog", &AdsLoader::ItemPurchaseEventLog);
  b.op("PauseEventLog", &AdsLoader::PauseEventLog);
  b.op("BackToMenuFromPauseEventLog", &AdsLoader::BackToMenuFromPauseEventLog);
  b.op("BackToMenuFromMissionResultEventLog", &AdsLoader::BackToMenuFromMissionResultEventLog);
  b.op("NextFromMissionResultEventLog", &AdsLoader::NextFromMissionResultEventLog);
  // ConvertToTime is static; the member wrapper is registered in its place under the plain name.
  b.op("ConvertToTime", &AdsLoader::convert_to_time_op);
}

}  // namespace monetization
