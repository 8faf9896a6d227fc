// The ambulance executable: the game, or with --headless the same game driven by a script.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/autoplay.h"
#include "app/command_line.h"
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
  std::string error;
  const std::optional<app::CommandLine> line =
      app::parse_command_line(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), error);
  if (!line) {
    std::fprintf(stderr, "ambulance: %s\n", error.c_str());
    usage(stderr);
    return 2;
  }
  if (line->help) {
    usage(stdout);
    return 0;
  }
  const std::optional<std::string>& script = line->script;
  const std::optional<std::string>& data_dir = line->data_dir;
  const std::optional<std::string>& scene = line->scene;
  const std::string assets = line->assets.value_or(AMB_ASSETS_DIR);
  const std::string& platform_name = line->platform;
  const bool headless = line->headless, autoplay = line->autoplay;
  const long frames = line->frames;

  if (script) {
    app::RunnerOptions options;
    options.script = *script;
    options.assets_dir = assets;
    if (data_dir) options.data_dir = *data_dir;
    app::ScenarioRunner runner(options);
    return runner.run();
  }

  std::error_code folder_error;
  if (!std::filesystem::is_directory(assets, folder_error)) {
    std::fprintf(stderr, "ambulance: no assets folder at %s\n", assets.c_str());
    return 2;
  }
  app::HostConfig config;
  config.assets_dir = assets;
  auto dir = engine::resolve_data_dir(data_dir ? std::optional<std::filesystem::path>(*data_dir) : std::nullopt);
  if (!dir) {
    std::fprintf(stderr, "ambulance: no data folder (set XDG_DATA_HOME or HOME, or pass --data-dir)\n");
    return 2;
  }
  config.data_dir = *dir;
  config.desktop_notifications = true;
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
