// Ad network SDKs as the game sees them: interstitials and rewarded videos, readiness, shows and their events.
#pragma once

#include <string_view>

namespace platform {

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
