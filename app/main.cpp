// The ambulance executable: the game in a window, or with --headless the same game without one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <GL/gl.h>
#include <stdlib.h>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/game_host.h"
#include "app/scenario_runner.h"
#include "engine/audio/audio_output.h"
#include "engine/core/clock.h"
#include "engine/files/data_folder.h"
#include "engine/render/cubemap_gl.h"
#include "engine/window/game_window.h"
#include "engine/window/key_bindings.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/settings_store.h"

namespace {

struct TempDataFolder {
  std::filesystem::path path;
  TempDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ambulance-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~TempDataFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

void usage(std::FILE* out) {
  auto dir = engine::resolve_data_dir(std::nullopt);
  std::fprintf(out,
               "usage: ambulance [options]\n"
               "  --headless           run without a window\n"
               "  --script FILE        play a scenario script and check it (exit 0 passed, 1 failed, 2 bad script);\n"
               "                       in the window unless --headless\n"
               "  --autoplay           play the game by itself, printing one line per step\n"
               "  --scene NAME         start in this scene instead of the splash\n"
               "  --frames N           headless: stop after N frames (default 600)\n"
               "  --platform NAME      desktop (default), android or iphone\n"
               "  --data-dir DIR       the player's data folder\n"
               "  --assets DIR         the game's assets folder\n"
               "  --size WxH           window size (default 1280x720)\n"
               "  --fullscreen         fill the screen\n"
               "  --screenshot FILE    save the last frame drawn as a PNG when the game ends\n"
               "  --bench-frames N     draw N frames of the mission and print frame times\n"
               "  --quality Q          graphics quality 0, 1 or 2 instead of the saved setting\n"
               "  --help               this text\n"
               "data folder: %s\n"
               "key bindings: %s in the data folder\n",
               dir ? dir->c_str() : "(unknown: set XDG_DATA_HOME or HOME)", engine::KeyBindings::kFileName);
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Frames of the mission as fast as the machine draws them: whole-frame and draw-list times. A
// scene with a reflection probe (the garage) is measured with the probe on and off in turn, in blocks,
// so that the machine's drift falls on both alike.
int bench(app::GameHost& host, engine::GameWindow& window, long frames, int quality) {
  engine::Engine& eng = host.engine();
  for (int i = 0; i < 120 && !eng.quit_requested(); ++i) {
    window.pump(eng, false);
    host.frame(1.0f / 60.0f);
    window.render(eng, 1);
    window.present();
  }
  auto timed_frame = [&] {
    const auto start = std::chrono::steady_clock::now();
    window.pump(eng, false);
    host.frame(1.0f / 60.0f);
    window.render(eng, static_cast<float>(eng.clock().accumulator / engine::Clock::kFixedStep));
    glFinish();  // the picture is really drawn, not just queued
    window.present();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  platform::GameObject* probe = platform::find_with_tag("ReflectionProbe");
  const bool with_probe = probe && probe->active_in_hierarchy();
  engine::CubemapGl* reflections = window.reflections();
  // The probe on (a still garage's repeated faces left undrawn), on with every face drawn, and off.
  enum Mode { kOn, kOnEveryFace, kOff, kModes };
  std::vector<double> ms[kModes], build_ms;
  for (auto& m : ms) m.reserve(static_cast<std::size_t>(frames));
  build_ms.reserve(static_cast<std::size_t>(frames) * kModes);
  const auto need = static_cast<std::size_t>(frames);
  constexpr int kSettle = 10, kBlock = 50;  // a switched probe makes its targets again: not measured
  const int modes = with_probe ? kModes : 1;
  auto done = [&] {
    for (int m = 0; m < modes; ++m)
      if (ms[m].size() < need) return false;
    return true;
  };
  int mode = kOn;
  while (!done() && !eng.quit_requested()) {
    std::vector<double>& into = ms[mode];
    for (int i = 0; i < kSettle && with_probe; ++i) timed_frame();
    for (int i = 0; i < kBlock && into.size() < need && !eng.quit_requested(); ++i) {
      into.push_back(timed_frame());
      build_ms.push_back(window.build_ms());
    }
    if (with_probe) {
      mode = (mode + 1) % kModes;
      probe->set_active(mode != kOff);
      if (reflections) reflections->set_skip_repeats(mode != kOnEveryFace);
    }
  }
  if (reflections) reflections->set_skip_repeats(true);
  const engine::DrawList& list = window.draw_list();
  std::printf("bench: scene %s, %dx%d, quality %d, shadows %s, %zu meshes, %zu widgets, %zu frames\n",
              eng.world().active_scene() ? eng.world().active_scene()->name.c_str() : "?", list.width, list.height,
              quality, list.shadows ? "on" : "off", list.meshes.size(), list.ui.size(), ms[kOn].size());
  auto print_frames = [](const char* label, const std::vector<double>& v) {
    std::printf("frame ms%s: median %.2f  p90 %.2f  p99 %.2f  max %.2f\n", label, percentile(v, 0.5),
                percentile(v, 0.9), percentile(v, 0.99), percentile(v, 1.0));
  };
  print_frames(with_probe ? ", reflections on" : "", ms[kOn]);
  if (with_probe) {
    print_frames(", reflections on, every face drawn", ms[kOnEveryFace]);
    print_frames(", reflections off", ms[kOff]);
    if (reflections) {
      const engine::CubemapGl::Stats& st = reflections->stats();
      std::printf("reflection batches: %ld, repeats left undrawn %ld, run again %ld\n", st.batches, st.skipped,
                  st.replayed);
    }
  }
  std::printf("draw list ms: median %.3f  p99 %.3f  max %.3f\n", percentile(build_ms, 0.5), percentile(build_ms, 0.99),
              percentile(build_ms, 1.0));
  return 0;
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

  if (headless && (line->screenshot || line->bench_frames > 0)) {
    std::fprintf(stderr, "ambulance: --screenshot and --bench-frames need the window (drop --headless)\n");
    return 2;
  }
  auto dir = engine::resolve_data_dir(data_dir ? std::optional<std::filesystem::path>(*data_dir) : std::nullopt);
  std::optional<TempDataFolder> bench_folder;
  if (line->bench_frames > 0 && !data_dir) {
    // A measured run plays the first level on a data folder of its own, never the player's.
    bench_folder.emplace();
    dir = bench_folder->path;
  }

  // The window, unless headless. A scripted, watched or measured run does not wait for vsync
  // where it need not, and ignores the player's input so that it ends as it does headless.
  std::optional<engine::GameWindow> window;
  const bool interactive = !script && !autoplay && line->bench_frames == 0;
  if (!headless) {
    engine::WindowOptions options;
    options.width = line->width;
    options.height = line->height;
    options.fullscreen = line->fullscreen;
    options.vsync = interactive || autoplay;
    window.emplace();
    const std::filesystem::path bindings = dir ? *dir / engine::KeyBindings::kFileName : std::filesystem::path();
    if (!window->open(options, bindings, error)) {
      std::fprintf(stderr, "ambulance: cannot open the window: %s (use --headless without a display)\n", error.c_str());
      return 2;
    }
    app::host_hooks().after_frame = [&window, interactive](app::GameHost& host) {
      if (interactive) return;  // the loop below draws with interpolation itself
      window->pump(host.engine(), false);
      window->render(host.engine(), 1);
      window->present();
    };
    app::host_hooks().before_stop = [&window, &line](app::GameHost& host) {
      if (!line->screenshot) return;
      // Drawn again, not read back from a shown frame: the back buffer is undefined after a swap.
      window->render(host.engine(), 1);
      std::string why;
      if (!window->save_screenshot(*line->screenshot, why)) std::fprintf(stderr, "ambulance: screenshot: %s\n", why.c_str());
    };
  }
  struct HooksOff {
    ~HooksOff() { app::host_hooks() = {}; }
  } hooks_off;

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
  app::GameHost host(config);
  if (line->bench_frames > 0) {
    platform::SettingsStore::set_int("LevelNo", 0);
    platform::SettingsStore::set_int("WeaponNo", 0);
  }
  const std::string first = scene.value_or(line->bench_frames > 0 ? "GamePlay" : app::kFirstScene);
  if (!host.start(first)) return 2;
  if (line->quality) host.device().set_quality_level(*line->quality);
  // Sound plays in the window (played or watched); without a sound device the game goes on silent.
  if (window && line->bench_frames == 0) engine::audio::start(host.engine());
  int status = 0;
  if (line->bench_frames > 0) {
    status = bench(host, *window, line->bench_frames, host.device().quality_level());
  } else if (autoplay) {
    status = app::Autoplay(host).run();
  } else if (!window) {
    for (long f = 0; f < frames && !host.engine().quit_requested(); ++f) host.frame(1.0f / 60.0f);
  } else {
    // A variable frame from the real clock; physics keeps its fixed step inside the engine, and
    // bodies are drawn between their last two steps.
    engine::Engine& eng = host.engine();
    auto last = std::chrono::steady_clock::now();
    while (!eng.quit_requested()) {
      const auto now = std::chrono::steady_clock::now();
      const float dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.25f);
      last = now;
      window->pump(eng, true);
      host.frame(dt);
      if (eng.quit_requested()) break;
      window->render(eng, static_cast<float>(eng.clock().accumulator / engine::Clock::kFixedStep));
      window->present();
    }
  }
  engine::audio::stop();  // before the engine whose clips it holds
  host.stop();
  return status;
}
