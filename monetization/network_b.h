// Adapter of ad network B, whose SDK reports its events as text messages.
#pragma once

#include <string>
#include <string_view>

#include "monetization/network_adapter.h"
#include "platform/reflect.h"

namespace monetization {

class NetworkB : public NetworkAdapter {
  AMB_COMPONENT(NetworkB)
 public:
  static NetworkB* instance;
  NetworkB() : NetworkAdapter(1) {}

  void awake() override;
  void start() override;
  void on_destroy() override;

  /// Shows a preloaded interstitial; false (after preloading one) when none is ready.
  bool _ShowInterstitial();
  /// Shows a ready rewarded ad; false (after loading one) when none is ready.
  bool _ShowRewardedInterstitial();
  /// The banner, centred at the bottom (SDK positions -10000, -50000).
  void ShowBanner();

  void on_ad_message(std::string_view message) override;
  /// A message that grants the reward: "REWARDAPPROVEDINFO" in it, at least three '|' fields, a number second.
  static bool is_reward_approval(std::string_view message);
};

}  // namespace monetization
