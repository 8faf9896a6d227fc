// One language's string table: translations keyed by the English text, read from a translator's JSON file.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

struct StringTable {
  std::string language;
  std::map<std::string, std::string, std::less<>> entries;

  /// The translation of an English text; nullptr when the table has none (or an empty one).
  const std::string* find(std::string_view english) const;
};

/// Reads a table from JSON text: one object of English text -> translation, all strings.
/// Keys starting with "//" are translators' notes. Returns an error text, empty on success.
std::string parse_string_table(std::string_view json_text, StringTable& out);
/// The same from a file.
std::string load_string_table(const std::filesystem::path& file, StringTable& out);

}  // namespace engine
