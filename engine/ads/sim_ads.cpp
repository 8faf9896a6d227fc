// Simulated ad networks: settings from scenarios and the data folder, shows ended on a later frame.
#include "engine/ads/sim_ads.h"

#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace engine {

using nlohmann::json;
using platform::AdKind;
using platform::AdOutcome;

namespace {

constexpr std::array<const char*, platform::kAdNetworkCount> kNames = {"NetworkA", "NetworkB", "NetworkC",
                                                                       "NetworkD"};
// NetworkB's SDK reports its events as text messages; the others call back with a result.
constexpr int kTextNetwork = 1;

int code_of(std::string_view name) {
  for (int i = 0; i < platform::kAdNetworkCount; ++i)
    if (name == kNames[static_cast<std::size_t>(i)]) return i;
  return -1;
}

bool rewarded_from_name(std::string_view name, SimRewarded& out) {
  if (name == "none") out = SimRewarded::None;
  else if (name == "complete") out = SimRewarded::Complete;
  else if (name == "skip") out = SimRewarded::Skip;
  else if (name == "fail") out = SimRewarded::Fail;
  else return false;
  return true;
}

const char* outcome_name(AdKind kind, SimRewarded rewarded) {
  if (kind == AdKind::Interstitial) return "closed";
  switch (rewarded) {
    case SimRewarded::Complete: return "complete";
    case SimRewarded::Skip: return "skip";
    default: return "fail";
  }
}

}  // namespace

const char* ad_kind_name(AdKind kind) { return kind == AdKind::Interstitial ? "interstitial" : "rewarded"; }

class SimAds::Network final : public platform::AdNetwork {
 public:
  Network(SimAds& owner, int code) : owner_(owner), code_(code) {}

  std::string_view name() const override { return kNames[static_cast<std::size_t>(code_)]; }
  void initialize(std::string_view) override {}
  void load_interstitial() override {}
  bool interstitial_ready() override {
    owner_.asked(code_);
    return settings.interstitial;
  }
  bool show_interstitial() override {
    if (!settings.interstitial) return false;
    owner_.show(code_, AdKind::Interstitial);
    return true;
  }
  void load_rewarded() override {}
  bool rewarded_ready() override {
    owner_.asked(code_);
    return settings.rewarded != SimRewarded::None;
  }
  bool show_rewarded() override {
    if (settings.rewarded == SimRewarded::None) return false;
    owner_.show(code_, AdKind::Rewarded);
    return true;
  }
  void set_listener(platform::AdListener* listener) override { listener_ = listener; }
  platform::AdListener* listener() const override { return listener_; }

  SimAdSettings settings;

 private:
  SimAds& owner_;
  int code_;
  platform::AdListener* listener_ = nullptr;
};

SimAds::SimAds() {
  for (int i = 0; i < platform::kAdNetworkCount; ++i)
    networks_[static_cast<std::size_t>(i)] = std::make_unique<Network>(*this, i);
  shown_.reserve(64);
  attempts_.reserve(16);
  showing_.reserve(8);
  due_.reserve(8);
}

SimAds::~SimAds() = default;

platform::AdNetwork* SimAds::network(int code) {
  if (code < 0 || code >= platform::kAdNetworkCount) return nullptr;
  return networks_[static_cast<std::size_t>(code)].get();
}

const SimAdSettings& SimAds::settings(int code) const { return networks_[static_cast<std::size_t>(code)]->settings; }

void SimAds::placement_requested(std::string_view) { attempts_.clear(); }

std::string SimAds::configure(const json& ads) {
  if (!ads.is_object()) return "ads settings must be an object of networks";
  std::string errors;
  auto fail = [&errors](const std::string& what) { errors += (errors.empty() ? "" : "; ") + what; };
  for (const auto& [name, entry] : ads.items()) {
    const int code = code_of(name);
    if (code < 0) {
      fail("unknown ad network \"" + name + "\"");
      continue;
    }
    if (!entry.is_object()) {
      fail(name + " must be an object");
      continue;
    }
    SimAdSettings& s = networks_[static_cast<std::size_t>(code)]->settings;
    for (const auto& [key, value] : entry.items()) {
      if (key == "interstitial" && value.is_boolean()) {
        s.interstitial = value.get<bool>();
      } else if (key == "rewarded" && value.is_string() && rewarded_from_name(value.get<std::string>(), s.rewarded)) {
      } else if (key == "duration_s" && value.is_number() && value.get<double>() >= 0 && value.get<double>() < 3600) {
        s.duration_s = value.get<float>();
      } else {
        fail(name + "." + key + ": bad value " + value.dump());
      }
    }
  }
  return errors;
}

void SimAds::load_settings_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return;  // no file: nothing ready anywhere
  std::stringstream text;
  text << in.rdbuf();
  json ads = json::parse(text.str(), nullptr, false);
  if (ads.is_discarded()) {
    platform::log("Ads: " + file.filename().string() + " is not valid JSON; ignored");
    return;
  }
  std::string error = configure(ads);
  if (!error.empty()) platform::log("Ads: " + file.filename().string() + ": " + error);
}

void SimAds::show(int code, AdKind kind) {
  const SimAdSettings& s = settings(code);
  shown_.push_back({kNames[static_cast<std::size_t>(code)], kind, "showing"});
  showing_.push_back({code, kind, frame_, now_, s.duration_s, shown_.size() - 1});
}

void SimAds::pump(long frame, double now) {
  set_clock(frame, now);
  if (showing_.empty()) return;
  due_.clear();
  std::erase_if(showing_, [&](const Showing& ad) {
    const bool is_due = frame > ad.frame && now - ad.time >= static_cast<double>(ad.duration_s) - 1e-6;
    if (is_due) due_.push_back(ad);
    return is_due;
  });
  // A callback may show the next ad; that one lands in showing_ and ends on a later frame.
  for (const Showing& ad : due_) finish(ad);
}

void SimAds::finish(const Showing& ad) {
  Network& net = *networks_[static_cast<std::size_t>(ad.code)];
  // The outcome follows the setting at the end of the show, as the network is "ready again with the same setting".
  const SimRewarded rewarded = net.settings.rewarded == SimRewarded::None ? SimRewarded::Fail : net.settings.rewarded;
  ShownAd& record = shown_[ad.record];
  record.outcome = outcome_name(ad.kind, rewarded);
  if (on_ad_ended) on_ad_ended(record);

  platform::AdListener* listener = net.listener();
  if (!listener) return;
  if (ad.code == kTextNetwork) {
    if (ad.kind == AdKind::Interstitial) {
      listener->on_ad_message("INTERSTITIALCLOSED|0|interstitial");
    } else if (rewarded == SimRewarded::Complete) {
      listener->on_ad_message("REWARDAPPROVEDINFO|1|reward");
    } else if (rewarded == SimRewarded::Skip) {
      listener->on_ad_message("REWARDEDCLOSED|skipped|rewarded");
    } else {
      listener->on_ad_message("REWARDEDFAILED|error|rewarded");
    }
    return;
  }
  AdOutcome outcome = AdOutcome::Finished;
  if (ad.kind == AdKind::Rewarded && rewarded == SimRewarded::Skip) outcome = AdOutcome::Skipped;
  if (ad.kind == AdKind::Rewarded && rewarded == SimRewarded::Fail) outcome = AdOutcome::Failed;
  listener->on_ad_result(ad.kind, outcome);
}

bool SimAds::check(const json& e, json& found, std::string& error) const {
  found = json::object();
  bool ok = true;
  if (e.contains("ad")) {
    const json& want = e["ad"];
    if (!want.is_object()) {
      error = "\"ad\" is {\"network\": ..., \"kind\": ...}";
      return false;
    }
    if (shown_.empty()) {
      found["ad"] = nullptr;
      error = "no ad has been shown";
      ok = false;
    } else {
      const ShownAd& last = shown_.back();
      json got = {{"network", last.network}, {"kind", ad_kind_name(last.kind)}, {"outcome", last.outcome}};
      for (const auto& [key, value] : want.items()) {
        if (!got.contains(key)) {
          error = "unknown key ad." + key;
          ok = false;
        } else if (got[key] != value) {
          ok = false;
        }
      }
      found["ad"] = got;
    }
  }
  if (e.contains("ad_attempts")) {
    json names = json::array();
    for (int code : attempts_) names.push_back(kNames[static_cast<std::size_t>(code)]);
    ok = ok && names == e["ad_attempts"];
    found["ad_attempts"] = names;
  }
  return ok;
}

}  // namespace engine
