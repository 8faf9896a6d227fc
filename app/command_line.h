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
  // The window.
  bool fullscreen = false;
  int width = 1280, height = 720;
  std::optional<std::string> screenshot;  // the last frame drawn, saved as a PNG
  long bench_frames = 0;                  // draw this many mission frames and print their times
  std::optional<int> quality;             // graphics quality 0 to 2 over the saved setting
};

/// The options of these arguments (without the program name); on a bad one, nullopt and why in error.
std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args, std::string& error);

}  // namespace app
