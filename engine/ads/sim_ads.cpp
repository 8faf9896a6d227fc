// Simulated ad networks: settings from scenarios and the data folder, shows ended on a later frame.
#include "engine/ads/sim_ads.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/log.h"

namespace engine {

using nlohmann::json;
using platform::AdKind;
using platform::AdOutcome;

namespace {

// Plays the part of the ad SDKs: each network answers readiness from its settings, and its
// callbacks arrive from a later pump instead of inside the call that caused them. A show adds a
// record to shown_ and a timed entry to showing_; pump moves entries that are due into finish,
// which writes the outcome and calls the network's listener. Native loads and banner failures pass
// through queues of their own in the same way. Networks and loaders hold a reference to the SimAds
// that owns these queues and the clock, so it must outlive them. The position in this name table
// is the network code used throughout.
constexpr std::array<const char*, platform::kAdNetworkCount> kNames = {"NetworkA", "NetworkB", "NetworkC",
                                                                       "NetworkD"};
// NetworkB's SDK reports its events as text messages; the others call back with a result.
constexpr int kTextNetwork = 1;

// The match is exact and case-sensitive. The result also indexes networks_, so callers must test
// for -1 first.
int code_of(std::string_view name) {
  for (int i = 0; i < platform::kAdNetworkCount; ++i)
    if (name == kNames[static_cast<std::size_t>(i)]) return i;
  return -1;
}

// On an unknown name out keeps its old value, which lets configure call this inside a condition
// and still report the entry as bad.
bool rewarded_from_name(std::string_view name, SimRewarded& out) {
  if (name == "none") out = SimRewarded::None;
  else if (name == "complete") out = SimRewarded::Complete;
  else if (name == "skip") out = SimRewarded::Skip;
  else if (name == "fail") out = SimRewarded::Fail;
  else return false;
  return true;
}

// Reads and decodes one image of a native ad; empty with error set when it cannot.
std::shared_ptr<const platform::Texture> native_image(const json& path, const std::filesystem::path& base,
                                                      std::string& error) {
  // The type test comes first because get<std::string>() throws on a JSON value that is not a
  // string.
  if (!path.is_string() || path.get<std::string>().empty()) {
    error = "an image is a file path, got " + path.dump();
    return nullptr;
  }
  // An absolute path replaces base when the two are joined, so base_dir matters only for relative
  // ones.
  const std::filesystem::path file = base.empty() ? std::filesystem::path(path.get<std::string>())
                                                  : base / path.get<std::string>();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string();
    return nullptr;
  }
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto texture = std::make_shared<platform::Texture>();
  texture->name = file.filename().string();
  std::string why;
  if (!platform::load_image(*texture, bytes, &why)) {
    error = file.string() + ": " + why;
    return nullptr;
  }
  return texture;
}

// {"headline", "call_to_action", "rating", "store", "icon", "images"} or "fail"; an error text or empty.
std::string native_from_json(const json& j, const std::filesystem::path& base, SimNativeAd& out) {
  // Going back to the defaults also drops the error text of an earlier bad image, so the load
  // fails with "No fill" again.
  if (j.is_string() && j == "fail") {
    out = SimNativeAd{};
    return {};
  }
  if (!j.is_object()) return "native is \"fail\" or an object";
  // The ad is built aside and starts from defaults, so a new object replaces the old native ad
  // whole: a key left out becomes empty and does not keep its previous value. A bad text or rating
  // returns early and leaves out as it was.
  SimNativeAd ad;
  ad.fill = true;
  for (const auto& [key, value] : j.items()) {
    std::string error;
    if ((key == "headline" || key == "call_to_action" || key == "store") && value.is_string()) {
      (key == "headline" ? ad.headline : key == "store" ? ad.store : ad.call_to_action) = value.get<std::string>();
    } else if (key == "rating" && value.is_number()) {
      ad.rating = value.get<double>();
    } else if (key == "icon") {
      ad.icon = native_image(value, base, error);
    } else if (key == "images" && value.is_array()) {
      for (const json& image : value) {
        // native_image sets error whenever it returns null, so the first bad image ends the loop
        // and fails the whole ad.
        if (auto texture = native_image(image, base, error)) ad.images.push_back(std::move(texture));
        if (!error.empty()) break;
      }
    } else {
      error = "bad value " + value.dump();
    }
    if (error.empty()) continue;
    // An "images" value that is not an array also ends here. Keys come in sorted order and the
    // first error returns, so with a bad "headline" and a bad "icon" only the headline is reported
    // and out stays unchanged.
    if (key == "icon" || key == "images") {
      // As an SDK whose creative cannot be fetched: the ad fails to load, and says why.
      out = SimNativeAd{};
      out.error = "Invalid image: " + error;
    }
    return "native." + key + ": " + error;
  }
  out = std::move(ad);
  return {};
}

// The rewarded setting has no effect on an interstitial. None would read as "fail", though finish
// has already turned it into Fail.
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

// The face of one network towards the game. Loading does nothing because readiness depends on
// settings alone, which are public so that configure can write them in place. The listener is a
// plain pointer that is not owned here.
class SimAds::Network final : public platform::AdNetwork {
 public:
  Network(SimAds& owner, int code) : owner_(owner), code_(code) {}

  std::string_view name() const override { return kNames[static_cast<std::size_t>(code_)]; }
  void initialize(std::string_view) override {}
  void load_interstitial() override {}
  // The question is recorded whatever the answer, so attempts_ also holds the networks that had
  // nothing ready. Rewarded queries go into the same list.
  bool interstitial_ready() override {
    owner_.asked(code_);
    return settings.interstitial;
  }
  // The setting is tested again here, so a show without a ready ad returns false and leaves no
  // record. True only means that the show has begun; its result comes from finish.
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

  // Returns true even when the banner will not load. That failure is queued for pump, so the
  // listener is not called while the caller is still inside create_banner.
  bool create_banner(std::string_view, int position) override {
    banner_ = {true, settings.banner, false, position};
    if (!settings.banner) owner_.banner_failed(code_);
    return true;
  }
  void set_banner_position(int position) override {
    if (banner_.exists) banner_.position = position;
  }
  void show_banner() override {
    if (banner_.exists) banner_.shown = true;
  }
  void hide_banner() override { banner_.shown = false; }
  void destroy_banner() override { banner_ = {}; }
  platform::BannerState banner() const override { return banner_; }
  // Here the refusal is the return value and nothing is queued; an empty text means success. The
  // coordinates live outside banner_, so they survive destroy_banner and banner_at still reports
  // the last ones.
  std::string show_banner_at(int x, int y) override {
    if (!settings.banner) return "No fill";
    banner_ = {true, true, true, -1};
    banner_at_ = {x, y};
    return {};
  }
  std::unique_ptr<platform::NativeAdLoader> native_ad_loader(std::string_view unit_id) override;

  SimAdSettings settings;
  std::pair<int, int> banner_at_{0, 0};

 private:
  SimAds& owner_;
  int code_;
  platform::AdListener* listener_ = nullptr;
  platform::BannerState banner_;
};

// The caller owns the loader, and destroying it withdraws its pending loads. The queues identify a
// loader by its address, which is why it cannot be copied.
class SimAds::NativeLoader final : public platform::NativeAdLoader {
 public:
  NativeLoader(SimAds& owner, int code) : owner_(owner), code_(code) {}
  ~NativeLoader() override { owner_.cancel_native(this); }
  NativeLoader(const NativeLoader&) = delete;
  NativeLoader& operator=(const NativeLoader&) = delete;
  void load_ad(platform::NativeAdListener* listener) override { owner_.request_native(this, listener); }
  int code() const { return code_; }

 private:
  SimAds& owner_;
  int code_;
};

std::unique_ptr<platform::NativeAdLoader> SimAds::Network::native_ad_loader(std::string_view) {
  // Only NetworkA serves native ads.
  if (code_ != 0) return nullptr;
  return std::make_unique<NativeLoader>(owner_, code_);
}

// All networks exist from here on, so lookups by a valid code need no null test. The reserved
// sizes only spare early reallocations and are not limits.
SimAds::SimAds() {
  for (int i = 0; i < platform::kAdNetworkCount; ++i)
    networks_[static_cast<std::size_t>(i)] = std::make_unique<Network>(*this, i);
  shown_.reserve(64);
  attempts_.reserve(16);
  native_loads_.reserve(4);
  natives_due_.reserve(4);
  banner_failures_.reserve(4);
  showing_.reserve(8);
  due_.reserve(8);
}

// Defined here because destroying networks_ needs the complete Network type, which the header only
// declares.
SimAds::~SimAds() = default;

// Null for a code out of range. settings and banner_at do no such test and need a code from 0 to
// kAdNetworkCount - 1.
platform::AdNetwork* SimAds::network(int code) {
  if (code < 0 || code >= platform::kAdNetworkCount) return nullptr;
  return networks_[static_cast<std::size_t>(code)].get();
}

const SimAdSettings& SimAds::settings(int code) const { return networks_[static_cast<std::size_t>(code)]->settings; }

void SimAds::placement_requested(std::string_view) { attempts_.clear(); }

std::pair<int, int> SimAds::banner_at(int code) const { return networks_[static_cast<std::size_t>(code)]->banner_at_; }

// Entries are applied one by one and errors are joined with "; ". For example {"NetworkX": {},
// "NetworkB": {"banner": 1}} gives NetworkB.banner: bad value 1; unknown ad network "NetworkX", in
// the sorted order of the keys.
std::string SimAds::configure(const json& ads, const std::filesystem::path& base_dir) {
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
      // Each branch tests key and type together, so a known key with a wrong type falls through to
      // the final error. "rewarded" is assigned inside its own condition, hence the empty body. A
      // duration of 0 is accepted and 3600 is refused.
      if (key == "interstitial" && value.is_boolean()) {
        s.interstitial = value.get<bool>();
      } else if (key == "rewarded" && value.is_string() && rewarded_from_name(value.get<std::string>(), s.rewarded)) {
      } else if (key == "duration_s" && value.is_number() && value.get<double>() >= 0 && value.get<double>() < 3600) {
        s.duration_s = value.get<float>();
      } else if (key == "banner" && value.is_boolean()) {
        s.banner = value.get<bool>();
      } else if (key == "native" && code == 0) {
        // The texts already start with "native", so a missing icon reads "NetworkA.native.icon:
        // cannot read ...".
        if (std::string why = native_from_json(value, base_dir, s.native); !why.empty()) fail(name + "." + why);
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
  // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
  json ads = json::parse(text.str(), nullptr, false);
  if (ads.is_discarded()) {
    platform::log("Ads: " + file.filename().string() + " is not valid JSON; ignored");
    return;
  }
  std::string error = configure(ads, file.parent_path());
  if (!error.empty()) platform::log("Ads: " + file.filename().string() + ": " + error);
}

// The duration is fixed now, while the outcome is read when the ad ends. The entry keeps an index
// into shown_ because later shows may reallocate that vector; size() - 1 is right only after the
// record has been pushed.
void SimAds::show(int code, AdKind kind) {
  const SimAdSettings& s = settings(code);
  shown_.push_back({kNames[static_cast<std::size_t>(code)], kind, "showing"});
  showing_.push_back({code, kind, frame_, now_, s.duration_s, shown_.size() - 1});
}

// A request without a listener still counts, but there is nobody to answer, so nothing is queued.
void SimAds::request_native(NativeLoader* loader, platform::NativeAdListener* listener) {
  ++native_requests_;
  if (listener) native_loads_.push_back({loader, listener, frame_});
}

void SimAds::cancel_native(const NativeLoader* loader) {
  std::erase_if(native_loads_, [loader](const NativeLoad& load) { return load.loader == loader; });
  // These entries are only blanked, not erased: deliver_natives may be walking the list when a
  // handler destroys its loader, and erasing would shift the entries still to come.
  for (NativeLoad& load : natives_due_)
    if (load.loader == loader) load.loader = nullptr;
}

void SimAds::deliver_natives(long frame) {
  if (native_loads_.empty()) return;
  natives_due_.clear();
  // Due loads move to their own list before any handler runs, so a load requested by a handler
  // joins native_loads_ and waits. One asked for in frame 10 is answered by the first pump with
  // frame 11 or later.
  std::erase_if(native_loads_, [&](const NativeLoad& load) {
    const bool is_due = frame > load.frame;
    if (is_due) natives_due_.push_back(load);
    return is_due;
  });
  // A handler may drop its loader (the panel's object destroyed): later loads of it are skipped.
  for (std::size_t i = 0; i < natives_due_.size(); ++i) {
    const NativeLoad load = natives_due_[i];
    if (!load.loader) continue;
    // Settings are read at delivery, so a configure call made after the request still decides the
    // answer.
    const SimNativeAd& wanted = settings(load.loader->code()).native;
    if (!wanted.fill) {
      load.listener->on_native_ad_failed(wanted.error);
      continue;
    }
    auto ad = std::make_shared<platform::NativeAd>();
    ad->headline = wanted.headline;
    ad->call_to_action = wanted.call_to_action;
    ad->store = wanted.store;
    ad->star_rating = wanted.rating;
    ad->icon = wanted.icon;
    ad->images = wanted.images;
    load.listener->on_native_ad_loaded(std::move(ad));
  }
  natives_due_.clear();
}

void SimAds::pump(long frame, double now) {
  // The clock moves first so that an ad shown from a callback below carries this frame's number
  // and cannot end within the same pump.
  set_clock(frame, now);
  if (!banner_failures_.empty()) {
    // By index: a handler may make a new view, whose failure then lands here too.
    for (std::size_t i = 0; i < banner_failures_.size(); ++i)
      if (platform::AdListener* listener = networks_[static_cast<std::size_t>(banner_failures_[i])]->listener())
        listener->on_banner_failed("No fill");
    banner_failures_.clear();
  }
  deliver_natives(frame);
  if (showing_.empty()) return;
  due_.clear();
  std::erase_if(showing_, [&](const Showing& ad) {
    // Both tests are needed: with a duration of 0 the frame test alone keeps the ad up until a
    // later frame. An ad of 0.5 s shown at 10.0 ends once now reaches 10.5, and the 1e-6 absorbs
    // rounding, so 10.4999999 is enough too.
    const bool is_due = frame > ad.frame && now - ad.time >= static_cast<double>(ad.duration_s) - 1e-6;
    if (is_due) due_.push_back(ad);
    return is_due;
  });
  // A callback may show the next ad; that one lands in showing_ and ends on a later frame.
  for (const Showing& ad : due_) finish(ad);
}

// A video whose setting was switched to None while it was up ends as "fail". The record is
// completed and on_ad_ended told before the listener, so the observer hears of the end before the
// game reacts, and even when there is no listener.
void SimAds::finish(const Showing& ad) {
  Network& net = *networks_[static_cast<std::size_t>(ad.code)];
  // The outcome follows the setting at the end of the show, as the network is "ready again with the same setting".
  const SimRewarded rewarded = net.settings.rewarded == SimRewarded::None ? SimRewarded::Fail : net.settings.rewarded;
  ShownAd& record = shown_[ad.record];
  record.outcome = outcome_name(ad.kind, rewarded);
  if (on_ad_ended) on_ad_ended(record);

  platform::AdListener* listener = net.listener();
  if (!listener) return;
  // This network gets one text message and returns, so its listener receives no on_ad_result for
  // the same ad.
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
  // The kind is tested because the rewarded setting may be Skip or Fail while an interstitial
  // ends, and that must still give Finished.
  if (ad.kind == AdKind::Rewarded && rewarded == SimRewarded::Skip) outcome = AdOutcome::Skipped;
  if (ad.kind == AdKind::Rewarded && rewarded == SimRewarded::Fail) outcome = AdOutcome::Failed;
  listener->on_ad_result(ad.kind, outcome);
}

// Writes the actual values into found, so a plain mismatch returns false without an error text.
// Only the last ad shown is compared, and only on the keys given: {"network": "NetworkB"} passes
// whatever its kind. An ad still up has the outcome "showing".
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
        // Tested first because operator[] would add a missing key to got as null, and got is what
        // the caller sees in found.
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
    // Order and repeats count: attempts of NetworkA, NetworkB, NetworkA do not match a list of
    // just the first two. The names are reported even when the ad has already failed to match.
    ok = ok && names == e["ad_attempts"];
    found["ad_attempts"] = names;
  }
  return ok;
}

}  // namespace engine
