// The localization pass after each frame: 300 text widgets in Spanish, one of them a countdown that changes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/localization/localization_service.h"
#include "platform/ui.h"

#ifndef AMB_ASSETS_DIR
#define AMB_ASSETS_DIR "assets"
#endif

namespace {

void BM_LocalizationRefresh(benchmark::State& state) {
  engine::LocalizationService service(std::filesystem::path(AMB_ASSETS_DIR) / "i18n");
  service.set_language("Spanish");
  std::vector<std::unique_ptr<platform::Text>> texts;
  const char* samples[] = {"PLAY", "SETTINGS", "SPEED 120  BRAKES 3", "a name", "0"};
  for (int i = 0; i < 300; ++i) {
    auto t = std::make_unique<platform::Text>();
    t->text = samples[i % 5];
    service.add_text(*t);
    texts.push_back(std::move(t));
  }
  platform::Text& timer = *texts[0];
  timer.text = "00:00";
  service.refresh_changed();
  int second = 0;
  long allocations = 0;
  long frames = 0;
  char digits[6] = "00:00";
  for (auto _ : state) {
    // The countdown's text changes once a second (every 60th frame), as the mission display's does.
    if (frames % 60 == 0) {
      second = (second + 1) % 60;
      digits[3] = static_cast<char>('0' + second / 10);
      digits[4] = static_cast<char>('0' + second % 10);
      timer.text.assign(digits);
    }
    const long before = bench_allocations();
    service.refresh_changed();
    allocations += bench_allocations() - before;
    ++frames;
  }
  for (auto& t : texts) service.remove_text(*t);
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_LocalizationRefresh);

}  // namespace
