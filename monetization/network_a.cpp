// Network A: shows with preloading, the reward event, and the banner's position and visibility.
#include "monetization/network_a.h"

#include "monetization/ad_ids.h"

namespace monetization {

NetworkA* NetworkA::instance = nullptr;

void NetworkA::awake() { claim(instance); }
void NetworkA::on_destroy() { release(instance); }

void NetworkA::start() {
  if (instance != this) return;
  platform::AdNetwork* network = sdk();
  if (!network) return;
  network->initialize(AdIds::_instance ? AdIds::_instance->NetworkAAppId : std::string());
  network->load_interstitial();
  network->load_rewarded();
  // The banner is made once, hidden, at the bottom; banners are not drawn in this build yet.
  banner_exists_ = true;
  banner_position_ = 1;
  banner_shown_ = false;
  log("NetworkA: initialised");
}

bool NetworkA::_ShowInterstitial() {
  platform::AdNetwork* network = sdk();
  if (!network) return false;
  if (network->interstitial_ready()) {
    network->show_interstitial();
    network->load_interstitial();
    return true;
  }
  network->load_interstitial();
  log("NetworkA: Interstitial is not ready yet");
  return false;
}

bool NetworkA::_ShowRewardBasedVideo() {
  platform::AdNetwork* network = sdk();
  if (!network) return false;
  if (network->rewarded_ready()) {
    network->show_rewarded();
    network->load_rewarded();
    return true;
  }
  network->load_rewarded();
  log("NetworkA: Rewarded video is not ready yet");
  return false;
}

void NetworkA::on_ad_result(platform::AdKind kind, platform::AdOutcome outcome) {
  if (kind == platform::AdKind::Interstitial) {
    log("NetworkA: Interstitial closed");
    return;
  }
  if (outcome == platform::AdOutcome::Finished) {
    log("NetworkA: User earned the reward");
    reward();
  } else {
    log(outcome == platform::AdOutcome::Skipped ? "NetworkA: Rewarded video closed early"
                                                : "NetworkA: Rewarded video failed to show");
  }
}

void NetworkA::show_banner(int position) {
  if (!banner_exists_) {
    log("NetworkA: no banner to show (destroyed)");
    return;
  }
  banner_position_ = position;
  banner_shown_ = true;
  log("NetworkA: banner shown at position " + std::to_string(position));
}

void NetworkA::HideBanner() {
  if (!banner_exists_) return;
  banner_shown_ = false;
  log("NetworkA: banner hidden");
}

void NetworkA::DestroyBanner() {
  banner_exists_ = false;
  banner_shown_ = false;
  log("NetworkA: banner destroyed");
}

AMB_REGISTER_COMPONENT(NetworkA) {
  b.static_field(&NetworkA::instance);
  b.op("_ShowInterstitial", &NetworkA::_ShowInterstitial);
  b.op("_ShowRewardBasedVideo", &NetworkA::_ShowRewardBasedVideo);
  b.op("ShowBanner_Top", &NetworkA::ShowBanner_Top);
  b.op("ShowBanner_Bottom", &NetworkA::ShowBanner_Bottom);
  b.op("ShowBanner_TopLeft", &NetworkA::ShowBanner_TopLeft);
  b.op("ShowBanner_TopRight", &NetworkA::ShowBanner_TopRight);
  b.op("ShowBanner_BottomLeft", &NetworkA::ShowBanner_BottomLeft);
  b.op("ShowBanner_BottomRight", &NetworkA::ShowBanner_BottomRight);
  b.op("ShowBanner_Center", &NetworkA::ShowBanner_Center);
  b.op("HideBanner", &NetworkA::HideBanner);
  b.op("DestroyBanner", &NetworkA::DestroyBanner);
}

}  // namespace monetization
