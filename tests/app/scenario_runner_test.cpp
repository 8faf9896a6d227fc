// The runner's exit statuses and trace, which other tests rely on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/scenario_runner.h"

namespace {

namespace fs = std::filesystem;

struct ScriptRun {
  int status;
  std::vector<nlohmann::json> lines;
};

ScriptRun run_script(const std::string& text) {
  std::string pattern = (fs::temp_directory_path() / "amb-runner-XXXXXX").string();
  fs::path dir = mkdtemp(pattern.data());
  fs::path script = dir / "scenario.json";
  std::ofstream(script) << text;
  app::RunnerOptions options;
  options.script = script;
  options.assets_dir = fs::path(AMB_TEST_FIXTURES) / "engine";
  testing::internal::CaptureStdout();
  int status = app::ScenarioRunner(options).run();
  std::stringstream out(testing::internal::GetCapturedStdout());
  fs::remove_all(dir);
  ScriptRun r{status, {}};
  for (std::string line; std::getline(out, line);) r.lines.push_back(nlohmann::json::parse(line));
  return r;
}

struct ExitCase {
  const char* what;
  const char* script;
  int status;
};

class RunnerExit : public testing::TestWithParam<ExitCase> {};

TEST_P(RunnerExit, status_and_summary_say_how_the_scenario_went) {
  ScriptRun r = run_script(GetParam().script);
  EXPECT_EQ(r.status, GetParam().status);
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back()["kind"], "summary");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerExit,
    testing::Values(
        ExitCase{"passed", R"({"start": "Timers", "steps": [{"frames": 2}, {"expect": {"scene": "Timers"}}]})", 0},
        ExitCase{"expectation_failed", R"({"start": "Timers", "steps": [{"expect": {"scene": "Elsewhere"}}]})", 1},
        ExitCase{"unknown_step", R"({"start": "Timers", "steps": [{"jump": 1}]})", 1},
        ExitCase{"bad_reference", R"({"start": "Timers", "steps": [{"set_active": "#Nothing", "to": true}]})", 1},
        ExitCase{"malformed_script", R"({"start": "Timers", "steps": [)", 2},
        ExitCase{"unknown_top_key", R"({"start": "Timers", "stepz": []})", 2},
        ExitCase{"scene_missing", R"({"start": "NoSuchScene", "steps": []})", 2},
        ExitCase{"scene_broken", R"({"start": "Broken", "steps": []})", 2},
        ExitCase{"start_not_a_string", R"({"start": 5})", 2},
        ExitCase{"dt_not_a_number", R"({"start": "Timers", "dt": "x"})", 2},
        ExitCase{"route_status_not_a_number", R"({"start": "Timers", "http": {"/a": {"status": "x"}}})", 2},
        ExitCase{"unknown_platform", R"({"start": "Timers", "device": {"platform": "windows"}})", 2},
        ExitCase{"clock_without_offset", R"({"start": "Timers", "device": {"clock": "2026-03-01T10:00:00"}})", 2},
        ExitCase{"clock_with_offset",
                 R"({"start": "Timers", "device": {"clock": "2026-03-01T10:00:00+01:00"}, "steps": [{"frames": 1}]})", 0},
        ExitCase{"int_beyond_32_bits", R"({"start": "Timers", "store": {"coins": 3000000000}})", 2},
        ExitCase{"physics_stopped_by_time_scale_0",
                 R"({"start": "Timers", "steps": [{"time_scale": 0}, {"physics_steps": 1}]})", 1},
        ExitCase{"route_added_by_a_step_only",
                 R"({"start": "Timers", "steps": [{"http": {"/a": {"body": "{}"}}}, {"expect": {"requests": "/a", "is": 0}}]})",
                 0}),
    [](const testing::TestParamInfo<ExitCase>& param_info) { return std::string(param_info.param.what); });

TEST(Runner, failed_expectation_reports_what_was_found_and_goes_on) {
  ScriptRun r = run_script(R"({"start": "Timers", "steps": [
      {"expect": {"store": {"coins": 5}}},
      {"store": {"coins": 5}},
      {"expect": {"store": {"coins": 5}}}]})");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.lines.back()["passed"], 1);
  EXPECT_EQ(r.lines.back()["failed"], 1);
  bool saw_found = false;
  for (const auto& l : r.lines)
    if (l["kind"] == "expect" && l["result"] == "failed") saw_found = l.contains("found");
  EXPECT_TRUE(saw_found);
}

TEST(Runner, restart_keeps_the_store_and_counts_only_game_writes) {
  ScriptRun r = run_script(R"({"start": "Timers", "store": {"coins": 7}, "steps": [
      {"restart": true},
      {"expect": {"store": {"coins": 7}}},
      {"expect": {"store_writes": "coins", "is": 0}},
      {"expect": {"store_absent": ["LevelNo"]}}]})");
  EXPECT_EQ(r.status, 0);
}

}  // namespace

namespace {

TEST(Runner, values_of_the_wrong_type_are_reported_not_fatal) {
  ScriptRun r = run_script(R"({"start": "Timers", "steps": [
      {"frames": "ten"},
      {"expect": {"text": 5, "is": "x"}},
      {"expect": {"field": "LifecycleProbe.label", "near": "probe", "tol": 0.1}},
      {"expect": {"scene": "Timers"}}]})");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.lines.back()["passed"], 1);
}

}  // namespace

namespace {

TEST(Runner, expectation_lines_say_what_was_found_whether_passed_or_failed) {
  ScriptRun r = run_script(R"({"start": "Timers", "store": {"coins": 5}, "steps": [
      {"expect": {"store": {"coins": 5}}},
      {"expect": {"store": {"coins": 6}}}]})");
  std::vector<nlohmann::json> expects;
  for (const auto& l : r.lines)
    if (l["kind"] == "expect") expects.push_back(l);
  ASSERT_EQ(expects.size(), 2u);
  EXPECT_EQ(expects[0]["result"], "passed");
  EXPECT_EQ(expects[0]["found"], nlohmann::json({{"coins", 5}}));
  EXPECT_EQ(expects[1]["result"], "failed");
  EXPECT_EQ(expects[1]["found"], nlohmann::json({{"coins", 5}}));
}

}  // namespace
