// The ambulance executable: the game, or with --headless the same game driven by a script.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/autoplay.h"
#include "app/game_host.h"
#include "app/scenario_runner.h"
#include "engine/files/data_folder.h"
#include "platform/log.h"

namespace {

void usage(std::FILE* out) {
  auto dir = engine::resolve_data_dir(std::nullopt);
  std::fprintf(out,
               "usage: ambulance [options]\n"
               "  --headless           run without a window\n"
               "  --script FILE        play a scenario script headless and check it (exit 0 passed, 1 failed, 2 bad script)\n"
               "  --autoplay           play the game by itself, printing one line per step\n"
               "  --scene NAME         start in this scene instead of the splash\n"
               "  --frames N           headless: stop after N frames (default 600)\n"
               "  --platform NAME      desktop (default), android or iphone\n"
               "  --data-dir DIR       the player's data folder\n"
               "  --assets DIR         the game's assets folder\n"
               "  --help               this text\n"
               "data folder: %s\n",
               dir ? dir->c_str() : "(unknown: set XDG_DATA_HOME or HOME)");
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false, autoplay = false;
  std::optional<std::string> script, data_dir, scene;
  std::string platform_name = "desktop";
  std::string assets = AMB_ASSETS_DIR;
  long frames = 600;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "ambulance: %s needs a value\n", argv[i]);
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    std::optional<std::string> v;
    if (arg == "--headless") {
      headless = true;
    } else if (arg == "--autoplay") {
      autoplay = true;
    } else if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else if (arg == "--script" || arg == "--data-dir" || arg == "--scene" || arg == "--platform" ||
               arg == "--assets" || arg == "--frames") {
      if (!(v = value())) return 2;
      if (arg == "--script") script = v;
      if (arg == "--data-dir") data_dir = v;
      if (arg == "--scene") scene = v;
      if (arg == "--platform") platform_name = *v;
      if (arg == "--assets") assets = *v;
      if (arg == "--frames") frames = std::strtol(v->c_str(), nullptr, 10);
    } else {
      std::fprintf(stderr, "ambulance: unknown option %s\n", argv[i]);
      usage(stderr);
      return 2;
    }
  }

  if (script) {
    app::RunnerOptions options;
    options.script = *script;
    options.assets_dir = assets;
    if (data_dir) options.data_dir = *data_dir;
    app::ScenarioRunner runner(options);
    return runner.run();
  }

  app::HostConfig config;
  config.assets_dir = assets;
  auto dir = engine::resolve_data_dir(data_dir ? std::optional<std::filesystem::path>(*data_dir) : std::nullopt);
  if (!dir) {
    std::fprintf(stderr, "ambulance: no data folder (set XDG_DATA_HOME or HOME, or pass --data-dir)\n");
    return 2;
  }
  config.data_dir = *dir;
  if (!engine::SimDevice::platform_from_name(platform_name, config.platform)) {
    std::fprintf(stderr, "ambulance: unknown platform %s\n", platform_name.c_str());
    return 2;
  }
  if (!headless) {
    std::fprintf(stderr, "ambulance: the windowed game is not built yet; running headless\n");
  }
  app::GameHost host(config);
  if (!host.start(scene.value_or(app::kFirstScene))) return 2;
  int status = 0;
  if (autoplay) {
    status = app::Autoplay(host).run();
  } else {
    for (long f = 0; f < frames && !host.engine().quit_requested(); ++f) host.frame(1.0f / 60.0f);
  }
  host.stop();
  return status;
}
