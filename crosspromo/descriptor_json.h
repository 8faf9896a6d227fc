// Reading descriptor values that both promotion handlers share: the version rule and optional texts.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace crosspromo {

/// The descriptor keys both handlers read; each handler names them as its own constants.
struct DescriptorKeys {
  static constexpr const char* KEY_VERSION = "Version";
  static constexpr const char* KEY_APPLIST = "AppsList";
  static constexpr const char* KEY_ANDROID = "-Android";
  static constexpr const char* KEY_IOS = "-iOS";
};

/// The "Version" value as a 32-bit integer: a whole number, or text holding one; anything else reads as 0.
int read_version(const nlohmann::json& document);

/// A text value of an app object: absent when the key is missing or null. False when the value is of another type.
bool read_text(const nlohmann::json& app, std::string_view key, std::optional<std::string>& out);

/// How deep lists and objects may nest in a descriptor (a real one nests 3 levels).
inline constexpr int kMaxDescriptorDepth = 64;

/// Parses descriptor text without throwing; nullopt when it is not JSON, not an object, or nests deeper
/// than kMaxDescriptorDepth.
std::optional<nlohmann::json> parse_document(std::string_view text);

/// The app list under key: an empty list when the key is missing; nullptr when it is not a list of objects.
const nlohmann::json* app_list(const nlohmann::json& document, const std::string& key, bool& ok);

/// Logs the parse failure of either descriptor ("SelfCrossPromo: Json parse error").
void log_parse_error();

/// A whole descriptor: its version and every app of the list under list_key, each read by parse_item;
/// nullptr (logged) when the text or any app is malformed.
template <class Descriptor, class ParseItem>
std::shared_ptr<const Descriptor> parse_descriptor(std::string_view text, const std::string& list_key,
                                                   ParseItem&& parse_item) {
  auto desc = std::make_shared<Descriptor>();
  auto doc = parse_document(text);
  bool ok = doc.has_value();
  const nlohmann::json* list = nullptr;
  if (ok) {
    desc->Version = read_version(*doc);
    list = app_list(*doc, list_key, ok);
  }
  if (ok) {
    desc->Items.reserve(list->size());
    for (const auto& app : *list) {
      auto item = parse_item(app);
      if (!item) {
        ok = false;
        break;
      }
      desc->Items.push_back(std::move(*item));
    }
    desc->AppsCount = static_cast<int>(desc->Items.size());
  }
  if (!ok) {
    log_parse_error();
    return nullptr;
  }
  return desc;
}

}  // namespace crosspromo
