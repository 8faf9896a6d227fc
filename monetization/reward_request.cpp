// The rewarded-video request shared by the menu, the mission display and the result screen.
#include "monetization/reward_request.h"

#include "core/settings_keys.h"
#include "monetization/ads_loader.h"
#include "platform/device.h"
#include "platform/log.h"

namespace monetization {

std::string_view no_internet_toast(RewardReason reason) {
  switch (reason) {
    case RewardReason::DoubleReward:
    case RewardReason::SkipMission:
    case RewardReason::BuyByWatchVideo: return "No Internet Connection";
    default: return "No Internet Connction";
  }
}

bool request_reward(RewardReason reason) {
  if (!platform::device().internet_reachable()) {
    platform::device().show_toast(no_internet_toast(reason));
    return false;
  }
  keys::kAdsid.set(to_int(reason));
  platform::log("requested FreeCash");
  // A screen started on its own in a test may have no hub to take the request.
  if (AdsLoader::instance) AdsLoader::instance->FreeCash();
  return true;
}

}  // namespace monetization
