// The locator of the installed ad networks.
#include "platform/ads.h"

#include <algorithm>

namespace platform {

namespace {
// Holds the one installed ad service and works out where a banner sits on the screen. The pointer
// is not owned here, and while it is null every network lookup gives null.
AdService* g_service = nullptr;
}

AdService* ad_service() { return g_service; }

// Returns the service it replaces, so a caller can put it back later.
AdService* set_ad_service(AdService* service) {
  AdService* previous = g_service;
  g_service = service;
  return previous;
}

AdNetwork* ad_network(int code) {
  if (!g_service || code < 0 || code >= kAdNetworkCount) return nullptr;
  return g_service->network(code);
}

Rect banner_rect(int position, int screen_width, int screen_height) {
  const float w = static_cast<float>(std::max(screen_width, 1));
  const float h = static_cast<float>(std::max(screen_height, 1));
  // One unit per 360 pixels of the shorter side, at least 1: 1080 x 1920 gives 3, so a 960 x 150
  // banner, at x 60 and y 1770 for bottom centre.
  const float density = std::max(1.0f, std::min(w, h) / 360.0f);
  const float bw = std::min(w, 320.0f * density);
  const float bh = std::min(h, 50.0f * density);
  const float left = 0, centre_x = (w - bw) / 2, right = w - bw;
  const float top = 0, centre_y = (h - bh) / 2, bottom = h - bh;
  switch (position) {
    case kBannerTop: return {centre_x, top, bw, bh};
    case kBannerTopLeft: return {left, top, bw, bh};
    case kBannerTopRight: return {right, top, bw, bh};
    case kBannerBottomLeft: return {left, bottom, bw, bh};
    case kBannerBottomRight: return {right, bottom, bw, bh};
    case kBannerCenter: return {centre_x, centre_y, bw, bh};
    default: return {centre_x, bottom, bw, bh};
  }
}

}  // namespace platform
