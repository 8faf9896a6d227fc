// Runs a scenario script given as text through the runner, as the game's tests of the runner do.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/scenario_runner.h"

namespace test {

/// The exit status and the trace lines of one run.
struct ScriptRun {
  int status;
  std::vector<nlohmann::json> lines;
  /// A trace line of that kind whose text holds `text`.
  bool has(const char* kind, const std::string& text) const {
    for (const auto& l : lines)
      if (l.value("kind", "") == kind && l.dump().find(text) != std::string::npos) return true;
    return false;
  }
};

/// Writes the script into a fresh folder (prepare may put files beside it), runs it on `assets` and
/// removes the folder.
inline ScriptRun run_script(const std::string& text, const std::filesystem::path& assets,
                            const std::function<void(const std::filesystem::path&)>& prepare = {}) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "amb-script-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  if (prepare) prepare(dir);
  const fs::path script = dir / "scenario.json";
  std::ofstream(script) << text;
  app::RunnerOptions options;
  options.script = script;
  options.assets_dir = assets;
  testing::internal::CaptureStdout();
  const int status = app::ScenarioRunner(options).run();
  std::stringstream out(testing::internal::GetCapturedStdout());
  fs::remove_all(dir);
  ScriptRun r{status, {}};
  for (std::string line; std::getline(out, line);) r.lines.push_back(nlohmann::json::parse(line));
  return r;
}

}  // namespace test
