// The hub's banner operations: NetworkA's one banner view, on the phone builds while "AdsAmount" is not 0.
#include "monetization/ads_loader.h"
#include "monetization/network_a.h"
#include "monetization/network_b.h"
#include "platform/ads.h"
#include "platform/remote_settings.h"

namespace monetization {

// Passes banner requests on to the NetworkA adapter. Each position method hands a platform
// constant to show_banner, which asks banner_allowed and then picks the adapter's matching method.
// The platform, "AdsAmount" and the adapter pointer are tested on every call, and the pointer test
// is what lets show_banner and HideBanner use NetworkA::instance without a check of their own.
bool AdsLoader::banner_allowed() const {
  return on_phone() && platform::RemoteSettings::get_int("AdsAmount", 0) != 0 && NetworkA::instance;
}

void AdsLoader::show_banner(int position) {
  if (!banner_allowed()) return;
  switch (position) {
    case platform::kBannerTop: NetworkA::instance->ShowBanner_Top(); break;
    case platform::kBannerBottom: NetworkA::instance->ShowBanner_Bottom(); break;
    case platform::kBannerTopLeft: NetworkA::instance->ShowBanner_TopLeft(); break;
    case platform::kBannerTopRight: NetworkA::instance->ShowBanner_TopRight(); break;
    case platform::kBannerBottomLeft: NetworkA::instance->ShowBanner_BottomLeft(); break;
    case platform::kBannerBottomRight: NetworkA::instance->ShowBanner_BottomRight(); break;
    // Takes kBannerCenter and any position without a case above.
    default: NetworkA::instance->ShowBanner_Center(); break;
  }
}

void AdsLoader::ShowBanner_Top() { show_banner(platform::kBannerTop); }
void AdsLoader::ShowBanner_Bottom() { show_banner(platform::kBannerBottom); }
void AdsLoader::ShowBanner_TopLeft() { show_banner(platform::kBannerTopLeft); }
void AdsLoader::ShowBanner_TopRight() { show_banner(platform::kBannerTopRight); }
void AdsLoader::ShowBanner_BottomLeft() { show_banner(platform::kBannerBottomLeft); }
void AdsLoader::ShowBanner_BottomRight() { show_banner(platform::kBannerBottomRight); }
void AdsLoader::ShowBanner_Center() { show_banner(platform::kBannerCenter); }

void AdsLoader::HideBanner() {
  if (banner_allowed()) NetworkA::instance->HideBanner();
}

// Skips banner_allowed, so a banner can still be removed once "AdsAmount" is 0, when HideBanner
// does nothing.
void AdsLoader::DestroyBanners() {
  if (NetworkA::instance) NetworkA::instance->DestroyBanner();
}

// Goes to NetworkB without reading "AdsAmount"; only the platform and the adapter's presence
// decide.
void AdsLoader::ShowNetworkBBannerAd() {
  if (!on_phone()) return;
  if (!NetworkB::instance) {
    Log("NetworkB banner: no NetworkB adapter");
    return;
  }
  NetworkB::instance->ShowBanner();
}

}  // namespace monetization
