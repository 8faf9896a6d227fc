// Network B: shows, and the reward approval read from the SDK's text messages.
#include "monetization/network_b.h"

#include <vector>

#include "monetization/ad_sequence.h"
#include "platform/device.h"

namespace monetization {

// Shows interstitials, rewarded ads and a banner through an SDK that reports back in text. The
// adapter that holds the instance slot initialises the SDK and preloads both ad kinds in start().
// A show method only says whether an ad was ready. The reward depends on on_ad_message(), which
// passes each message to is_reward_approval() while the device is online and pays when it matches.
NetworkB* NetworkB::instance = nullptr;

void NetworkB::awake() { claim(instance); }
void NetworkB::on_destroy() { release(instance); }

void NetworkB::start() {
  if (instance != this) return;
  platform::AdNetwork* network = sdk();
  if (!network) return;
  network->initialize({});
  network->load_interstitial();
  network->load_rewarded();
  log("NetworkB: initialised");
}

bool NetworkB::_ShowInterstitial() {
  platform::AdNetwork* network = sdk();
  if (!network) {
    log("NetworkB: no SDK in this build");
    return false;
  }
  if (network->interstitial_ready()) {
    // Nothing is loaded after the show; a later call that finds no ad ready asks for the next one.
    network->show_interstitial();
    return true;
  }
  network->load_interstitial();
  log("NetworkB: Interstitial not available");
  return false;
}

bool NetworkB::_ShowRewardedInterstitial() {
  platform::AdNetwork* network = sdk();
  if (!network) {
    log("NetworkB: no SDK in this build");
    return false;
  }
  if (network->rewarded_ready()) {
    network->show_rewarded();
    return true;
  }
  network->load_rewarded();
  return false;
}

void NetworkB::ShowBanner() {
  // The SDK's own coordinates: -10000 centres horizontally, -50000 sits at the bottom.
  constexpr int kCentre = -10000;
  constexpr int kBottom = -50000;
  platform::AdNetwork* network = sdk();
  if (!network) {
    log("NetworkB: banner failed: no SDK in this build");
    return;
  }
  // The SDK answers with an error text, and an empty one means there is nothing to report.
  if (std::string error = network->show_banner_at(kCentre, kBottom); !error.empty())
    log("NetworkB: banner failed: " + error);
}

bool NetworkB::is_reward_approval(std::string_view message) {
  if (message.find("REWARDAPPROVEDINFO") == std::string_view::npos) return false;
  std::vector<std::string_view> fields;
  // Splits on '|' and keeps empty fields; the last field is stored before the loop ends.
  // "REWARDAPPROVEDINFO|5|x" gives three fields with "5" second, so it passes, while
  // "REWARDAPPROVEDINFO|5" gives two and is refused.
  for (std::size_t start = 0;;) {
    const std::size_t bar = message.find('|', start);
    fields.push_back(message.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  int number = 0;
  // The size test must come first, as it guards fields[1]. The parsed number itself is not used,
  // only whether it parsed.
  return fields.size() >= 3 && parse_code(fields[1], number);
}

void NetworkB::on_ad_message(std::string_view message) {
  log(std::string(message));
  // An approval that arrives while the device is offline is only logged: it pays nothing and loads
  // no new ad.
  if (!platform::device().internet_reachable() || !is_reward_approval(message)) return;
  log(std::string(message));
  reward();
  if (platform::AdNetwork* network = sdk()) network->load_rewarded();
}

AMB_REGISTER_COMPONENT(NetworkB) {
  b.static_field(&NetworkB::instance);
  b.op("_ShowInterstitial", &NetworkB::_ShowInterstitial);
  b.op("_ShowRewardedInterstitial", &NetworkB::_ShowRewardedInterstitial);
  b.op("ShowBanner", &NetworkB::ShowBanner);
}

}  // namespace monetization
