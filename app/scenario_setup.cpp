// The scenario's state of the world: store keys, device, ad networks, remote settings and loopback routes.
#include <cstdint>
#include <filesystem>
#include <utility>

#include "app/scenario_runner.h"
#include "app/scenario_values.h"
#include "engine/ads/sim_ads.h"
#include "engine/store/remote_settings.h"
#include "engine/testing/loopback_server.h"

namespace app {

using nlohmann::json;
using namespace scenario;

// Turns the "store", "device", "ads", "remote" and "http" objects of a scenario into the state the
// game runs in. Device, ad and remote values go into host_config_, from which start_host() builds
// each new GameHost, and also into the running host if there is one, so the same functions work
// before the first start and during a run. Store keys need a host that exists, and routes need the
// loopback server. A refused entry goes through fail_step(), which counts an error and returns
// false.
bool ScenarioRunner::seed_store(const json& keys) {
  if (!keys.is_object()) return fail_step("\"store\" must be an object of keys");
  platform::KeyValueStore& store = host_->store();
  for (const auto& [key, value] : keys.items()) {
    // Integers are tested first because is_number() is true for them too: 5 is stored as an int,
    // 5.0 as a float. The range check reads unsigned values as uint64_t, since one above INT64_MAX
    // would turn negative as int64_t; 2147483647 passes and 2147483648 is refused.
    if (value.is_number_integer()) {
      // The store holds 32-bit ints; a larger number would be stored as something else.
      if (value.is_number_unsigned() ? value.get<std::uint64_t>() > INT32_MAX
                                     : value.get<std::int64_t>() < INT32_MIN || value.get<std::int64_t>() > INT32_MAX)
        return fail_step("store key " + key + ": " + value.dump() + " does not fit a 32-bit int");
      store.write_int(key, value.get<int>());
    } else if (value.is_number()) {
      store.write_float(key, value.get<float>());
    } else if (value.is_string()) {
      store.write_string(key, value.get<std::string>());
    } else if (value.is_object() && value.contains("float") && value["float"].is_number()) {
      // {"float": 3} stores 3 as a float, where a plain 3 would be taken as an int.
      store.write_float(key, value["float"].get<float>());
    } else {
      return fail_step("store key " + key + ": an int, a float, a string or {\"float\": n}");
    }
  }
  return true;
}

bool ScenarioRunner::apply_device(const json& device) {
  if (!device.is_object()) return fail_step("\"device\" must be an object");
  // nlohmann::json iterates an object in key order, not in script order, and each key is applied
  // as soon as it passes: a bad "seed" is refused after "clock" has already been set.
  for (const auto& [key, value] : device.items()) {
    if (key == "platform") {
      if (!value.is_string() || !engine::SimDevice::platform_from_name(value.get<std::string>(), host_config_.platform))
        return fail_step("device.platform is \"android\", \"iphone\" or \"desktop\"");
      if (host_) host_->device().set_platform(host_config_.platform);
    } else if (key == "internet") {
      if (!value.is_boolean()) return fail_step("device.internet is true or false");
      host_config_.internet = value.get<bool>();
      if (host_) host_->device().set_internet(host_config_.internet);
    } else if (key == "seed") {
      if (!value.is_number_integer()) return fail_step("device.seed is an integer");
      // The conversion to unsigned wraps: seed -1 becomes 4294967295 where unsigned has 32 bits.
      host_config_.seed = value.get<unsigned>();
      if (host_) host_->device().seed(host_config_.seed);
    } else if (key == "clock") {
      if (!value.is_string() || !valid_clock(value.get<std::string>()))
        return fail_step("device.clock is a local date-time with offset, \"2026-03-01T10:00:00+01:00\": " +
                         value.dump());
      // A non-empty clock also makes restart() carry the device's time over: it replaces this
      // value with device_clock_now() before the new host is built.
      host_config_.clock = value.get<std::string>();
      if (host_) host_->set_device_clock(host_config_.clock);
    } else if (key == "screen") {
      if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() || !value[1].is_number_integer() ||
          value[0].get<long long>() < 1 || value[1].get<long long>() < 1 || value[0].get<long long>() > 65536 ||
          value[1].get<long long>() > 65536)
        return fail_step("device.screen is [width, height] in whole pixels from 1 to 65536: " + value.dump());
      host_config_.screen_width = value[0].get<int>();
      host_config_.screen_height = value[1].get<int>();
      if (host_) host_->device().set_screen(host_config_.screen_width, host_config_.screen_height);
      // Must follow the two assignments, because push_render_device() reads the caps' screen size
      // from host_config_.
      push_render_device();
    } else if (key == "product_name") {
      if (!value.is_string() || value.get<std::string>().empty())
        return fail_step("device.product_name is the app's name as the player sees it, a non-empty string");
      host_config_.product_name = value.get<std::string>();
      // set_identity() takes both names, so the current application id is passed back in.
      if (host_) host_->device().set_identity(host_->device().application_id(), host_config_.product_name);
    } else {
      bool handled = false;
      const std::string why = apply_render_device(key, value, handled);
      // `handled` has to be looked at before the text: an unknown key also comes back with an
      // empty text and would otherwise count as accepted.
      if (!handled) return fail_step("unknown device key \"" + key + "\"");
      if (!why.empty()) return fail_step(why);
    }
  }
  return true;
}

namespace {

// A native ad's icon and image paths, made absolute from the scenario's folder; an error text when the
// entry is neither "fail" nor a well-formed ad whose files exist.
std::string resolve_native(json& native, const std::filesystem::path& dir) {
  if (native.is_string() && native == "fail") return {};
  // Error texts start with a space, a dot or a colon because apply_ads() appends them to
  // "ads.NetworkA.native"; a rating of the wrong type gives "ads.NetworkA.native.rating is a
  // number".
  if (!native.is_object())
    return " is \"fail\" or {\"headline\", \"call_to_action\", \"rating\", \"store\", \"icon\", \"images\"}";
  auto file = [&dir](json& path, const std::string& where) -> std::string {
    if (!path.is_string() || path.get<std::string>().empty()) return where + " is a file path";
    // With dir "tests", "img/a.png" becomes "tests/img/a.png"; an absolute path in the script
    // replaces dir altogether. The error_code overload below makes a path that cannot be examined
    // count as no file instead of throwing.
    const std::filesystem::path full = dir / path.get<std::string>();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) return where + ": no file " + full.string();
    path = full.string();
    return {};
  };
  for (auto& [key, value] : native.items()) {
    if (key == "headline" || key == "call_to_action" || key == "store") {
      if (!value.is_string()) return "." + key + " is a string";
    } else if (key == "rating") {
      if (!value.is_number()) return ".rating is a number";
    } else if (key == "icon") {
      if (std::string why = file(value, ".icon"); !why.empty()) return why;
    } else if (key == "images") {
      if (!value.is_array()) return ".images is a list of file paths";
      for (json& image : value)
        if (std::string why = file(image, ".images[]"); !why.empty()) return why;
    } else {
      return ": unknown key " + key;
    }
  }
  return {};
}

}  // namespace

// Merges into ads_config_ key by key, so a later call with only NetworkB's banner leaves
// NetworkA's settings as they were. Each value check looks at its own key alone; a good value
// falls through to the unknown-key test and is stored after it.
bool ScenarioRunner::apply_ads(const json& ads) {
  if (!ads.is_object()) return fail_step("\"ads\" must be an object of networks");
  for (const auto& [network, config] : ads.items()) {
    if (network != "NetworkA" && network != "NetworkB" && network != "NetworkC" && network != "NetworkD")
      return fail_step("unknown ad network \"" + network + "\"");
    if (!config.is_object()) return fail_step("ads." + network + " must be an object");
    for (const auto& [key, value] : config.items()) {
      if (key == "interstitial" && !value.is_boolean()) return fail_step("ads." + network + ".interstitial is a boolean");
      if (key == "rewarded" && !(value.is_string() && (value == "complete" || value == "skip" || value == "fail" ||
                                                       value == "none")))
        return fail_step("ads." + network + ".rewarded is \"complete\", \"skip\", \"fail\" or \"none\"");
      // Accepts 0 and anything below 3600, but not 3600 itself; is_number() comes first since
      // get<double>() throws on a string.
      if (key == "duration_s" && !(value.is_number() && value.get<double>() >= 0 && value.get<double>() < 3600))
        return fail_step("ads." + network + ".duration_s is a number of seconds from 0 to 3600");
      if (key == "banner" && !value.is_boolean()) return fail_step("ads." + network + ".banner is a boolean");
      if (key == "native") {
        if (network != "NetworkA") return fail_step("ads." + network + ".native: only NetworkA has native ads");
        json native = value;
        // resolve_native() rewrites the file paths in place, so it is given a copy; `value`
        // belongs to the caller's const json.
        if (std::string why = resolve_native(native, script_dir_); !why.empty()) return fail_step("ads.NetworkA.native" + why);
        ads_config_[network][key] = std::move(native);
        // "native" is not in the list of the test below, which would refuse it.
        continue;
      }
      if (key != "interstitial" && key != "rewarded" && key != "duration_s" && key != "banner")
        return fail_step("unknown key ads." + network + "." + key);
      ads_config_[network][key] = value;
    }
  }
  // Reached only when every entry has passed. The whole merged configuration is handed over, not
  // just the keys of this call.
  host_config_.ads = ads_config_;
  if (host_ && host_->on_ads_changed) host_->on_ads_changed(ads_config_);
  return true;
}

bool ScenarioRunner::apply_remote(const json& remote) {
  if (!remote.is_object()) return fail_step("\"remote\" must be an object");
  // Kept in the host's configuration too: a new host (and a restart) loads the data folder's file first.
  for (const auto& [key, value] : remote.items()) {
    host_config_.remote[key] = value;
    if (host_) engine::set_remote_setting(key, value);
  }
  return true;
}

bool ScenarioRunner::apply_http(const json& routes) {
  if (!routes.is_object()) return fail_step("\"http\" must be an object of routes");
  for (const auto& [path, r] : routes.items()) {
    if (!r.is_object()) return fail_step("http route " + path + " must be an object");
    engine::LoopbackRoute route;
    // value() falls back to the default only for a missing key. A wrong type, such as "status":
    // "ok", throws a json::exception, which run() turns into exit status 2 when it comes from the
    // script's top-level "http" object.
    route.status = r.value("status", 200);
    route.body = r.value("body", std::string());
    if (r.contains("file")) route.file = (script_dir_ / r["file"].get<std::string>()).string();
    route.delay_s = r.value("delay_s", 0.0);
    route.content_type = r.value("content_type", std::string());
    // Set only when given, so that LoopbackRoute's own default stands otherwise.
    if (r.contains("truncate_at")) route.truncate_at = r["truncate_at"].get<std::size_t>();
    http_->set_route(path, std::move(route));
  }
  return true;
}

}  // namespace app
