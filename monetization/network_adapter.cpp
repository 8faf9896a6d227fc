// Shared adapter helpers.
#include "monetization/network_adapter.h"

#include "monetization/ads_loader.h"
#include "monetization/reward_hook.h"

namespace monetization {

// Passes adapter log lines to AdsLoader, and rewards to give_reward() with the hub's object, or
// the adapter's own without a hub.
void NetworkAdapter::log(const std::string& line) { AdsLoader::debug(line); }

void NetworkAdapter::reward() {
  give_reward(AdsLoader::instance ? &AdsLoader::instance->game_object() : &game_object());
}

}  // namespace monetization
