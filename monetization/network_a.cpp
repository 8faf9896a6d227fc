// Network A: shows with preloading, the reward event, and the one banner view.
#include "monetization/network_a.h"

#include "monetization/ad_ids.h"

namespace monetization {

// Runs one ad SDK for interstitials, rewarded videos and a single banner view. awake() tries to
// take the instance slot, and start() sets up the SDK, asks for the first ads and makes the banner
// only in the adapter that holds it. The show methods return at once whether an ad was ready; the
// reward comes later, when the SDK reports the outcome to on_ad_result(). No banner state is kept
// here: the methods ask the SDK whether a view exists.
NetworkA* NetworkA::instance = nullptr;

void NetworkA::awake() { claim(instance); }
void NetworkA::on_destroy() { release(instance); }

void NetworkA::start() {
  // A copy that lost the slot in awake() stops here, so it neither initialises the SDK again nor
  // makes another banner.
  if (instance != this) return;
  platform::AdNetwork* network = sdk();
  if (!network) return;
  // AdIds may be absent from the scene; an empty id is then passed instead of following a null
  // pointer.
  network->initialize(AdIds::_instance ? AdIds::_instance->NetworkAAppId : std::string());
  network->load_interstitial();
  network->load_rewarded();
  create_banner();
  log("NetworkA: initialised");
}

bool NetworkA::_ShowInterstitial() {
  platform::AdNetwork* network = sdk();
  if (!network) return false;
  if (network->interstitial_ready()) {
    network->show_interstitial();
    // Asked for right after the show, so that the next call has a chance of finding an ad ready.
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
  // Only a rewarded video that ran to its end pays. Interstitials have returned above, so even a
  // Finished one cannot reach reward().
  if (outcome == platform::AdOutcome::Finished) {
    log("NetworkA: User earned the reward");
    reward();
  } else {
    log(outcome == platform::AdOutcome::Skipped ? "NetworkA: Rewarded video closed early"
                                                : "NetworkA: Rewarded video failed to show");
  }
}

void NetworkA::create_banner() {
  platform::AdNetwork* network = sdk();
  if (!network) return;
  // The SDK's standard size, at the bottom, loaded at once and kept hidden until a show.
  network->create_banner(AdIds::_instance ? AdIds::_instance->NetworkABannerId : std::string(),
                         platform::kBannerBottom);
}

platform::BannerState NetworkA::banner() const {
  platform::AdNetwork* network = sdk();
  return network ? network->banner() : platform::BannerState{};
}

void NetworkA::show_banner(int position) {
  platform::AdNetwork* network = sdk();
  if (!network) return;
  if (!network->banner().exists) {
    // Destroyed after the last result screen: without a new view no mission would show a banner again.
    create_banner();
    log("NetworkA: banner view made again");
  }
  // Comes after the possible create_banner(), which places a new view at the bottom.
  // ShowBanner_Top() after a destroy thus makes the view at the bottom, moves it to the top and
  // only then shows it.
  network->set_banner_position(position);
  network->show_banner();
  log("NetworkA: banner shown at position " + std::to_string(position));
}

void NetworkA::HideBanner() {
  platform::AdNetwork* network = sdk();
  // Hiding after DestroyBanner() does nothing, and it does not bring the view back.
  if (!network || !network->banner().exists) return;
  network->hide_banner();
  log("NetworkA: banner hidden");
}

void NetworkA::DestroyBanner() {
  platform::AdNetwork* network = sdk();
  if (!network) return;
  network->destroy_banner();
  log("NetworkA: banner destroyed");
}

void NetworkA::on_banner_failed(std::string_view message) {
  log("NetworkA: banner failed to load: " + std::string(message));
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
