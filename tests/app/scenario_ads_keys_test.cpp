// The runner's banner and native ad keys: what a script may give, what it is told when it is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/script_run.h"

namespace {

namespace fs = std::filesystem;

using test::ScriptRun;

// Runs a script from a folder holding media/icon.png, on the engine fixtures.
ScriptRun run(const std::string& text) {
  // The callback gets the script's folder; media has to exist before copy_file, which creates no
  // directories. Scripts name the copy by the relative path media/icon.png.
  return test::run_script(text, fs::path(AMB_TEST_FIXTURES) / "engine", [](const fs::path& dir) {
    fs::create_directories(dir / "media");
    fs::copy_file(fs::path(AMB_SOURCE_DIR) / "tests/scenarios/monetization/media/native_icon.png", dir / "media/icon.png");
  });
}

TEST(AdKeys, banner_and_native_settings_are_taken_and_bad_ones_reported) {
  // native takes an object of settings at the start and the text "fail" in a later step. The last
  // check expects no banner to exist for NetworkA, whose banner setting is false.
  const ScriptRun ok = run(R"({"start": "Timers",
      "ads": {"NetworkA": {"banner": false, "native": {"headline": "H", "rating": 4, "icon": "media/icon.png"}},
              "NetworkC": {"banner": true}},
      "device": {"product_name": "Named"},
      "steps": [{"ads": {"NetworkA": {"native": "fail"}}}, {"expect": {"product_name": "Named"}},
                {"expect": {"banner": "NetworkA", "exists": false}}]})");
  EXPECT_EQ(ok.status, 0);
  struct Case {
    const char* ads;
    const char* message;
  };
  // The message about "fail" holds backslashes on purpose: the text searched has its quotes
  // escaped, so the literal must match a backslash and a quote.
  const Case bad[] = {
      {R"({"NetworkA": {"banner": "no"}})", "ads.NetworkA.banner is a boolean"},
      {R"({"NetworkB": {"native": "fail"}})", "only NetworkA has native ads"},
      {R"({"NetworkA": {"native": "none"}})", "ads.NetworkA.native is \\\"fail\\\" or"},
      {R"({"NetworkA": {"native": {"icon": "media/missing.png"}}})", "ads.NetworkA.native.icon: no file"},
      {R"({"NetworkA": {"native": {"images": "media/icon.png"}}})", "ads.NetworkA.native.images is a list"},
      {R"({"NetworkA": {"native": {"rating": "five"}}})", "ads.NetworkA.native.rating is a number"},
      {R"({"NetworkA": {"native": {"price": 1}}})", "unknown key price"},
  };
  for (const Case& c : bad) {
    // Each ads value is a whole JSON object spliced into a step, so the settings are checked there
    // rather than in the top-level ads block used above.
    const ScriptRun r = run(std::string(R"({"start": "Timers", "steps": [{"ads": )") + c.ads +
                            R"(}, {"expect": {"scene": "Timers"}}]})");
    EXPECT_NE(r.status, 0) << c.ads;
    EXPECT_TRUE(r.has("error", c.message)) << c.ads;
  }
  const ScriptRun name = run(R"({"start": "Timers", "device": {"product_name": ""},
      "steps": [{"expect": {"scene": "Timers"}}]})");
  EXPECT_NE(name.status, 0);
  EXPECT_TRUE(name.has("error", "device.product_name is the app's name"));
}

TEST(AdKeys, a_banner_check_that_cannot_be_made_fails_with_the_reason) {
  // All three reasons are looked for in one run, so a failed check must not end the script. These
  // messages are recorded under "expect", where the wrong settings above come under "error".
  const ScriptRun r = run(R"({"start": "Timers",
      "steps": [{"expect": {"banner": "NetworkE"}}, {"expect": {"banner": "NetworkA", "size": 3}},
                {"expect": {"banner": "NetworkA", "shown": 1}}]})");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.has("expect", "names a network"));
  EXPECT_TRUE(r.has("expect", "unknown key \\\"size\\\""));
  EXPECT_TRUE(r.has("expect", "banner shown is true or false"));
}

}  // namespace
