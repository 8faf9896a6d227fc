// The autopilot drives the real vehicle through levels 1 to 3 within their time limits, and the same seed
// plays the same run twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/autoplay.h"
#include "app/game_host.h"
#include "tests/support/temp_folder.h"

namespace {

struct Playthrough {
  int status = -1;
  std::vector<std::string> lines;
  std::vector<double> level_times;
};

Playthrough play(unsigned seed) {
  test::TempFolder data;
  app::HostConfig config;
  config.assets_dir = std::filesystem::path(AMB_SOURCE_DIR) / "assets";
  config.data_dir = data.path();
  config.internet = false;  // no ads to wait for between the levels
  config.seed = seed;
  Playthrough run;
  app::GameHost host(config);
  if (!host.start("Splash")) return run;
  app::Autoplay autoplay(host);
  run.status = autoplay.run();
  run.lines = autoplay.lines();
  run.level_times = autoplay.level_times();
  host.stop();
  return run;
}

// The time limits of the levels, as the gameplay scene lists them.
std::vector<int> level_timers() {
  std::ifstream in(std::filesystem::path(AMB_SOURCE_DIR) / "assets/scenes/GamePlay.json");
  const nlohmann::json scene = nlohmann::json::parse(in);
  for (const auto& o : scene["objects"])
    for (const auto& c : o.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "LevelHandler") return c["LevelTimer"].get<std::vector<int>>();
  return {};
}

TEST(AutoplayDrive, completes_levels_one_to_three_in_time_and_repeats_itself) {
  const Playthrough first = play(7);
  ASSERT_EQ(first.status, 0) << (first.lines.empty() ? "" : first.lines.back());
  ASSERT_EQ(first.level_times.size(), 3u);
  const std::vector<int> timers = level_timers();
  ASSERT_GE(timers.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_LT(first.level_times[i], timers[i]) << "level " << i + 1 << " took longer than its timer";

  const Playthrough second = play(7);
  EXPECT_EQ(second.lines, first.lines) << "the same seed played a different run";
}

}  // namespace
