// Network C: zone shows, and the show result read against the zone that was shown.
#include "monetization/network_c.h"

#include "monetization/ad_ids.h"

namespace monetization {

NetworkC* NetworkC::instance = nullptr;

void NetworkC::awake() { claim(instance); }
void NetworkC::on_destroy() { release(instance); }

void NetworkC::start() {
  if (instance != this) return;
  platform::AdNetwork* network = sdk();
  if (!network) return;
  const std::string id = AdIds::_instance ? AdIds::_instance->NetworkCAdId : std::string();
  if (id.empty()) {
    log("NetworkC: no game id; not initialised");
    return;
  }
  network->initialize(id);
  log("NetworkC: initialised");
}

bool NetworkC::_ShowAd(std::string zone) {
  platform::AdNetwork* network = sdk();
  const bool video = zone == "video";
  const bool rewarded = zone == "rewardedVideo";
  const bool ready = network && (video ? network->interstitial_ready() : rewarded && network->rewarded_ready());
  if (!ready) {
    log("NetworkC: " + zone + " is not ready");
    return false;
  }
  // Remembered only for a show that starts, so a failed ask cannot change how the ad on screen ends.
  video_zone_ = video;
  if (video) {
    network->show_interstitial();
  } else {
    network->show_rewarded();
  }
  return true;
}

void NetworkC::on_ad_result(platform::AdKind, platform::AdOutcome outcome) {
  switch (outcome) {
    case platform::AdOutcome::Finished:
      if (video_zone_) {
        video_zone_ = false;
        log("NetworkC: video finished; no reward");
      } else {
        log("NetworkC: rewarded video finished");
        reward();
      }
      break;
    case platform::AdOutcome::Skipped:
      log("NetworkC: ad skipped");
      break;
    case platform::AdOutcome::Failed:
      log("NetworkC: ad failed");
      break;
  }
}

AMB_REGISTER_COMPONENT(NetworkC) {
  b.static_field(&NetworkC::instance);
  b.op("_ShowAd", &NetworkC::_ShowAd);
}

}  // namespace monetization
