// Remote settings: reads by type with fallbacks, the document in the data folder, and run-time values.
#include "engine/store/remote_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/store/memory_store.h"
#include "platform/remote_settings.h"
#include "platform/settings_store.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::RemoteSettings;
namespace fs = std::filesystem;

// The settings are shared by the whole process, so they are cleared before each test and again
// after it, to keep values from leaking either way.
class RemoteSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::clear_remote_settings(); }
  void TearDown() override { engine::clear_remote_settings(); }
  fs::path document(const std::string& text) {
    const fs::path file = folder_.path() / engine::kRemoteSettingsFileName;
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // path is returned. Binary mode keeps the bytes as given, which the garbage document needs.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  test::TempFolder folder_;
};

struct ReadCase {
  const char* key;
  std::string as_string;  // get_string(key, "fallback")
  int as_int;             // get_int(key, -1)
};

TEST_F(RemoteSettingsTest, values_read_by_type_with_fallback_for_the_wrong_type) {
  const fs::path file = document(R"({
    "AdsSequence": "0,2,1,3", "AdsAmount": 1, "negative": -7, "fraction": 1.5,
    "too_big": 3000000000, "too_small": -3000000000, "flag": true, "nothing": null,
    "list": [1, 2], "object": {"a": 1}, "digits": "5", "empty": ""})");
  ASSERT_EQ(engine::load_remote_settings(file), engine::RemoteSettingsLoad::kLoaded);
  // A number read as a string gives its text. Read as an int it must be whole and fit: 1.5 is not
  // rounded, and 3000000000 is above 2147483647, so both give the fallback. Booleans, null, lists
  // and objects give the fallback either way.
  const ReadCase cases[] = {
      {"AdsSequence", "0,2,1,3", -1},
      {"AdsAmount", "1", 1},
      {"negative", "-7", -7},
      {"fraction", "1.5", -1},
      {"too_big", "3000000000", -1},
      {"too_small", "-3000000000", -1},
      {"flag", "fallback", -1},
      {"nothing", "fallback", -1},
      {"list", "fallback", -1},
      {"object", "fallback", -1},
      {"digits", "5", -1},  // a string is never read as a number
      {"empty", "", -1},
      {"absent", "fallback", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RemoteSettings::get_string(c.key, "fallback"), c.as_string) << c.key;
    EXPECT_EQ(RemoteSettings::get_int(c.key, -1), c.as_int) << c.key;
  }
}

// A missing file is a normal state with its own result, unlike a malformed one, which is logged.
TEST_F(RemoteSettingsTest, missing_document_means_every_key_is_absent_without_a_log_line) {
  test::LogRecorder log;
  EXPECT_EQ(engine::load_remote_settings(folder_.path() / engine::kRemoteSettingsFileName),
            engine::RemoteSettingsLoad::kAbsent);
  EXPECT_EQ(RemoteSettings::get_int("AdsAmount", 0), 0);
  EXPECT_EQ(RemoteSettings::get_string("AdsSequence", "default"), "default");
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(RemoteSettingsTest, malformed_document_logs_one_line_and_behaves_as_empty) {
  // The last one is a valid document, but over the 1 MiB a settings file may take.
  const std::string huge = "{\"AdsAmount\": 1, \"pad\": \"" + std::string(1 << 20, 'x') + "\"}";
  // The small ones are an unclosed object, a list and a bare string where an object is due, an
  // empty file, bytes that are not JSON, and two objects in a row.
  const std::string documents[] = {"{\"AdsAmount\": 1", "[1, 2]", "\"AdsAmount\"", "", "\xff\xfe garbage", "{} {}", huge};
  for (const std::string& text : documents) {
    // The trace is cut to 40 characters so that a failure does not print the huge document.
    SCOPED_TRACE(text.substr(0, 40));
    engine::set_remote_setting("AdsAmount", 5);  // whatever was there before is gone too
    const fs::path file = document(text);
    // A new recorder for each document makes the count of one line apply to that document alone.
    test::LogRecorder log;
    EXPECT_EQ(engine::load_remote_settings(file), engine::RemoteSettingsLoad::kMalformed);
    EXPECT_EQ(RemoteSettings::get_int("AdsAmount", 0), 0);
    // This is asserted because the next line reads the first entry, which must name the file.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(file.string()), std::string::npos) << log.lines[0];
  }
}

TEST_F(RemoteSettingsTest, run_time_values_override_the_document_and_can_be_removed) {
  ASSERT_EQ(engine::load_remote_settings(document(R"({"AdsAmount": 1, "AdsSequence": "1,1,1,1"})")),
            engine::RemoteSettingsLoad::kLoaded);
  engine::set_remote_setting("AdsAmount", 0);
  engine::set_remote_setting("NewKey", "text");
  // Zero is a real value and not a sign of absence, so the fallback of 7 is not used.
  EXPECT_EQ(RemoteSettings::get_int("AdsAmount", 7), 0);
  EXPECT_EQ(RemoteSettings::get_string("NewKey", ""), "text");

  // Null removes the key altogether. The document's value of 1 does not come back, so the read
  // gives the fallback.
  engine::set_remote_setting("AdsAmount", nullptr);
  EXPECT_EQ(RemoteSettings::get_int("AdsAmount", 7), 7);
  EXPECT_EQ(RemoteSettings::get_string("AdsSequence", ""), "1,1,1,1");

  engine::clear_remote_settings();
  EXPECT_EQ(RemoteSettings::get_string("AdsSequence", "default"), "default");
}

// An empty store is put in as the backend, so anything that leaked from the remote values would
// show up in it.
TEST_F(RemoteSettingsTest, remote_values_never_reach_the_settings_store) {
  engine::MemoryStore store;
  platform::KeyValueStore* previous = platform::set_store_backend(&store);
  ASSERT_EQ(engine::load_remote_settings(document(R"({"AdsAmount": 1, "coins": 500})")),
            engine::RemoteSettingsLoad::kLoaded);
  engine::set_remote_setting("AdsSequence", "0,1,2,3");
  EXPECT_EQ(RemoteSettings::get_int("coins", 0), 500);
  // The same key reads 500 from the remote settings and the fallback from the store, so neither
  // side looks into the other.
  EXPECT_EQ(platform::SettingsStore::get_int("coins", -1), -1);
  EXPECT_EQ(store.size(), 0u);
  // The store is local to this test, so the earlier backend must be back before it goes out of
  // scope.
  platform::set_store_backend(previous);
}

}  // namespace
