// String tables are outside input: a damaged file is refused whole with one message, never half used.
#include "engine/localization/string_table.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

// The map's transparent comparator lets the string_view be looked up without building a
// std::string. The result points into entries, so it must not be kept past a later parse into the
// same table.
const std::string* StringTable::find(std::string_view english) const {
  auto it = entries.find(english);
  if (it == entries.end() || it->second.empty()) return nullptr;
  return &it->second;
}

std::string parse_string_table(std::string_view json_text, StringTable& out) {
  nlohmann::json j = nlohmann::json::parse(json_text, nullptr, false);
  if (j.is_discarded()) return "not valid JSON";
  if (!j.is_object()) return "expected an object of English text -> translation";
  std::map<std::string, std::string, std::less<>> entries;
  for (const auto& [key, value] : j.items()) {
    // Skipped before the type check, so a note may hold a value of another type, such as an array
    // of lines.
    if (key.starts_with("//")) continue;
    if (!value.is_string()) return "\"" + key + "\": expected a string, got " + std::string(value.type_name());
    entries.emplace(key, value.get<std::string>());
  }
  // Reached once every entry has passed, so an error return leaves the old entries in place.
  out.entries = std::move(entries);
  return {};
}

std::string load_string_table(const std::filesystem::path& file, StringTable& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot be read";
  std::ostringstream text;
  text << in.rdbuf();
  return parse_string_table(text.str(), out);
}

}  // namespace engine
