// The engine side of remote settings: loading the document from the data folder and run-time overrides.
#pragma once

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// The remote-settings document's file name inside the data folder.
inline constexpr std::string_view kRemoteSettingsFileName = "remote-settings.json";

enum class RemoteSettingsLoad {
  kLoaded,     // the document's values are in effect
  kAbsent,     // no document: every key is absent
  kMalformed,  // unreadable, not JSON, or not an object: logged once, every key is absent
};

/// Replaces every remote value with the JSON object in file.
RemoteSettingsLoad load_remote_settings(const std::filesystem::path& file);

/// Sets one value (the scenario runner's "remote" section); null removes the key.
void set_remote_setting(std::string_view key, const nlohmann::json& value);

/// Removes every remote value.
void clear_remote_settings();

}  // namespace engine
