// Reads the executable's options; a bad value is refused with a message rather than read as something else.
#include "app/command_line.h"

#include <charconv>
#include <string_view>

namespace app {
namespace {

// A run of at most this many frames: far beyond any headless run, yet it ends.
constexpr long kMaxFrames = 100'000'000;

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
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      return line;  // the text, whatever follows
    }
    if (arg != "--script" && arg != "--data-dir" && arg != "--scene" && arg != "--platform" && arg != "--assets" &&
        arg != "--frames") {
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
    if (arg == "--frames") {
      long frames = 0;
      const char* end = value.data() + value.size();
      auto [ptr, ec] = std::from_chars(value.data(), end, frames);
      if (ec != std::errc() || ptr != end || frames < 0 || frames > kMaxFrames) {
        error = "--frames takes a whole number from 0 to " + std::to_string(kMaxFrames) + ", got \"" + value + "\"";
        return std::nullopt;
      }
      line.frames = frames;
    }
  }
  return line;
}

}  // namespace app
