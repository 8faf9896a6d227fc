// The simulated device and the process-wide device slot.
#include "engine/device/sim_device.h"

#include "platform/localization.h"
#include "platform/log.h"

namespace engine {

SimDevice::SimDevice() {
  toasts_.reserve(16);
  urls_.reserve(16);
}

void SimDevice::show_toast(std::string_view text) {
  // A native notice is shown in the player's language like every other text.
  toasts_.emplace_back(platform::localization().translate(text));
  platform::log("Toast: " + std::string(text));
  if (on_toast) on_toast(toasts_.back());
}

void SimDevice::open_url(std::string_view url) {
  // Links come from descriptors on the web too: only web pages and store pages open.
  const auto scheme_end = url.find(':');
  const std::string_view scheme = scheme_end == std::string_view::npos ? std::string_view{} : url.substr(0, scheme_end);
  if (scheme != "http" && scheme != "https" && scheme != "market") {
    platform::log("OpenURL refused (only http, https and market links open): " + std::string(url));
    return;
  }
  urls_.emplace_back(url);
  if (on_url) on_url(urls_.back());
  if (open_externally) open_externally(urls_.back());
}

int SimDevice::random_range(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  return std::uniform_int_distribution<int>(min, max_exclusive - 1)(rng_);
}

float SimDevice::random_value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_); }

bool SimDevice::platform_from_name(std::string_view name, platform::RuntimePlatform& out) {
  if (name == "desktop") {
    out = platform::RuntimePlatform::Desktop;
  } else if (name == "android") {
    out = platform::RuntimePlatform::Android;
  } else if (name == "iphone") {
    out = platform::RuntimePlatform::IPhone;
  } else {
    return false;
  }
  return true;
}

}  // namespace engine

namespace platform {

namespace {
Device* g_device = nullptr;
engine::SimDevice& fallback() {
  static engine::SimDevice device;
  return device;
}
}  // namespace

Device& device() { return g_device ? *g_device : fallback(); }

Device* set_device(Device* d) {
  Device* previous = g_device;
  g_device = d;
  return previous;
}

}  // namespace platform
