// Four simulated ad network SDKs for desktop and headless runs: readiness and outcomes are settings,
// shown ads end on a later frame through the network's own callbacks, and every show is recorded.
// Each network has one banner view; NetworkA's native ad loader delivers the ad its settings describe.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ads.h"

namespace engine {

/// What a simulated rewarded video does when shown.
enum class SimRewarded { None, Complete, Skip, Fail };

/// The native ad a loader delivers, or the failure it reports.
struct SimNativeAd {
  bool fill = false;          // false: the load fails with `error`
  std::string error = "No fill";
  std::string headline, call_to_action, store;
  double rating = 0;
  std::shared_ptr<const platform::Texture> icon;
  std::vector<std::shared_ptr<const platform::Texture>> images;
};

/// One network's settings, as in the "ads" section of a scenario.
struct SimAdSettings {
  bool interstitial = false;              // an interstitial is ready
  SimRewarded rewarded = SimRewarded::None;
  float duration_s = 0.0f;                // how long a shown ad stays up; 0: one frame
  bool banner = true;                     // its banner loads
  SimNativeAd native;                     // NetworkA only
};

/// One ad as it was shown; outcome is "showing" until it ends, then "closed", "complete", "skip" or "fail".
struct ShownAd {
  std::string network;
  platform::AdKind kind = platform::AdKind::Interstitial;
  std::string outcome;
};

/// "interstitial" or "rewarded".
const char* ad_kind_name(platform::AdKind kind);

class SimAds final : public platform::AdService {
 public:
  /// The settings file of the data folder that desktop runs read ("ads" section shape).
  static constexpr const char* kSettingsFileName = "ads-sim.json";

  SimAds();
  ~SimAds() override;
  SimAds(const SimAds&) = delete;
  SimAds& operator=(const SimAds&) = delete;

  platform::AdNetwork* network(int code) override;
  void placement_requested(std::string_view placement) override;

  /// Applies settings over the current ones: {"NetworkA": {"interstitial": true, "rewarded": "skip",
  /// "banner": false, "native": {"headline", "call_to_action", "rating", "store", "icon", "images"} or
  /// "fail"}, ...}. Image paths are relative to base_dir (as given when it is empty) and decoded now.
  /// Returns an error text (empty when all applied); a bad entry is skipped, the rest still apply.
  std::string configure(const nlohmann::json& ads, const std::filesystem::path& base_dir = {});
  /// Reads the settings file when there is one (its image paths relative to its folder); a broken
  /// file is logged and ignored.
  void load_settings_file(const std::filesystem::path& file);

  /// Ends the ads that are due (called at the start of every frame) and delivers their callbacks.
  void pump(long frame, double now);
  /// The clock the shows are stamped with; set each frame before the game runs.
  void set_clock(long frame, double now) {
    frame_ = frame;
    now_ = now;
  }

  const SimAdSettings& settings(int code) const;
  /// Every ad shown since the start, in order.
  const std::vector<ShownAd>& shown() const { return shown_; }
  /// The network codes asked, in order, since the last placement request.
  const std::vector<int>& attempts() const { return attempts_; }

  /// Native ad loads asked so far, by any loader.
  int native_requests() const { return native_requests_; }
  /// The coordinates NetworkB's banner was last shown at.
  std::pair<int, int> banner_at(int code) const;

  /// Answers {"ad": {"network", "kind"[, "outcome"]}} and {"ad_attempts": [names]}.
  bool check(const nlohmann::json& expect, nlohmann::json& found, std::string& error) const;

  /// Told when a shown ad ends (the scenario trace).
  std::function<void(const ShownAd&)> on_ad_ended;

 private:
  class Network;
  class NativeLoader;
  friend class Network;
  friend class NativeLoader;
  struct NativeLoad {
    NativeLoader* loader = nullptr;  // null once the loader is gone
    platform::NativeAdListener* listener = nullptr;
    long frame = 0;
  };
  struct Showing {
    int code = 0;
    platform::AdKind kind = platform::AdKind::Interstitial;
    long frame = 0;
    double time = 0;
    float duration_s = 0;
    std::size_t record = 0;
  };

  void asked(int code) { attempts_.push_back(code); }
  void show(int code, platform::AdKind kind);
  void finish(const Showing& ad);
  void request_native(NativeLoader* loader, platform::NativeAdListener* listener);
  void cancel_native(const NativeLoader* loader);
  void deliver_natives(long frame);
  void banner_failed(int code) { banner_failures_.push_back(code); }

  std::array<std::unique_ptr<Network>, platform::kAdNetworkCount> networks_;
  std::vector<ShownAd> shown_;
  std::vector<int> attempts_;
  std::vector<Showing> showing_;
  std::vector<Showing> due_;
  std::vector<NativeLoad> native_loads_;
  std::vector<NativeLoad> natives_due_;
  std::vector<int> banner_failures_;
  int native_requests_ = 0;
  long frame_ = 0;
  double now_ = 0;
};

}  // namespace engine
