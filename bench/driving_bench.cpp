// The gameplay frame of level 1 while the autopilot drives the ambulance on its wheels and all the
// traffic moves, headless: the median frame and the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "app/game_host.h"
#include "app/scenario_refs.h"
#include "bench/alloc_counter.h"
#include "platform/object.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_GameplayDrivingFrame(benchmark::State& state) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / "amb_driving_bench";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  app::HostConfig config;
  config.assets_dir = AMB_ASSETS_DIR;
  config.data_dir = data;
  config.internet = false;
  std::vector<double> frame_us;
  long allocations = 0;
  {
    app::GameHost host(config);
    host.store().write_int("LevelNo", 0);
    host.store().write_int("WeaponNo", 0);
    if (!host.start("GamePlay")) {
      state.SkipWithError("no gameplay scene");
      return;
    }
    for (int i = 0; i < 320; ++i) host.frame(kFrame);  // past the accident cut-scene
    app::ScenarioRefs refs(host.engine());
    std::string error;
    platform::Component* pilot = refs.component("Autopilot", error);
    if (!pilot) {
      state.SkipWithError("no autopilot");
      return;
    }
    pilot->set_enabled(true);
    for (int i = 0; i < 30; ++i) host.frame(kFrame);
    frame_us.reserve(1 << 12);
    for (auto _ : state) {
      const long before = bench_allocations();
      const auto t0 = std::chrono::steady_clock::now();
      host.frame(kFrame);
      const auto t1 = std::chrono::steady_clock::now();
      allocations += bench_allocations() - before;
      if (frame_us.size() < frame_us.capacity())
        frame_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    state.counters["driven_m"] = platform::distance(refs.object("_Player", error)->transform().position(),
                                                    platform::Vec3{0, 1.3f, -100});
    host.stop();
  }
  std::filesystem::remove_all(data);
  std::sort(frame_us.begin(), frame_us.end());
  state.counters["median_frame_us"] = frame_us.empty() ? 0 : frame_us[frame_us.size() / 2];
  state.counters["allocs_per_frame"] =
      frame_us.empty() ? 0 : static_cast<double>(allocations) / static_cast<double>(frame_us.size());
}

}  // namespace

// 800 frames: the drive from the start to the pick-up zone, the vehicle moving in every one.
BENCHMARK(BM_GameplayDrivingFrame)->Iterations(800)->Unit(benchmark::kMicrosecond);
