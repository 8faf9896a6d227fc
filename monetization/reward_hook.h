// The one place the ad adapters report an earned reward; the reward dispatch plugs itself in here.
#pragma once

#include <functional>

namespace platform {
class GameObject;
}

namespace monetization {

/// Set by the reward dispatch (OnRewardedComplete.GiveReward) when it is created; reset with the statics.
extern std::function<void()> give_reward_hook;

/// Grants the pending reward: through the hook when one is set, else through a component registered as
/// "OnRewardedComplete" on the hub's object (its "GiveReward" operation); logs when neither is there.
void give_reward(platform::GameObject* hub_object);

}  // namespace monetization
