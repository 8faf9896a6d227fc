// What the four ad network adapters share: their SDK by code, the SDK's events, the hub's log, the reward seam.
#pragma once

#include <string>

#include "platform/ads.h"
#include "platform/component.h"

namespace monetization {

/// Base of NetworkA … NetworkD. The adapter that holds its type's instance slot listens to its SDK;
/// a copy on a second hub leaves the slot and the SDK to the first.
class NetworkAdapter : public platform::Component, public platform::AdListener {
 public:
  explicit NetworkAdapter(int code) : code_(code) {}

 protected:
  /// The SDK of this adapter's network, or nullptr when the build has none.
  platform::AdNetwork* sdk() const { return platform::ad_network(code_); }
  /// Takes the slot when it is free and starts listening; false for a copy.
  template <class T>
  bool claim(T*& slot) {
    if (slot && slot != this) return false;
    slot = static_cast<T*>(this);
    if (platform::AdNetwork* network = sdk()) network->set_listener(this);
    return true;
  }
  /// Gives the slot and the SDK back when this adapter goes.
  template <class T>
  void release(T*& slot) {
    if (slot != this) return;
    slot = nullptr;
    if (platform::AdNetwork* network = sdk(); network && network->listener() == this) network->set_listener(nullptr);
  }
  /// A line of the hub's debug log.
  static void log(const std::string& line);
  /// The viewer earned the reward: OnRewardedComplete.GiveReward.
  void reward();

 private:
  int code_;
};

}  // namespace monetization
