// The garage showcase's game-side cost: one reflection face through the render model (what the
// window then draws on GL) and a whole main-menu frame with the paint changer and two faces.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/game_host.h"
#include "bench/alloc_counter.h"
#include "menu/cubemap_controller.h"
#include "platform/object.h"

namespace {

// Starts the main menu in a private temporary data folder and measures two costs on it: single
// reflection faces and whole frames. Each benchmark builds its own MenuRun, checks ok() before
// using it, collects one time per run in microseconds, and hands the samples and the allocation
// total to report(), which turns them into counters.
class MenuRun {
 public:
  MenuRun() {
    // mkdtemp overwrites the X characters in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "amb-bench-XXXXXX").string();
    data_ = ::mkdtemp(pattern.data());
    app::HostConfig config;
    config.assets_dir = AMB_ASSETS_DIR;
    config.data_dir = data_;
    host_ = std::make_unique<app::GameHost>(config);
    ok_ = host_->start("MainMenu");
    // One second of game time (60 frames of 1/60 s), skipped when the start failed.
    for (int i = 0; ok_ && i < 60; ++i) host_->frame(1.0f / 60.0f);
    if (platform::GameObject* probe = find_probe()) controller_ = probe->get_component<menu::CubemapController>();
  }
  ~MenuRun() {
    // The host is stopped and destroyed before its data folder is deleted; the error_code overload
    // keeps remove_all from throwing a filesystem error out of the destructor.
    host_->stop();
    host_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(data_, ignored);
  }
  bool ok() const { return ok_ && controller_ && controller_->enabled(); }
  app::GameHost& host() { return *host_; }
  // Dereferences without a check, so call it only after ok() has returned true.
  menu::CubemapController& controller() { return *controller_; }

 private:
  static platform::GameObject* find_probe() { return platform::find_with_tag("ReflectionProbe"); }
  std::filesystem::path data_;
  std::unique_ptr<app::GameHost> host_;
  menu::CubemapController* controller_ = nullptr;
  bool ok_ = false;
};

void report(benchmark::State& state, std::vector<double>& us, long allocations, long runs) {
  // Sorts the caller's samples in place; for an even count the upper middle is taken, so 4 samples
  // give the third smallest.
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us.empty() ? 0 : us[us.size() / 2];
  state.counters["allocs_per_run"] = runs ? static_cast<double>(allocations) / static_cast<double>(runs) : 0;
}

void BM_CubemapFace(benchmark::State& state) {
  MenuRun run;
  if (!run.ok()) return state.SkipWithError("the main menu's reflection probe did not start");
  menu::CubemapController& c = run.controller();
  c.stopUpdate = true;  // only the faces asked for here
  std::vector<double> us;
  us.reserve(1 << 16);
  long allocations = 0, runs = 0;
  int face = 0;
  for (auto _ : state) {
    if (runs % 64 == 0) run.host().frame(1.0f / 60.0f);  // a new frame empties the recorder
    // Read after the occasional frame above, which therefore stays out of median_us and
    // allocs_per_run, though the library's own iteration time includes it.
    const long before = bench_allocations();
    const auto t0 = std::chrono::steady_clock::now();
    c.render_face(face);
    const auto t1 = std::chrono::steady_clock::now();
    allocations += bench_allocations() - before;
    ++runs;
    // Cycles through faces 0 to 5, so the median covers all six.
    face = face == 5 ? 0 : face + 1;
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  report(state, us, allocations, runs);
}
BENCHMARK(BM_CubemapFace);

void BM_MainMenuFrame(benchmark::State& state) {
  MenuRun run;
  if (!run.ok()) return state.SkipWithError("the main menu did not start");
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
    // Stored after the allocation difference is taken, so growth beyond the reserved 65,536
    // samples is not counted.
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  report(state, us, allocations, runs);
}
BENCHMARK(BM_MainMenuFrame);

}  // namespace
