// Adapter of ad network A: interstitials, rewarded videos and the one banner.
#pragma once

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

  // The banner: created hidden at the bottom when the adapter starts, then moved, shown and hidden.
  void ShowBanner_Top() { show_banner(0); }
  void ShowBanner_Bottom() { show_banner(1); }
  void ShowBanner_TopLeft() { show_banner(2); }
  void ShowBanner_TopRight() { show_banner(3); }
  void ShowBanner_BottomLeft() { show_banner(4); }
  void ShowBanner_BottomRight() { show_banner(5); }
  void ShowBanner_Center() { show_banner(6); }
  void HideBanner();
  void DestroyBanner();

  void on_ad_result(platform::AdKind kind, platform::AdOutcome outcome) override;

  /// The banner's SDK position (0 top … 6 centre), whether it shows, whether it still exists.
  int banner_position() const { return banner_position_; }
  bool banner_shown() const { return banner_shown_; }

 private:
  void show_banner(int position);
  int banner_position_ = 1;
  bool banner_shown_ = false;
  bool banner_exists_ = false;
};

}  // namespace monetization
