// The runner's exit statuses and trace, which other tests rely on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/scenario_runner.h"
#include "tests/app/script_run.h"

namespace {

namespace fs = std::filesystem;

using test::ScriptRun;

// Small JSON scenarios go through the runner, and the tests read back the exit status and the
// trace, one JSON value per line with a summary last. One table pins which mistakes give status 1
// and which give 2, and a second pins expectations that must not hold. Single tests cover what the
// trace says about frames, times, found values and reasons. The earlier tests use the engine
// fixtures, while the later ones go through run_on_fixture, which sets a probe scene beside the
// real assets.
ScriptRun run_script(const std::string& text, const fs::path& assets = fs::path(AMB_TEST_FIXTURES) / "engine") {
  return test::run_script(text, assets);
}

// The lambda at the end of the table turns `what` into the test's name, so it must be unique in
// its table and hold only letters, digits and underscores, as GoogleTest requires.
struct ExitCase {
  const char* what;
  const char* script;
  int status;
};

class RunnerExit : public testing::TestWithParam<ExitCase> {};

TEST_P(RunnerExit, status_and_summary_say_how_the_scenario_went) {
  ScriptRun r = run_script(GetParam().script);
  EXPECT_EQ(r.status, GetParam().status);
  // An assertion, not an expectation, since back() on an empty vector is undefined. A refused
  // script must leave a summary too, so this holds for the status 2 cases as well.
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back()["kind"], "summary");
}

// Status 0 means every check held, 1 that a step or check went wrong during the run, and 2 that
// the scenario as a whole was refused. The place of a mistake therefore matters: a bad ad duration
// gives 1 inside a step but 2 at the top of the script. A step's number can still give 2 when the
// JSON itself cannot hold it, as with 1e400. In unknown_step the scene check would hold by itself,
// so the 1 comes from the bad step.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerExit,
    testing::Values(
        ExitCase{"passed", R"({"start": "Timers", "steps": [{"frames": 2}, {"expect": {"scene": "Timers"}}]})", 0},
        ExitCase{"expectation_failed", R"({"start": "Timers", "steps": [{"expect": {"scene": "Elsewhere"}}]})", 1},
        ExitCase{"unknown_step", R"({"start": "Timers", "steps": [{"jump": 1}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"bad_reference", R"({"start": "Timers", "steps": [{"set_active": "#Nothing", "to": true}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"malformed_script", R"({"start": "Timers", "steps": [)", 2},
        ExitCase{"unknown_top_key", R"({"start": "Timers", "stepz": [], "steps": [{"expect": {"scene": "Timers"}}]})", 2},
        ExitCase{"scene_missing", R"({"start": "NoSuchScene", "steps": [{"expect": {"scene": "Timers"}}]})", 2},
        ExitCase{"scene_broken", R"({"start": "Broken", "steps": [{"expect": {"scene": "Timers"}}]})", 2},
        ExitCase{"start_not_a_string", R"({"start": 5, "steps": [{"expect": {"scene": "Timers"}}]})", 2},
        ExitCase{"dt_not_a_number", R"({"start": "Timers", "dt": "x", "steps": [{"expect": {"scene": "Timers"}}]})", 2},
        ExitCase{"route_status_not_a_number", R"({"start": "Timers", "http": {"/a": {"status": "x"}}, "steps": [{"expect": {"scene": "Timers"}}]})", 2},
        ExitCase{"unknown_platform", R"({"start": "Timers", "device": {"platform": "windows"}, "steps": [{"expect": {"scene": "Timers"}}]})", 2},
        ExitCase{"clock_without_offset", R"({"start": "Timers", "device": {"clock": "2026-03-01T10:00:00"}, "steps": [{"expect": {"scene": "Timers"}}]})", 2},
        ExitCase{"clock_with_offset",
                 R"({"start": "Timers", "device": {"clock": "2026-03-01T10:00:00+01:00"}, "steps": [{"frames": 1}, {"expect": {"scene": "Timers"}}]})", 0},
        ExitCase{"int_beyond_32_bits", R"({"start": "Timers", "store": {"coins": 3000000000}, "steps": [{"expect": {"scene": "Timers"}}]})", 2},
        ExitCase{"physics_stopped_by_time_scale_0",
                 R"({"start": "Timers", "steps": [{"time_scale": 0}, {"physics_steps": 1}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"route_added_by_a_step_only",
                 R"({"start": "Timers", "steps": [{"http": {"/a": {"body": "{}"}}}, {"expect": {"requests": "/a", "is": 0}}]})",
                 0},
        // Counts and times outside what a step can run are the script's fault, never a hang or a silent no-op.
        ExitCase{"frames_negative", R"({"start": "Timers", "steps": [{"frames": -1}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"frames_not_whole", R"({"start": "Timers", "steps": [{"frames": 2.5}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"frames_beyond_a_long", R"({"start": "Timers", "steps": [{"frames": 1e30}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"frames_beyond_the_step_limit", R"({"start": "Timers", "steps": [{"frames": 1000001}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"frames_whole_as_a_float", R"({"start": "Timers", "steps": [{"frames": 2.0}, {"expect": {"scene": "Timers"}}]})", 0},
        ExitCase{"seconds_negative", R"({"start": "Timers", "steps": [{"seconds": -5}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"seconds_beyond_the_step_limit", R"({"start": "Timers", "steps": [{"seconds": 1e300}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"seconds_at_a_vanishing_dt", R"({"start": "Timers", "steps": [{"seconds": 1, "dt": 1e-30}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"step_dt_beyond_a_float", R"({"start": "Timers", "steps": [{"frames": 1, "dt": 1e300}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"physics_steps_negative", R"({"start": "Timers", "steps": [{"physics_steps": -5}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"physics_steps_beyond_a_long", R"({"start": "Timers", "steps": [{"physics_steps": 1e30}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"until_within_beyond_the_step_limit",
                 R"({"start": "Timers", "steps": [{"until": {"scene": "Elsewhere"}, "within": 1e300}]})", 1},
        ExitCase{"until_within_negative", R"({"start": "Timers", "steps": [{"until": {"scene": "Timers"}, "within": -1}]})",
                 1},
        ExitCase{"time_scale_negative", R"({"start": "Timers", "steps": [{"time_scale": -1}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"time_scale_beyond_a_float", R"({"start": "Timers", "steps": [{"time_scale": 1e300}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"input_not_an_object", R"({"start": "Timers", "steps": [{"input": 5}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"input_empty", R"({"start": "Timers", "steps": [{"input": {}}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"input_unknown_key", R"({"start": "Timers", "steps": [{"input": {"keyboard": "Back"}}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"input_touch_not_a_pair", R"({"start": "Timers", "steps": [{"input": {"touches": [[1]]}}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"input_key_down", R"({"start": "Timers", "steps": [{"input": {"key": "Back", "down": true}}, {"expect": {"scene": "Timers"}}]})", 0},
        ExitCase{"restart_false", R"({"start": "Timers", "steps": [{"restart": false}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"ad_duration_not_a_number",
                 R"({"start": "Timers", "steps": [{"ads": {"NetworkA": {"duration_s": "x"}}}, {"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"ad_duration_at_the_top_negative", R"({"start": "Timers", "ads": {"NetworkA": {"duration_s": -1}}, "steps": [{"expect": {"scene": "Timers"}}]})", 2},
        ExitCase{"top_dt_below_a_float", R"({"start": "Timers", "dt": 1e-300, "steps": [{"expect": {"scene": "Timers"}}]})", 2},
        ExitCase{"number_beyond_a_double", R"({"start": "Timers", "steps": [{"frames": 1e400}, {"expect": {"scene": "Timers"}}]})", 2},
        ExitCase{"assets_folder_missing", R"({"start": "Timers", "assets": "no-such-folder", "steps": [{"expect": {"scene": "Timers"}}]})", 2},
        // A scenario that checks nothing must not pass.
        ExitCase{"no_expectation_at_all", R"({"start": "Timers", "steps": [{"frames": 1}]})", 2},
        ExitCase{"expectation_only_in_on_load",
                 R"({"start": "Timers", "on_load": {"Timers": [{"expect": {"scene": "Timers"}}]}})", 0},
        ExitCase{"on_load_not_lists", R"({"start": "Timers", "on_load": {"Timers": 5}, "steps": [{"expect": {"scene": "Timers"}}]})",
                 2},
        ExitCase{"on_load_cannot_advance_time",
                 R"({"start": "Timers", "on_load": {"Timers": [{"frames": 1}]}, "steps": [{"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"setup_cannot_restart",
                 R"({"start": "Timers", "setup": [{"restart": true}], "steps": [{"expect": {"scene": "Timers"}}]})", 1},
        ExitCase{"scenes_folder_missing", R"({"start": "Timers", "scenes": "nowhere", "steps": [{"expect": {"scene": "Timers"}}]})",
                 2},
        ExitCase{"screen_not_a_pair", R"({"start": "Timers", "device": {"screen": [640]}, "steps": [{"expect": {"scene": "Timers"}}]})",
                 2},
        ExitCase{"step_naming_two_kinds", R"({"start": "Timers", "steps": [{"frames": 1, "seconds": 1}, {"expect": {"scene": "Timers"}}]})",
                 1},
        ExitCase{"expectation_naming_two_kinds", R"({"start": "Timers", "steps": [{"expect": {"scene": "Timers", "quit": false}}]})",
                 1},
        ExitCase{"set_without_to", R"({"start": "Timers", "steps": [{"set": "LifecycleProbe.label"}, {"expect": {"scene": "Timers"}}]})",
                 1},
        ExitCase{"write_file_with_text_and_from",
                 R"({"start": "Timers", "steps": [{"write_file": "a", "text": "x", "from": "b"}, {"expect": {"file": "a", "exists": false}}]})",
                 1},
        ExitCase{"write_file_from_a_missing_file",
                 R"({"start": "Timers", "steps": [{"write_file": "a", "from": "nothing.png"}, {"expect": {"file": "a", "exists": false}}]})",
                 1},
        ExitCase{"store_matches_not_a_pattern",
                 R"({"start": "Timers", "store": {"k": "x"}, "steps": [{"expect": {"not": {"store_matches": {"k": "("}}}}]})", 1},
        // A check that cannot be made is a failure, even negated.
        ExitCase{"not_of_an_unknown_expectation", R"({"start": "Timers", "steps": [{"expect": {"not": {"bogus": 1}}}]})", 1},
        ExitCase{"not_of_a_value_of_the_wrong_type", R"({"start": "Timers", "steps": [{"expect": {"not": {"log": 5}}}]})",
                 1},
        ExitCase{"not_of_an_empty_expectation", R"({"start": "Timers", "steps": [{"expect": {"not": {}}}]})", 1},
        ExitCase{"not_not_of_a_malformed_expectation",
                 R"({"start": "Timers", "steps": [{"expect": {"not": {"not": {"log": 5}}}}]})", 1},
        ExitCase{"not_of_an_ad_with_a_misspelt_key",
                 R"({"start": "Timers", "steps": [{"expect": {"not": {"ad": {"netwrok": "NetworkA"}}}}]})", 1},
        ExitCase{"not_of_a_count_without_is",
                 R"({"start": "Timers", "steps": [{"expect": {"not": {"log_count": "timer fired"}}}]})", 1},
        ExitCase{"not_of_a_text_without_is", R"({"start": "Timers", "steps": [{"expect": {"not": {"text": "/Canvas"}}}]})",
                 1},
        ExitCase{"not_of_a_line_never_logged",
                 R"({"start": "Timers", "steps": [{"expect": {"not": {"log": "never logged"}}}]})", 0},
        ExitCase{"not_of_an_object_that_is_gone",
                 R"({"start": "Timers", "steps": [{"expect": {"not": {"exists": "/Nothing"}}}]})", 0}),
    [](const testing::TestParamInfo<ExitCase>& param_info) { return std::string(param_info.param.what); });

TEST(Runner, until_gives_up_at_once_on_a_check_that_cannot_be_made) {
  // Waiting out the full 60 seconds at the default 1/60 s would take 3600 frames. A malformed
  // check can never come true, so the run must end while the frame count is still 0.
  ScriptRun r = run_script(R"({"start": "Timers", "steps": [{"until": {"log": 5}, "within": 60}]})");
  EXPECT_EQ(r.status, 1);
  // Without this flag the test would pass on a trace with no expect line, because the loop would
  // then check nothing.
  bool seen = false;
  for (const auto& l : r.lines) {
    if (l["kind"] != "expect") continue;
    seen = true;
    EXPECT_EQ(l["frame"], 0) << l.dump();
    EXPECT_THAT(l.value("error", std::string()), testing::HasSubstr("malformed expectation")) << l.dump();
  }
  EXPECT_TRUE(seen);
}

// The checks recurse through "not" and "all": a document nested past the limit is refused whole, not a stack overflow.
TEST(Runner, script_nested_too_deep_is_refused) {
  // The closing braces must balance: 100000 for the nested "not" objects, then one for the step,
  // before the list and the document close. Both texts are thus well-formed JSON, and only their
  // depth can be the ground for refusal.
  std::string deep_not = R"({"start": "Timers", "steps": [{"expect": )";
  for (int i = 0; i < 100000; ++i) deep_not += R"({"not": )";
  deep_not += R"({"scene": "Timers"})" + std::string(100000, '}') + "}]}";
  std::string deep_list = R"({"start": "Timers", "steps": [)" + std::string(100000, '[') + std::string(100000, ']') + "]}";
  for (const std::string& text : {deep_not, deep_list}) {
    ScriptRun r = run_script(text);
    EXPECT_EQ(r.status, 2);
    // The message is looked for on the line just before the summary, so there must be two lines
    // before size() - 2 is a valid index.
    ASSERT_GE(r.lines.size(), 2u);
    EXPECT_THAT(r.lines[r.lines.size() - 2].value("message", std::string()),
                testing::HasSubstr("nested deeper than 64 levels"));
  }
}

TEST(Runner, a_folder_as_script_or_a_file_as_data_folder_is_refused) {
  std::string pattern = (fs::temp_directory_path() / "amb-runner-XXXXXX").string();
  // mkdtemp replaces the six X's in place and returns a pointer into the same buffer, which is why
  // the pattern is a writable string. The path takes its own copy.
  fs::path dir = mkdtemp(pattern.data());
  fs::path script = dir / "scenario.json";
  // The temporary stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before the runner opens it.
  std::ofstream(script) << R"({"start": "Timers", "steps": [{"frames": 1}, {"expect": {"scene": "Timers"}}]})";
  fs::path not_a_folder = dir / "file";
  std::ofstream(not_a_folder) << "x";
  struct Case {
    fs::path script;
    std::optional<fs::path> data_dir;
    const char* message;
  };
  // The first case hands over a folder where a script file is expected. The other two use a valid
  // script, so only the data folder can be at fault: once it is a plain file, once a path below
  // that file, where no folder can be made.
  const Case cases[] = {
      {dir, std::nullopt, "cannot read scenario"},
      {script, not_a_folder, "as the data folder"},
      {script, not_a_folder / "below", "as the data folder"},
  };
  for (const Case& c : cases) {
    // The options are filled in here because the shared helper writes its own script file and has
    // no way to pass a data folder.
    app::RunnerOptions options;
    options.script = c.script;
    options.assets_dir = fs::path(AMB_TEST_FIXTURES) / "engine";
    options.data_dir = c.data_dir;
    testing::internal::CaptureStdout();
    const int status = app::ScenarioRunner(options).run();
    const std::string out = testing::internal::GetCapturedStdout();
    // Expectations rather than assertions keep the loop going, so the remaining cases run and the
    // folder is still removed at the end.
    EXPECT_EQ(status, 2) << out;
    EXPECT_THAT(out, testing::HasSubstr(c.message));
  }
  fs::remove_all(dir);
}

TEST(Runner, failed_expectation_reports_what_was_found_and_goes_on) {
  ScriptRun r = run_script(R"({"start": "Timers", "steps": [
      {"expect": {"store": {"coins": 5}}},
      {"store": {"coins": 5}},
      {"expect": {"store": {"coins": 5}}}]})");
  EXPECT_EQ(r.status, 1);
  // The store step between the two checks counts as neither passed nor failed. The first check
  // finds no coins and fails, and the second passes only because the run went on and the step set
  // them to 5.
  EXPECT_EQ(r.lines.back()["passed"], 1);
  EXPECT_EQ(r.lines.back()["failed"], 1);
  bool saw_found = false;
  // The kind is tested first so that "result" is read only from expect lines. Reading a missing
  // key from a const nlohmann object is undefined behaviour, not an empty value.
  for (const auto& l : r.lines)
    if (l["kind"] == "expect" && l["result"] == "failed") saw_found = l.contains("found");
  EXPECT_TRUE(saw_found);
}

TEST(Runner, restart_keeps_the_store_and_counts_only_game_writes) {
  // The 7 coins are seeded by the script, so after the restart the value must still be there while
  // its write count is 0. LevelNo is never seeded, and its absence shows that the restart did not
  // fill it in.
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
  // Each of the first three steps gives a string or a number where the other type belongs. Only
  // the last check can pass, so a passed count of 1 proves that the run got beyond the bad ones.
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
  // The count is asserted first because the lines are then read by index, in the order of the
  // steps.
  ASSERT_EQ(expects.size(), 2u);
  EXPECT_EQ(expects[0]["result"], "passed");
  EXPECT_EQ(expects[0]["found"], nlohmann::json({{"coins", 5}}));
  EXPECT_EQ(expects[1]["result"], "failed");
  // The second check asks for 6 coins, yet "found" must hold the 5 really in the store. The double
  // braces make nlohmann build the object {"coins": 5} rather than an array.
  EXPECT_EQ(expects[1]["found"], nlohmann::json({{"coins", 5}}));
}

}  // namespace

namespace {

// A run of the runner's fixture scene beside the game's own assets.
ScriptRun run_on_fixture(const std::string& steps, const std::string& extra = "") {
  const std::string folder = (fs::path(AMB_TEST_FIXTURES) / "runner").string();
  // `extra` is pasted between two keys of the JSON object, so it must be empty or whole top-level
  // keys ending in a comma, such as "store": {"v": 3}, with that last comma. `steps` must be a
  // complete JSON list. The "scenes" key points at the fixture folder while the assets argument
  // stays the game's own.
  return run_script(R"({"scenes": ")" + folder + R"(", "start": "RunnerProbe", )" + extra + R"("steps": )" + steps + "}",
                    AMB_ASSETS_DIR);
}

// Trace order is kept, since callers match entries to steps by index. An "until" step also leaves
// a line of this kind, so it has to be counted along with the plain expectations.
std::vector<nlohmann::json> expect_lines(const ScriptRun& r) {
  std::vector<nlohmann::json> out;
  for (const auto& l : r.lines)
    if (l["kind"] == "expect") out.push_back(l);
  return out;
}

// `steps` and `extra` go unchanged into run_on_fixture, so `extra` follows its comma rule.
struct FailCase {
  const char* what;
  const char* steps;
  const char* extra;
};

class RunnerFails : public testing::TestWithParam<FailCase> {};

// Each of these must fail, or the form could pass whatever the game does.
TEST_P(RunnerFails, an_expectation_that_does_not_hold_fails_the_run) {
  ScriptRun r = run_on_fixture(GetParam().steps, GetParam().extra);
  EXPECT_EQ(r.status, 1);
  ASSERT_FALSE(r.lines.empty());
  // Status 1 alone could come from a step that could not run. One failed and none passed shows
  // that the expectation itself was judged and did not hold.
  EXPECT_EQ(r.lines.back()["failed"], 1) << r.lines.back().dump();
  EXPECT_EQ(r.lines.back()["passed"], 0) << r.lines.back().dump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerFails,
    testing::Values(
        FailCase{"int_against_a_float_key", R"([{"expect": {"store": {"v": 3}}}])", R"("store": {"v": {"float": 3}},)"},
        FailCase{"float_against_an_int_key", R"([{"expect": {"store": {"v": {"float": 3}}}}])", R"("store": {"v": 3},)"},
        FailCase{"string_against_an_int_key", R"([{"expect": {"store": {"v": "3"}}}])", R"("store": {"v": 3},)"},
        FailCase{"pattern_on_an_absent_key", R"([{"expect": {"store_matches": {"v": ".*"}}}])", ""},
        FailCase{"pattern_on_an_int_key", R"([{"expect": {"store_matches": {"v": "3"}}}])", R"("store": {"v": 3},)"},
        FailCase{"text_not_contained", R"([{"expect": {"text": "/Canvas/Score", "contains": "130"}}])", ""},
        FailCase{"audio_volume", R"([{"expect": {"audio": "/Speaker", "volume": 0.51}}])", ""},
        FailCase{"audio_clip", R"([{"expect": {"audio": "/Speaker", "clip": "horn"}}])", ""},
        FailCase{"audio_on_an_object_without_a_source", R"([{"expect": {"audio": "/Box", "playing": false}}])", ""},
        FailCase{"audio_without_a_property", R"([{"expect": {"audio": "/Speaker"}}])", ""},
        FailCase{"one_shots_count", R"([{"call": "ControlProbe.Shot"}, {"expect": {"one_shots": "/Horn", "clip": "horn", "is": 2}}])",
                 ""},
        FailCase{"scale_beyond_within", R"([{"expect": {"scale": "/Box", "is": [2, 1, 0.6], "within": 0.05}}])", ""},
        FailCase{"anchored_beyond_within", R"([{"expect": {"anchored": "/Canvas/Score", "is": [10, -20.2], "within": 0.1}}])",
                 ""},
        FailCase{"rotation_beyond_within", R"([{"expect": {"rotation": "/Box", "euler": [10, 91, 0], "within": 0.5}}])", ""},
        FailCase{"rotation_same_as_another", R"([{"expect": {"rotation": "/Box", "same_as": "/Camera"}}])", ""},
        FailCase{"fov", R"([{"expect": {"fov": "/Camera", "near": 46, "tol": 0.5}}])", ""},
        FailCase{"fov_without_a_camera", R"([{"expect": {"fov": "/Box", "near": 60}}])", ""},
        FailCase{"urls_opened", R"([{"expect": {"urls_opened": 1}}])", ""},
        FailCase{"scene_loads", R"([{"expect": {"scene_loads": "RunnerProbe", "is": 2}}])", ""},
        FailCase{"scene_loads_without_is", R"([{"expect": {"scene_loads": "RunnerProbe"}}])", ""},
        FailCase{"toggle_set_value_takes_no_number",
                 R"([{"set_value": "/Canvas/Sound", "to": 0}, {"expect": {"log_starts": "toggled"}}])", ""}),
    [](const testing::TestParamInfo<FailCase>& param_info) { return std::string(param_info.param.what); });

// Frames of the step's own dt until the time has passed; the last one is whole, not cut to fit.
TEST(Runner, seconds_and_until_run_whole_frames_of_the_step_dt) {
  // The first step runs to 0.1, 0.2 and 0.3, because 0.2 is still short of 0.25, so the check
  // after it sees frame 3. The call then schedules the probe one second on, and the until step
  // reaches 0.8 and 1.3 in frames 4 and 5.
  ScriptRun r = run_on_fixture(R"([
      {"seconds": 0.25, "dt": 0.1},
      {"expect": {"scene": "RunnerProbe"}},
      {"call": "LifecycleProbe.Schedule", "args": [1]},
      {"until": {"log_starts": "probe fired"}, "within": 2, "dt": 0.5},
      {"seconds": 1}])");
  ASSERT_EQ(r.status, 0);
  std::vector<nlohmann::json> expects = expect_lines(r);
  ASSERT_EQ(expects.size(), 2u);
  EXPECT_EQ(expects[0]["frame"], 3);
  // Adding 0.1 three times in binary does not give exactly 0.3, so the comparison allows a few
  // units in the last place.
  EXPECT_DOUBLE_EQ(expects[0]["t"].get<double>(), 0.3);
  // Fired in the frame that reached t = 1.3; the until saw it after that frame, two frames of 0.5 s on.
  EXPECT_EQ(expects[1]["frame"], 5);
  EXPECT_DOUBLE_EQ(expects[1]["t"].get<double>(), 1.3);
  // The summary is last, so the line before it belongs to the closing seconds step. That step
  // names no dt and must run 60 frames at the default, ending at frame 65; the 0.5 of the until
  // step must not carry over.
  EXPECT_EQ(r.lines[r.lines.size() - 2]["frame"], 5 + 60) << "seconds at the scenario's dt of 1/60 s";
}

TEST(Runner, set_value_traces_a_locked_control_that_does_nothing) {
  ScriptRun r = run_on_fixture(R"([{"set_value": "/Canvas/Locked", "to": 0.9}, {"expect": {"not": {"log_starts": "slid"}}}])");
  EXPECT_EQ(r.status, 0);
  // The negated log check would also hold if the step had been dropped without a word. The trace
  // must therefore show that the step ran, did nothing and gave the reason.
  bool traced = false;
  for (const auto& l : r.lines)
    traced = traced || (l["kind"] == "set_value" && l["result"] == "nothing" && l["why"] == "not interactable");
  EXPECT_TRUE(traced);
}

}  // namespace
