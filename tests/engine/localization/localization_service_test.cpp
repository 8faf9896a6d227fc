// The localization service: tables by language name, widgets following a language change, numbers kept,
// and tables that are missing or damaged falling back to English once.
#include "engine/localization/localization_service.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/localization/string_table.h"
#include "platform/ui.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class LocalizationTest : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder_.path() / name, std::ios::binary) << text;
  }
  void SetUp() override {
    write("Spanish.json", R"({"//": "note", "PLAY": "JUGAR", "New": "Nuevo", "SPEED {0}  BRAKES {1}": "FRENOS {1} VELOCIDAD {0}",
                              "YOU EARN {0} COINS.": "GANAS {0} MONEDAS.", "EMPTY": ""})");
    write("French.json", R"({"PLAY": "JOUER"})");
    write("English.json", R"({"PLAY": "something else"})");
    write("Broken.json", R"({"PLAY": 3})");
  }
  test::TempFolder folder_;
  test::LogRecorder log_;
};

TEST_F(LocalizationTest, translation_keeps_numbers_and_lets_them_move) {
  engine::LocalizationService l(folder_.path());
  l.set_language("Spanish");
  struct Case {
    const char* english;
    const char* shown;
  } cases[] = {
      {"PLAY", "JUGAR"},
      {"YOU EARN 2000 COINS.", "GANAS 2000 MONEDAS."},
      {"SPEED 120  BRAKES 3", "FRENOS 3 VELOCIDAD 120"},
      {"00:59", "00:59"},                // no entry for its pattern: as written
      {"EMPTY", "EMPTY"},                // an empty translation is a missing one
      {"not in the table", "not in the table"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(l.translate(c.english), c.shown) << c.english;
}

TEST_F(LocalizationTest, widgets_follow_every_language_change_and_english_is_as_written) {
  engine::LocalizationService l(folder_.path());
  platform::Text play, fixed, name;
  play.text = "PLAY";
  name.text = "PLAY";
  name.localize = false;
  l.add_text(play);
  l.add_text(name);
  l.set_language("Spanish");
  EXPECT_EQ(play.text, "JUGAR");
  EXPECT_EQ(name.text, "PLAY");
  l.set_language("French");
  EXPECT_EQ(play.text, "JOUER");
  // English never reads a table, even one that is there.
  l.set_language("English");
  EXPECT_EQ(play.text, "PLAY");
  EXPECT_EQ(l.table_language(), "English");
  // A widget created while a language is current shows it at once.
  l.set_language("Spanish");
  fixed.text = "New";
  l.add_text(fixed);
  EXPECT_EQ(fixed.text, "Nuevo");
  l.remove_text(fixed);
  l.remove_text(play);
  l.remove_text(name);
  l.set_language("French");
  EXPECT_EQ(play.text, "JUGAR");  // gone from the service: left alone
  EXPECT_EQ(l.tracked_texts(), 0u);
}

TEST_F(LocalizationTest, english_written_by_the_game_is_translated_and_kept_for_the_next_change) {
  engine::LocalizationService l(folder_.path());
  platform::Text label;
  l.add_text(label);
  l.set_language("Spanish");
  label.text = "New";
  l.refresh_changed();
  EXPECT_EQ(label.text, "Nuevo");
  l.refresh_changed();  // unchanged since: nothing to do
  EXPECT_EQ(label.text, "Nuevo");
  l.set_language("English");
  EXPECT_EQ(label.text, "New");
  label.text = "YOU EARN 500 COINS.";
  l.set_language("Spanish");
  EXPECT_EQ(label.text, "GANAS 500 MONEDAS.");
  l.remove_text(label);
}

TEST_F(LocalizationTest, missing_or_damaged_tables_fall_back_to_english_with_one_line_each) {
  engine::LocalizationService l(folder_.path());
  platform::Text play;
  play.text = "PLAY";
  l.add_text(play);
  for (int i = 0; i < 3; ++i) {
    l.set_language("Japanese");
    EXPECT_EQ(l.language(), "Japanese");
    EXPECT_EQ(l.table_language(), "English");
    EXPECT_EQ(play.text, "PLAY");
    l.set_language("Broken");
    EXPECT_EQ(play.text, "PLAY");
    l.set_language("Spanish");
    EXPECT_EQ(play.text, "JUGAR");
  }
  EXPECT_EQ(log_.count_containing("Localization: no table for Japanese; texts stay in English"), 1);
  EXPECT_EQ(log_.count_containing("Localization: i18n/Broken.json: \"PLAY\": expected a string"), 1);
  // A name is looked up among the folder's tables, never turned into a path.
  l.set_language("../" + folder_.path().filename().string() + "/Spanish");
  EXPECT_EQ(play.text, "PLAY");
  l.remove_text(play);
}

TEST(StringTable, refuses_what_a_translator_could_break) {
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {"{\"A\": \"B\",}", "not valid JSON"},
      {"[\"A\"]", "expected an object of English text -> translation"},
      {"{\"A\": {\"x\": 1}}", "\"A\": expected a string, got object"},
      {"{\"A\": null}", "\"A\": expected a string, got null"},
  };
  for (const Case& c : cases) {
    engine::StringTable t;
    t.entries.emplace("kept", "kept");
    EXPECT_EQ(engine::parse_string_table(c.json, t), c.error) << c.json;
    EXPECT_EQ(t.entries.size(), 1u) << "a refused file leaves nothing half read: " << c.json;
  }
}

}  // namespace
