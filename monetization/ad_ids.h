// The publisher's ad network identifiers, read by the adapters when they start.
#pragma once

#include <string>

#include "platform/reflect.h"

namespace monetization {

class AdIds : public platform::Component {
  AMB_COMPONENT(AdIds)
 public:
  static AdIds* _instance;

  std::string NetworkAAppId;
  std::string NetworkABannerId;
  std::string NetworkAInterstitialId;
  std::string NetworkARewardedVideoId;
  std::string NetworkANativeId;
  std::string NetworkCAdId;
  std::string NetworkDAdId;

  void awake() override;
  void on_destroy() override;
};

}  // namespace monetization
