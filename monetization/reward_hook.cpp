// Reward seam between the adapters and the reward dispatch.
#include "monetization/reward_hook.h"

#include "platform/log.h"
#include "platform/reflect.h"

namespace monetization {

std::function<void()> give_reward_hook;

void give_reward(platform::GameObject* hub_object) {
  // A set hook takes the whole grant: the component is then not looked up, so one call cannot
  // grant twice.
  if (give_reward_hook) {
    give_reward_hook();
    return;
  }
  if (hub_object) {
    if (platform::Component* c = hub_object->get_component("OnRewardedComplete")) {
      // The argument list below is empty, so an operation of another arity is passed over and ends
      // at the log line.
      if (const platform::OpInfo* op = c->type().op("GiveReward"); op && op->arity == 0) {
        std::string error = op->call(*c, {}, nullptr);
        if (!error.empty()) platform::log("GiveReward: " + error);
        return;
      }
    }
  }
  platform::log("GiveReward: no OnRewardedComplete to grant the reward");
}

}  // namespace monetization
