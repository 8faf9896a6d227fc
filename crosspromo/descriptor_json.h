// Reading descriptor values that both promotion handlers share: the version rule and optional texts.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace crosspromo {

/// The "Version" value as a 32-bit integer: a whole number, or text holding one; anything else reads as 0.
int read_version(const nlohmann::json& document);

/// A text value of an app object: absent when the key is missing or null. False when the value is of another type.
bool read_text(const nlohmann::json& app, std::string_view key, std::optional<std::string>& out);

/// Parses descriptor text without throwing; nullopt when it is not JSON or not an object.
std::optional<nlohmann::json> parse_document(std::string_view text);

/// The app list under key: an empty list when the key is missing; nullptr when it is not a list of objects.
const nlohmann::json* app_list(const nlohmann::json& document, const std::string& key, bool& ok);

}  // namespace crosspromo
