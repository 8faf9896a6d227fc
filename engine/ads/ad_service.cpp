// The locator of the installed ad networks.
#include "platform/ads.h"

namespace platform {

namespace {
AdService* g_service = nullptr;
}

AdService* ad_service() { return g_service; }

AdService* set_ad_service(AdService* service) {
  AdService* previous = g_service;
  g_service = service;
  return previous;
}

AdNetwork* ad_network(int code) {
  if (!g_service || code < 0 || code >= kAdNetworkCount) return nullptr;
  return g_service->network(code);
}

}  // namespace platform
