// Ad identifiers: one live copy; a second destroys its own object.
#include "monetization/ad_ids.h"

namespace monetization {

// Keeps one live holder of the network ids: the first copy to awake claims the static pointer, and
// a later one gives way without touching it.
AdIds* AdIds::_instance = nullptr;

void AdIds::awake() {
  if (_instance && _instance != this) {
    platform::destroy(&game_object());
    return;
  }
  _instance = this;
}

void AdIds::on_destroy() {
  // A duplicate destroyed in awake does not hold the pointer; without this comparison its end
  // would clear the link to the live copy.
  if (_instance == this) _instance = nullptr;
}

AMB_REGISTER_COMPONENT(AdIds) {
  b.static_field(&AdIds::_instance);
  b.field("NetworkAAppId", &AdIds::NetworkAAppId);
  b.field("NetworkABannerId", &AdIds::NetworkABannerId);
  b.field("NetworkAInterstitialId", &AdIds::NetworkAInterstitialId);
  b.field("NetworkARewardedVideoId", &AdIds::NetworkARewardedVideoId);
  b.field("NetworkANativeId", &AdIds::NetworkANativeId);
  b.field("NetworkCAdId", &AdIds::NetworkCAdId);
  b.field("NetworkDAdId", &AdIds::NetworkDAdId);
}

}  // namespace monetization
