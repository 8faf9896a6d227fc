// Remote settings: a JSON object of values read by key; kept apart from the SettingsStore.
#include "engine/store/remote_settings.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/log.h"
#include "platform/remote_settings.h"

namespace engine {
namespace {

// Built on the first call, so it can be used at any point of start-up. The transparent std::less<>
// lets find take a string_view without building a std::string.
std::map<std::string, nlohmann::json, std::less<>>& values() {
  static std::map<std::string, nlohmann::json, std::less<>> by_key;
  return by_key;
}

// The pointer aims into the map: it stays valid while other keys change, but not once its own key
// is erased or the map is cleared.
const nlohmann::json* find(std::string_view key) {
  auto& by_key = values();
  auto it = by_key.find(key);
  return it == by_key.end() ? nullptr : &it->second;
}

RemoteSettingsLoad malformed(const std::filesystem::path& file, std::string_view why) {
  platform::log("RemoteSettings: ignoring " + file.string() + ": " + std::string(why));
  return RemoteSettingsLoad::kMalformed;
}

}  // namespace

RemoteSettingsLoad load_remote_settings(const std::filesystem::path& file) {
  // Clearing comes first so that each early return below leaves no values from an earlier load.
  clear_remote_settings();
  std::error_code error;
  // exists also gives false when the path cannot be examined, so that case counts as absent too.
  if (!std::filesystem::exists(file, error)) return RemoteSettingsLoad::kAbsent;
  // The settings are a handful of short values; a huge file is damage, and reading it would stall the start.
  constexpr std::uintmax_t kMaxBytes = 1 << 20;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // When the size cannot be had, the check is skipped and the read below decides.
  if (!error && size > kMaxBytes) return malformed(file, "larger than 1 MiB");
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Inserting an empty buffer sets failbit on text, so a zero-byte file ends here and not at the
  // parser.
  if (!in || !text) return malformed(file, "could not be read");
  // Parse without exceptions: a bad document is outside input, not a program error.
  nlohmann::json document = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return malformed(file, "not valid JSON");
  if (!document.is_object()) return malformed(file, "not a JSON object");
  // A null member is stored here, unlike in set_remote_setting, but both getters answer it with
  // the fallback.
  for (auto& [key, value] : document.items()) values().insert_or_assign(key, std::move(value));
  return RemoteSettingsLoad::kLoaded;
}

void set_remote_setting(std::string_view key, const nlohmann::json& value) {
  auto& by_key = values();
  if (value.is_null()) {
    auto it = by_key.find(key);
    if (it != by_key.end()) by_key.erase(it);
    return;
  }
  by_key.insert_or_assign(std::string(key), value);
}

void clear_remote_settings() { values().clear(); }

}  // namespace engine

namespace platform {

std::string RemoteSettings::get_string(std::string_view key, std::string_view fallback) {
  const nlohmann::json* value = engine::find(key);
  if (value == nullptr) return std::string(fallback);
  if (value->is_string()) return value->get<std::string>();
  // A number comes back as its JSON text: 5 gives "5". Booleans, null, arrays and objects give the
  // fallback.
  if (value->is_number()) return value->dump();
  return std::string(fallback);
}

int RemoteSettings::get_int(std::string_view key, int fallback) {
  const nlohmann::json* value = engine::find(key);
  if (value == nullptr) return fallback;
  // Must come before the signed test, which is true for unsigned values as well:
  // 18446744073709551615 read as int64 would turn into -1 and pass as in range.
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    return number <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(number) : fallback;
  }
  if (value->is_number_integer()) {
    const auto number = value->get<std::int64_t>();
    const bool fits = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
    return fits ? static_cast<int>(number) : fallback;
  }
  // No conversion is tried: 3.0 and "5" both end here.
  return fallback;
}

}  // namespace platform
