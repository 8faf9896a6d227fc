// Adapter of ad network D: interstitials and rewarded videos, with two show operations for test screens.
#pragma once

#include "monetization/network_adapter.h"
#include "platform/reflect.h"

namespace monetization {

class NetworkD : public NetworkAdapter {
  AMB_COMPONENT(NetworkD)
 public:
  static NetworkD* instance;
  NetworkD() : NetworkAdapter(3) {}

  void awake() override;
  void start() override;
  void on_destroy() override;

  /// Shows a ready interstitial; false (after loading one) when none is ready.
  bool _showInterstitialAd();
  /// Shows an available rewarded video; false when there is none.
  bool _showRewardedVideoAd();
  /// Shows an available rewarded video, else (after a FreeCash request) the toast "Sorry! No Video Available.".
  void showRewardedVideoAd();
  /// Shows a ready interstitial, else loads one and falls back to network C's video zone.
  void showInterstitialAd();

  void on_ad_result(platform::AdKind kind, platform::AdOutcome outcome) override;
};

}  // namespace monetization
