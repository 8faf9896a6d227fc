// Adapter of ad network C, which shows ads by zone ("video" for interstitials, "rewardedVideo").
#pragma once

#include <string>

#include "monetization/network_adapter.h"
#include "platform/reflect.h"

namespace monetization {

class NetworkC : public NetworkAdapter {
  AMB_COMPONENT(NetworkC)
 public:
  static NetworkC* instance;
  NetworkC() : NetworkAdapter(2) {}

  void awake() override;
  void start() override;
  void on_destroy() override;

  /// Shows the zone's ad when it is ready; false (with a debug line) when not, or for an unknown zone.
  bool _ShowAd(std::string zone);

  void on_ad_result(platform::AdKind kind, platform::AdOutcome outcome) override;

  /// Whether the ad on screen came from the interstitial zone.
  bool showing_video_zone() const { return video_zone_; }

 private:
  bool video_zone_ = false;
};

}  // namespace monetization
