// Ad network SDKs as the game sees them: interstitials and rewarded videos, readiness, shows and their events,
// banner views and native ads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image.h"

namespace platform {

class GameObject;

enum class AdKind { Interstitial, Rewarded };

/// How a shown ad ended. An interstitial that was closed counts as Finished.
enum class AdOutcome { Finished, Skipped, Failed };

/// What an ad network reports about its ads. Every call arrives on the main loop, on a frame after the show.
class AdListener {
 public:
  virtual ~AdListener() = default;
  /// A shown ad ended; for a rewarded video, Finished means the viewer earned the reward.
  virtual void on_ad_result(AdKind kind, AdOutcome outcome) {}
  /// Networks that report their events as text messages send them here instead of on_ad_result.
  virtual void on_ad_message(std::string_view message) {}
  /// The banner view could not load its ad (the view stays, showing nothing).
  virtual void on_banner_failed(std::string_view /*message*/) {}
};

/// Banner positions as NetworkA's SDK numbers them.
enum BannerPosition : int {
  kBannerTop = 0,
  kBannerBottom = 1,
  kBannerTopLeft = 2,
  kBannerTopRight = 3,
  kBannerBottomLeft = 4,
  kBannerBottomRight = 5,
  kBannerCenter = 6,
};

/// What a network's banner view is doing.
struct BannerState {
  bool exists = false;  // a view was made and not destroyed since
  bool loaded = false;  // its ad arrived; an unloaded view shows nothing even when asked to
  bool shown = false;   // asked to show and not hidden since
  int position = kBannerBottom;
};

/// Where a shown banner sits on a screen of that size, in pixels from the top left: the standard
/// 320 x 50 banner scaled by the screen's density (its short side over 360).
Rect banner_rect(int position, int screen_width, int screen_height);

/// One native ad as its loader delivers it: texts, rating and decoded images.
class NativeAd {
 public:
  std::string headline;
  std::string call_to_action;
  std::string store;
  /// The advertiser's rating, usually 1 to 5; 0 when the ad has none.
  double star_rating = 0;
  std::shared_ptr<const Texture> icon;
  std::vector<std::shared_ptr<const Texture>> images;

  /// The objects whose touches the SDK treats as clicks on the ad.
  void register_image_objects(std::vector<GameObject*> objects) { image_objects_ = std::move(objects); }
  const std::vector<GameObject*>& image_objects() const { return image_objects_; }

 private:
  std::vector<GameObject*> image_objects_;
};

/// Told how a native ad load ended; calls arrive on the main loop on a frame after the load was asked.
class NativeAdListener {
 public:
  virtual ~NativeAdListener() = default;
  virtual void on_native_ad_loaded(std::shared_ptr<NativeAd> ad) = 0;
  virtual void on_native_ad_failed(std::string_view message) = 0;
};

/// Loads native ads of one ad unit. Dropping the loader cancels a load still in flight.
class NativeAdLoader {
 public:
  virtual ~NativeAdLoader() = default;
  /// Asks for one ad; the listener must outlive the loader.
  virtual void load_ad(NativeAdListener* listener) = 0;
};

/// One ad network's SDK. Shows start an ad and return at once; the ad's end comes through the listener.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  /// The network's name ("NetworkA" … "NetworkD").
  virtual std::string_view name() const = 0;
  /// Starts the SDK with the publisher's identifiers (ids may be empty).
  virtual void initialize(std::string_view app_id) = 0;
  /// Asks the SDK to fetch an interstitial in the background.
  virtual void load_interstitial() = 0;
  /// True when an interstitial can be shown now.
  virtual bool interstitial_ready() = 0;
  /// Shows the ready interstitial; false when none was ready.
  virtual bool show_interstitial() = 0;
  /// Asks the SDK to fetch a rewarded video in the background.
  virtual void load_rewarded() = 0;
  /// True when a rewarded video can be shown now.
  virtual bool rewarded_ready() = 0;
  /// Shows the ready rewarded video; false when none was ready.
  virtual bool show_rewarded() = 0;
  /// Where the network's events go (nullptr: nowhere). The listener must outlive the setting.
  virtual void set_listener(AdListener* listener) = 0;
  /// The listener set last, or nullptr.
  virtual AdListener* listener() const = 0;

  // Banners. A network without them ignores these and reports no view.
  /// Makes the network's one banner view (replacing one that exists): hidden, at that position, loading
  /// at once. False when the network has no banners.
  virtual bool create_banner(std::string_view /*unit_id*/, int /*position*/) { return false; }
  virtual void set_banner_position(int /*position*/) {}
  virtual void show_banner() {}
  virtual void hide_banner() {}
  /// Removes the view; showing needs a new one afterwards.
  virtual void destroy_banner() {}
  virtual BannerState banner() const { return {}; }
  /// Shows a banner at the SDK's own coordinates (NetworkB: x -10000 centred, y -50000 bottom).
  /// An error text, empty when the banner shows.
  virtual std::string show_banner_at(int /*x*/, int /*y*/) { return "this network has no banners"; }

  /// A loader of native ads of that unit, or nullptr when the network has none.
  virtual std::unique_ptr<NativeAdLoader> native_ad_loader(std::string_view /*unit_id*/) {
    return nullptr;
  }
};

/// Number of ad networks, by code 0 to kAdNetworkCount - 1.
inline constexpr int kAdNetworkCount = 4;

/// The ad networks the engine installed.
class AdService {
 public:
  virtual ~AdService() = default;
  /// The network with that code (0 to 3), or nullptr.
  virtual AdNetwork* network(int code) = 0;
  /// A placement request begins: the networks asked from now on belong to it (diagnostics and tests).
  virtual void placement_requested(std::string_view placement) = 0;
};

/// The installed ad service, or nullptr when there is none.
AdService* ad_service();
/// Installs the ad service (nullptr: none); returns the previous one.
AdService* set_ad_service(AdService* service);
/// The network with that code from the installed service; nullptr for an unknown code or no service.
AdNetwork* ad_network(int code);

}  // namespace platform
