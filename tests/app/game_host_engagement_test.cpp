// A run of the app as the player has it: its analytics files end with the quit event, and reminders
// posted in one run are still there in the next.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_host.h"
#include "engine/analytics/analytics_service.h"
#include "engine/notifications/local_notifications.h"
#include "tests/support/temp_folder.h"

namespace {

// A missing file gives an empty list, so callers check the size before front() or back(). A line
// that is not valid JSON, an empty one included, throws and fails the test.
std::vector<nlohmann::json> read_lines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The fixed device clock lets a test compare the written times as exact text.
app::HostConfig config(const std::filesystem::path& data) {
  app::HostConfig c;
  c.assets_dir = AMB_ASSETS_DIR;
  c.data_dir = data;
  c.clock = "2026-03-01T10:00:00+01:00";
  return c;
}

TEST(GameHostEngagement, ARunStartsAndEndsInTheEngineAnalyticsFile) {
  test::TempFolder data;
  {
    app::GameHost host(config(data.path()));
    ASSERT_TRUE(host.start("AdsDemo"));
    // 150 frames of 1/60 s are 2.5 s of play; both the gameplay time 0:0:2 and the clock text
    // 10:00:02 keep whole seconds only.
    for (int f = 0; f < 150; ++f) host.frame(1.0f / 60.0f);
    host.stop();
  }
  const auto lines = read_lines(data.path() / engine::AnalyticsService::kEngineFileName);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front()["standard"], "game_start");
  EXPECT_EQ(lines.back()["name"], "GameQuit_GameplayTime: 0:0:2");
  EXPECT_EQ(lines.back()["time"], "2026-03-01T10:00:02+01:00");
}

TEST(GameHostEngagement, RemindersPostedInOneRunAreThereInTheNext) {
  test::TempFolder data;
  {
    app::GameHost host(config(data.path()));
    ASSERT_TRUE(host.start("MainMenu"));
    for (int f = 0; f < 13 * 60; ++f) host.frame(1.0f / 60.0f);
    EXPECT_EQ(host.notifications().posted().size(), 7u);
  }
  app::GameHost again(config(data.path()));
  // This host is never started, so no scene runs here and the seven channels and reminders have to
  // come from the data folder the first run left.
  EXPECT_EQ(again.notifications().channels().size(), 7u);
  ASSERT_EQ(again.notifications().posted().size(), 7u);
  EXPECT_EQ(again.notifications().posted()[6].channel, "channel_6");
}

}  // namespace
