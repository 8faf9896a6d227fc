// Asking for a rewarded video on behalf of a reward reason: the one way every screen does it.
#pragma once

#include <string_view>

#include "monetization/reward_handlers.h"

namespace monetization {

/// The toast shown when a rewarded video is asked for without internet. The screens word it two ways:
/// "No Internet Connction" for reasons 0, 1, 2, 5 and 7, "No Internet Connection" for 3, 4 and 6.
std::string_view no_internet_toast(RewardReason reason);

/// Without internet reachability: shows no_internet_toast(reason) and returns false, storing nothing.
/// Otherwise: writes the reason under "Adsid", then asks the hub's FreeCash request (logged as
/// "requested FreeCash"; nothing more when the scene has no hub), and returns true.
bool request_reward(RewardReason reason);

}  // namespace monetization
