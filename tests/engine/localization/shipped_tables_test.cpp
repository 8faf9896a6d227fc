// The shipped string tables: every complete language covers every English text, with the same numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/localization/string_table.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTables = fs::path(AMB_SOURCE_DIR) / "assets" / "i18n";

std::string placeholders(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == '{' && text[i + 2] == '}') out += text.substr(i, 3);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ShippedTables, complete_languages_cover_every_english_text) {
  engine::StringTable english;
  ASSERT_EQ(engine::load_string_table(kTables / "English.json", english), "");
  ASSERT_FALSE(english.entries.empty());
  for (const auto& [key, value] : english.entries) EXPECT_EQ(key, value) << "English lists each text as itself";

  for (const char* language : {"Spanish", "French", "German", "Italian", "Portuguese"}) {
    engine::StringTable table;
    ASSERT_EQ(engine::load_string_table(kTables / (std::string(language) + ".json"), table), "") << language;
    for (const auto& [key, value] : english.entries) {
      const std::string* found = table.find(key);
      ASSERT_NE(found, nullptr) << language << " lacks \"" << key << "\"";
      EXPECT_EQ(placeholders(*found), placeholders(key)) << language << ": \"" << key << "\"";
    }
    // A key that English does not list is a typo: its text would never be found.
    for (const auto& [key, value] : table.entries)
      EXPECT_TRUE(english.entries.contains(key)) << language << " has an unknown text \"" << key << "\"";
  }
}

// The table key of a text with numbers: each run of digits is {0}, {1}, ...
std::string number_pattern(const std::string& text) {
  std::string out;
  int count = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      out += text[i++];
      continue;
    }
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    out += "{" + std::to_string(count++) + "}";
  }
  return out;
}

// Every text of the menus and the mission display that is shown in the player's language has an entry.
void collect_texts(const nlohmann::json& object, std::vector<std::string>& out) {
  if (!object.is_object()) return;
  for (const auto& c : object.value("components", nlohmann::json::array())) {
    if (c.value("type", "") != "Text" || !c.value("localize", true)) continue;
    const std::string text = c.value("text", "");
    // Numbers and signs ("00:00", "+100", "<") read the same in every language.
    if (std::any_of(text.begin(), text.end(), [](unsigned char ch) { return std::isalpha(ch) != 0; }))
      out.push_back(text);
  }
  for (const auto& child : object.value("children", nlohmann::json::array())) collect_texts(child, out);
}

TEST(ShippedTables, every_menu_and_mission_text_has_an_entry) {
  engine::StringTable english;
  ASSERT_EQ(engine::load_string_table(kTables / "English.json", english), "");
  const fs::path assets = fs::path(AMB_SOURCE_DIR) / "assets";
  for (const char* file : {"scenes/MainMenu.json", "scenes/GamePlay.json", "prefabs/settings_panel.json",
                           "prefabs/language_panel.json", "prefabs/loading_screen.json"}) {
    std::ifstream in(assets / file);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << file;
    std::vector<std::string> texts;
    if (doc.contains("objects")) {
      for (const auto& o : doc["objects"]) collect_texts(o, texts);
    } else {
      collect_texts(doc, texts);
    }
    for (const std::string& text : texts)
      EXPECT_TRUE(english.entries.contains(text) || english.entries.contains(number_pattern(text))) << file << ": \"" << text << "\" has no entry in English.json";
  }
}

}  // namespace
