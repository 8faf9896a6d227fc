// The ambulance executable's options, read from its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
  bool headless = false;
  bool autoplay = false;
  bool help = false;
  std::optional<std::string> script, data_dir, scene, assets;
  std::string platform = "desktop";
  long frames = 600;
};

/// The options of these arguments (without the program name); on a bad one, nullopt and why in error.
std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args, std::string& error);

}  // namespace app
