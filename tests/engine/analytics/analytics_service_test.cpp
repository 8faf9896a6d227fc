// The analytics sinks: one JSON-lines file per service, rotated at its limit, and the observer.
#include "engine/analytics/analytics_service.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/device/local_clock.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// Checks what the analytics services write to disk and what they tell their observer. Events go
// through a service object, which appends one JSON object per line to that service's file, calls
// on_event and keeps a history; the tests read the files back line by line. A malformed line makes
// the parse throw, which fails the test. The rotation tests use the log file class directly with
// tiny limits, so the expected sizes can be counted in bytes, line break included.
std::vector<nlohmann::json> read_lines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// Fixes the local clock so that time stamps can be compared as text. The clock is global, so it is
// put back after each test, and every test gets its own folder.
class AnalyticsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_local_clock([] { return *parse_local("2026-03-01T10:00:00+01:00"); });
  }
  void TearDown() override { set_local_clock(nullptr); }
  test::TempFolder folder;
};

TEST_F(AnalyticsServiceTest, EachServiceWritesItsOwnFileAndTellsTheObserver) {
  AnalyticsService service(folder.path(), [] { return 0.0; });
  std::vector<std::string> told;
  // A standard event fills one of the two fields and a custom event the other, so joining them
  // shows whichever is set.
  service.on_event = [&](const AnalyticsEvent& e) { told.push_back(e.service + ":" + e.name + e.standard); };
  service.engine_service().standard_event(platform::StandardEvent::GameStart);
  service.engine_service().custom_event("GarageOpened0:1:15");
  service.app_service().log_event("fb_mobile_content_view", 75.4f, {{"fb_description", "Garage Opened"}});

  EXPECT_EQ(told, (std::vector<std::string>{"engine:game_start", "engine:GarageOpened0:1:15", "app:fb_mobile_content_view"}));
  const auto engine_lines = read_lines(folder.path() / AnalyticsService::kEngineFileName);
  ASSERT_EQ(engine_lines.size(), 2u);
  EXPECT_EQ(engine_lines[0]["standard"], "game_start");
  EXPECT_FALSE(engine_lines[0].contains("name"));
  EXPECT_EQ(engine_lines[1]["name"], "GarageOpened0:1:15");
  EXPECT_EQ(engine_lines[1]["time"], "2026-03-01T10:00:00+01:00");
  const auto app_lines = read_lines(folder.path() / AnalyticsService::kAppFileName);
  ASSERT_EQ(app_lines.size(), 1u);
  EXPECT_EQ(app_lines[0]["name"], "fb_mobile_content_view");
  // 75.4f is not exactly 75.4 once widened to double, hence the tolerance.
  EXPECT_NEAR(app_lines[0]["value"].get<double>(), 75.4, 1e-4);
  EXPECT_EQ(app_lines[0]["params"], (nlohmann::json{{"fb_description", "Garage Opened"}}));
  // The history is shared by both services: two engine events and one app event.
  EXPECT_EQ(service.history().size(), 3u);
}

TEST_F(AnalyticsServiceTest, LinesOfAnEarlierRunAreKept) {
  { AnalyticsService(folder.path(), [] { return 0.0; }).engine_service().custom_event("first run"); }
  { AnalyticsService(folder.path(), [] { return 0.0; }).engine_service().custom_event("second run"); }
  // Each service above is a temporary that is gone by the end of its statement, so the second one
  // opens a file that already has a line and must append to it.
  const auto lines = read_lines(folder.path() / AnalyticsService::kEngineFileName);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["name"], "second run");
}

TEST_F(AnalyticsServiceTest, AFileRotatesAtItsLimitKeepingOneOldFile) {
  const auto path = folder.path() / "events.jsonl";
  EventLogFile file(path, 100);
  const std::string line(39, 'a');  // 40 bytes with its line break
  for (int i = 0; i < 2; ++i) file.append(line);
  // Two lines of 40 bytes make 80, which is within the limit of 100, so nothing has rotated yet.
  EXPECT_EQ(std::filesystem::file_size(path), 80u);
  EXPECT_FALSE(std::filesystem::exists(file.old_path()));
  file.append(line);  // would pass 100: the file turns into the old one
  EXPECT_EQ(std::filesystem::file_size(path), 40u);
  EXPECT_EQ(std::filesystem::file_size(file.old_path()), 80u);
  // Each line takes 20 bytes with its break, bringing the file from 40 to 80 without passing the
  // limit.
  for (int i = 0; i < 2; ++i) file.append(std::string(19, 'b'));
  file.append(std::string(49, 'c'));  // 40 + 40 + 50 > 100: rotates again, the first old file goes
  EXPECT_EQ(std::filesystem::file_size(path), 50u);
  EXPECT_EQ(std::filesystem::file_size(file.old_path()), 80u);
  std::ifstream old(file.old_path());
  std::string first;
  std::getline(old, first);
  EXPECT_EQ(first, line);  // the second file, not the first
  std::vector<std::filesystem::path> names;
  for (const auto& e : std::filesystem::directory_iterator(folder.path())) names.push_back(e.path().filename());
  // Two rotations still leave just the current file and one old one.
  EXPECT_EQ(names.size(), 2u);
}

TEST_F(AnalyticsServiceTest, ALineLargerThanTheLimitStillGoesInAFileOfItsOwn) {
  const auto path = folder.path() / "events.jsonl";
  EventLogFile file(path, 10);
  file.append(std::string(30, 'x'));
  // 31 bytes are over the limit of 10 even in an empty file, so the line is written whole, and
  // this second one pushes the first into the old file.
  file.append(std::string(30, 'y'));
  EXPECT_EQ(std::filesystem::file_size(path), 31u);
  EXPECT_EQ(std::filesystem::file_size(file.old_path()), 31u);
}

TEST_F(AnalyticsServiceTest, AnUnwritableFolderIsLoggedOnceAndEventsStillReachTheObserver) {
  test::LogRecorder log;
  // Neither folder level exists, so the file cannot be opened for writing.
  AnalyticsService service(folder.path() / "missing" / "deeper", [] { return 0.0; });
  int told = 0;
  service.on_event = [&](const AnalyticsEvent&) { ++told; };
  // Three failed writes give a single log line, while the observer hears of all three events.
  for (int i = 0; i < 3; ++i) service.engine_service().custom_event("e");
  EXPECT_EQ(told, 3);
  EXPECT_EQ(log.count_containing("Analytics: cannot write"), 1);
}

}  // namespace
}  // namespace engine
