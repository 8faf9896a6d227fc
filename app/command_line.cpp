// Reads the executable's options; a bad value is refused with a message rather than read as something else.
#include "app/command_line.h"

#include <charconv>
#include <string_view>

namespace app {
namespace {

// A run of at most this many frames: far beyond any headless run, yet it ends.
constexpr long kMaxFrames = 100'000'000;
// A window side the desktop can show.
constexpr int kMinSide = 64, kMaxSide = 16384;

}  // namespace

std::optional<CommandLine> parse_command_line(const std::vector<std::string>& args, std::string& error) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--headless") {
      line.headless = true;
      continue;
    }
    if (arg == "--autoplay") {
      line.autoplay = true;
      continue;
    }
    if (arg == "--fullscreen") {
      line.fullscreen = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      return line;  // the text, whatever follows
    }
    if (arg != "--script" && arg != "--data-dir" && arg != "--scene" && arg != "--platform" && arg != "--assets" &&
        arg != "--frames" && arg != "--size" && arg != "--screenshot" && arg != "--bench-frames" &&
        arg != "--quality") {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = std::string(arg) + " needs a value";
      return std::nullopt;
    }
    const std::string& value = args[++i];
    // An empty folder would silently mean the default one (the player's own data) or the working folder.
    if (value.empty() && arg != "--scene") {
      error = std::string(arg) + " needs a value, got an empty one";
      return std::nullopt;
    }
    if (arg == "--script") line.script = value;
    if (arg == "--data-dir") line.data_dir = value;
    if (arg == "--scene") line.scene = value;
    if (arg == "--platform") line.platform = value;
    if (arg == "--assets") line.assets = value;
    if (arg == "--screenshot") line.screenshot = value;
    if (arg == "--size") {
      int w = 0, h = 0;
      const char* end = value.data() + value.size();
      auto [p1, e1] = std::from_chars(value.data(), end, w);
      auto [p2, e2] = p1 != end && *p1 == 'x' ? std::from_chars(p1 + 1, end, h) : std::from_chars_result{p1, std::errc::invalid_argument};
      if (e1 != std::errc() || e2 != std::errc() || p2 != end || w < kMinSide || h < kMinSide || w > kMaxSide ||
          h > kMaxSide) {
        error = "--size takes WIDTHxHEIGHT, each from " + std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) +
                ", got \"" + value + "\"";
        return std::nullopt;
      }
      line.width = w;
      line.height = h;
    }
    if (arg == "--quality") {
      if (value != "0" && value != "1" && value != "2") {
        error = "--quality takes 0, 1 or 2, got \"" + value + "\"";
        return std::nullopt;
      }
      line.quality = value[0] - '0';
    }
    if (arg == "--frames" || arg == "--bench-frames") {
      long frames = 0;
      const char* end = value.data() + value.size();
      auto [ptr, ec] = std::from_chars(value.data(), end, frames);
      if (ec != std::errc() || ptr != end || frames < 0 || frames > kMaxFrames) {
        error = std::string(arg) + " takes a whole number from 0 to " + std::to_string(kMaxFrames) + ", got \"" + value + "\"";
        return std::nullopt;
      }
      (arg == "--frames" ? line.frames : line.bench_frames) = frames;
    }
  }
  return line;
}

}  // namespace app
