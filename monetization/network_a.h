// Adapter of ad network A: interstitials, rewarded videos and the one banner.
#pragma once

#include <string_view>

#include "monetization/network_adapter.h"
#include "platform/reflect.h"

namespace monetization {

class NetworkA : public NetworkAdapter {
  AMB_COMPONENT(NetworkA)
 public:
  static NetworkA* instance;
  NetworkA() : NetworkAdapter(0) {}

  void awake() override;
  void start() override;
  void on_destroy() override;

  /// Shows the loaded interstitial and loads the next; false (after asking for one) when none is ready.
  bool _ShowInterstitial();
  /// Shows the loaded rewarded video and loads the next; false (after asking for one) when none is ready.
  bool _ShowRewardBasedVideo();

  // The banner: one view, made hidden at the bottom when the adapter starts, then moved, shown and hidden.
  // Destroying it ends that view; the next show makes a fresh one, so the next mission has a banner again.
  void ShowBanner_Top() { show_banner(platform::kBannerTop); }
  void ShowBanner_Bottom() { show_banner(platform::kBannerBottom); }
  void ShowBanner_TopLeft() { show_banner(platform::kBannerTopLeft); }
  void ShowBanner_TopRight() { show_banner(platform::kBannerTopRight); }
  void ShowBanner_BottomLeft() { show_banner(platform::kBannerBottomLeft); }
  void ShowBanner_BottomRight() { show_banner(platform::kBannerBottomRight); }
  void ShowBanner_Center() { show_banner(platform::kBannerCenter); }
  void HideBanner();
  void DestroyBanner();

  void on_ad_result(platform::AdKind kind, platform::AdOutcome outcome) override;
  void on_banner_failed(std::string_view message) override;

  /// The banner view as the SDK reports it (no view without an SDK).
  platform::BannerState banner() const;

 private:
  void create_banner();
  void show_banner(int position);
};

}  // namespace monetization
