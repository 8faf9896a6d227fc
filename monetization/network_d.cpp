// Network D: shows, the toast and fall-back operations, and the reward event.
#include "monetization/network_d.h"

#include "core/settings_keys.h"
#include "monetization/ad_ids.h"
#include "monetization/ads_loader.h"
#include "platform/device.h"

namespace monetization {

// Shows interstitials and rewarded videos, and pays for a finished video in on_ad_result(). The
// adapter that holds the instance slot initialises the SDK and preloads both kinds in start(). The
// operations with a leading underscore return whether an ad was shown, while the two without it
// return nothing and deal with a missing ad themselves, by a toast or by turning to network C
// through AdsLoader.
NetworkD* NetworkD::instance = nullptr;

void NetworkD::awake() { claim(instance); }
void NetworkD::on_destroy() { release(instance); }

void NetworkD::start() {
  // Only the holder of the slot goes on; a copy would initialise the same SDK a second time.
  if (instance != this) return;
  platform::AdNetwork* network = sdk();
  if (!network) return;
  network->initialize(AdIds::_instance ? AdIds::_instance->NetworkDAdId : std::string());
  network->load_interstitial();
  network->load_rewarded();
  log("NetworkD: initialised");
}

bool NetworkD::_showInterstitialAd() {
  platform::AdNetwork* network = sdk();
  if (!network) return false;
  if (network->interstitial_ready()) {
    network->show_interstitial();
    return true;
  }
  network->load_interstitial();
  log("NetworkD: Interstitial not available");
  return false;
}

bool NetworkD::_showRewardedVideoAd() {
  platform::AdNetwork* network = sdk();
  if (!network || !network->rewarded_ready()) return false;
  network->show_rewarded();
  return true;
}

void NetworkD::showRewardedVideoAd() {
  if (_showRewardedVideoAd()) return;
  // The stored value must be exactly "Yes"; with any other, a missing video ends without a message
  // to the player.
  if (keys::kIsFreeCash.get() == "Yes") platform::device().show_toast("Sorry! No Video Available.");
}

void NetworkD::showInterstitialAd() {
  platform::AdNetwork* network = sdk();
  if (network && network->interstitial_ready()) {
    network->show_interstitial();
    return;
  }
  // This load can only serve a later call, so the present one still goes on to network C. The
  // fallback also runs when this network has no SDK, but needs the hub.
  if (network) network->load_interstitial();
  if (AdsLoader::instance) AdsLoader::instance->ShowNetworkC_VideoAd();
}

void NetworkD::on_ad_result(platform::AdKind kind, platform::AdOutcome outcome) {
  // Both tests are needed: an interstitial may also end as Finished, and a rewarded video may be
  // skipped or fail. Neither of these pays.
  if (kind == platform::AdKind::Rewarded && outcome == platform::AdOutcome::Finished) {
    log("NetworkD: rewarded video completed");
    reward();
  } else {
    log(kind == platform::AdKind::Interstitial ? "NetworkD: interstitial closed" : "NetworkD: rewarded video not completed");
  }
}

AMB_REGISTER_COMPONENT(NetworkD) {
  b.static_field(&NetworkD::instance);
  b.op("_showInterstitialAd", &NetworkD::_showInterstitialAd);
  b.op("_showRewardedVideoAd", &NetworkD::_showRewardedVideoAd);
  b.op("showRewardedVideoAd", &NetworkD::showRewardedVideoAd);
  b.op("showInterstitialAd", &NetworkD::showInterstitialAd);
}

}  // namespace monetization
