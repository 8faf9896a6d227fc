// Route guidance on the largest level: the per-frame route query, the navigation mesh build, and a
// whole gameplay frame with route, line and minimap running.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/game_host.h"
#include "bench/alloc_counter.h"
#include "engine/navigation/navigation.h"
#include "gameplay/agent_path.h"
#include "platform/navigation.h"

namespace {

constexpr int kLargestLevel = 2;  // level 3: the most roads (hospital lane and yard) and the longest legs

/// The gameplay scene on the largest level, run past its accident cut-scene.
class LevelRun {
 public:
  LevelRun() {
    std::string pattern = (std::filesystem::temp_directory_path() / "amb-bench-XXXXXX").string();
    data_ = ::mkdtemp(pattern.data());
    app::HostConfig config;
    config.assets_dir = AMB_ASSETS_DIR;
    config.data_dir = data_;
    host_ = std::make_unique<app::GameHost>(config);
    host_->store().write_int("LevelNo", kLargestLevel);
    host_->store().write_int("WeaponNo", 0);
    ok_ = host_->start("GamePlay");
    for (int i = 0; ok_ && i < 320; ++i) host_->frame(1.0f / 60.0f);
  }
  ~LevelRun() {
    host_->stop();
    host_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(data_, ignored);
  }
  bool ok() const { return ok_ && gameplay::AgentPath::instance && gameplay::AgentPath::instance->agent; }
  app::GameHost& host() { return *host_; }

 private:
  std::filesystem::path data_;
  std::unique_ptr<app::GameHost> host_;
  bool ok_ = false;
};

void report(benchmark::State& state, std::vector<double>& us, long allocations, long runs) {
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us.empty() ? 0 : us[us.size() / 2];
  state.counters["allocs_per_run"] = runs ? static_cast<double>(allocations) / static_cast<double>(runs) : 0;
}

// Times making the navigation mesh ready again after each invalidation (built or read from the
// cache, as the navigation is set up).
void time_mesh_ready(benchmark::State& state, engine::Navigation& nav) {
  std::vector<double> us;
  us.reserve(1024);
  for (auto _ : state) {
    nav.invalidate();
    const auto t0 = std::chrono::steady_clock::now();
    nav.ensure_built();
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  report(state, us, 0, 0);
  state.counters["polygons"] = nav.polygon_count();
}

// What the route costs a frame: set the position, set the destination, read the corners.
void BM_RouteQuery(benchmark::State& state) {
  LevelRun run;
  if (!run.ok()) return state.SkipWithError("the gameplay scene did not start");
  platform::NavMeshAgent& agent = *gameplay::AgentPath::instance->agent;
  const platform::Vec3 goal = platform::find_with_tag("SlideStart")->transform().position();
  const platform::Vec3 start = platform::find_with_tag("PlayerPos")->transform().position();
  std::vector<double> us;
  us.reserve(1 << 16);
  long allocations = 0, runs = 0;
  std::size_t corners = 0;
  float wobble = 0;
  for (auto _ : state) {
    // A slightly different position each time, so the path is really searched again.
    wobble = wobble > 1.0f ? 0.0f : wobble + 0.01f;
    const long before = bench_allocations();
    const auto t0 = std::chrono::steady_clock::now();
    agent.set_next_position({start.x + wobble, start.y, start.z});
    agent.set_destination(goal);
    corners += agent.corners().size();
    const auto t1 = std::chrono::steady_clock::now();
    allocations += bench_allocations() - before;
    ++runs;
    if (us.size() < us.capacity()) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  benchmark::DoNotOptimize(corners);
  report(state, us, allocations, runs);
  state.counters["corners"] = runs ? static_cast<double>(corners) / static_cast<double>(runs) : 0;
  state.counters["polygons"] = run.host().engine().navigation().polygon_count();
}

// What the navigation mesh adds to loading the level the first time: building it from the level's sources.
void BM_NavMeshBuild(benchmark::State& state) {
  LevelRun run;
  if (!run.ok()) return state.SkipWithError("the gameplay scene did not start");
  engine::Navigation& nav = run.host().engine().navigation();
  nav.set_cache_folder({});  // always build
  time_mesh_ready(state, nav);
}

// What it adds on every later load: reading the mesh kept in the data folder.
void BM_NavMeshLoad(benchmark::State& state) {
  LevelRun run;
  if (!run.ok()) return state.SkipWithError("the gameplay scene did not start");
  engine::Navigation& nav = run.host().engine().navigation();
  const int builds = nav.builds();
  time_mesh_ready(state, nav);
  state.counters["builds"] = nav.builds() - builds;
}

// A whole frame of the gameplay scene on the largest level: route, line, minimap rig and all.
void BM_GameplaySceneFrame(benchmark::State& state) {
  LevelRun run;
  if (!run.ok()) return state.SkipWithError("the gameplay scene did not start");
  std::vector<double> us;
  us.reserve(1 << 16);
  long allocations = 0, runs = 0;
  for (auto _ : state) {
    const long before = bench_allocations();
    const auto t0 = std::chrono::steady_clock::now();
    run.host().frame(1.0f / 60.0f);
    const auto t1 = std::chrono::steady_clock::now();
    allocations += bench_allocations() - before;
    ++runs;
    if (us.size() < us.capacity()) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  report(state, us, allocations, runs);
}

}  // namespace

BENCHMARK(BM_RouteQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_NavMeshLoad)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_GameplaySceneFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000);
