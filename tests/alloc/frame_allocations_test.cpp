// Steady frames of the game's scenes allocate nothing: every buffer a frame needs is made at load.
// Its own program, since it replaces the global operator new to count.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>

#include "app/game_host.h"
#include "app/scenario_refs.h"
#include "tests/support/temp_folder.h"

namespace {

// Only the thread that runs the frames counts, and only while a test asks for it.
thread_local bool t_counting = false;
thread_local bool t_in_report = false;
long g_allocations = 0;
// AMB_ALLOC_TRACE=N prints the stacks of the first N allocations found, to find where they come from.
int g_traces_left = std::getenv("AMB_ALLOC_TRACE") ? std::atoi(std::getenv("AMB_ALLOC_TRACE")) : 0;

void count_allocation() {
  if (!t_counting || t_in_report) return;
  ++g_allocations;
  if (g_traces_left <= 0) return;
  --g_traces_left;
  t_in_report = true;
  void* frames[32];
  const int n = ::backtrace(frames, 32);
  static const char kHeader[] = "---- allocation in a steady frame:\n";
  [[maybe_unused]] auto ignored = ::write(2, kHeader, sizeof kHeader - 1);
  ::backtrace_symbols_fd(frames, n, 2);
  t_in_report = false;
}

}  // namespace

void* operator new(std::size_t size) {
  count_allocation();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  count_allocation();
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kWarmUpFrames = 120;
constexpr int kSteadyFrames = 300;

struct SceneCase {
  const char* scene;
};

class SteadyFrames : public testing::TestWithParam<SceneCase> {};

TEST_P(SteadyFrames, allocate_nothing_after_warm_up) {
  test::TempFolder data;
  app::HostConfig config;
  config.assets_dir = std::filesystem::path(AMB_SOURCE_DIR) / "assets";
  config.data_dir = data.path();
  config.internet = false;  // no transfers under way: what is measured is the frame itself
  app::GameHost host(config);
  host.store().write_int("LevelNo", 0);
  host.store().write_int("WeaponNo", 0);
  ASSERT_TRUE(host.start(GetParam().scene));
  for (int i = 0; i < kWarmUpFrames; ++i) host.frame(kFrame);

  g_allocations = 0;
  t_counting = true;
  for (int i = 0; i < kSteadyFrames; ++i) host.frame(kFrame);
  t_counting = false;
  EXPECT_EQ(g_allocations, 0) << "heap allocations over " << kSteadyFrames << " frames of " << GetParam().scene
                              << " (AMB_ALLOC_TRACE=8 prints where)";
  host.stop();
}

INSTANTIATE_TEST_SUITE_P(Scenes, SteadyFrames, testing::Values(SceneCase{"GamePlay"}, SceneCase{"MainMenu"}),
                         [](const testing::TestParamInfo<SceneCase>& p) { return std::string(p.param.scene); });

// The gameplay frame while the autopilot drives the ambulance on its wheels and the traffic moves.
TEST(SteadyFramesDriving, allocate_nothing_while_the_ambulance_drives) {
  test::TempFolder data;
  app::HostConfig config;
  config.assets_dir = std::filesystem::path(AMB_SOURCE_DIR) / "assets";
  config.data_dir = data.path();
  config.internet = false;
  app::GameHost host(config);
  host.store().write_int("LevelNo", 0);
  host.store().write_int("WeaponNo", 0);
  ASSERT_TRUE(host.start("GamePlay"));
  // Past the accident cut-scene, then the autopilot takes the wheel and the drive gets under way.
  for (int i = 0; i < 320; ++i) host.frame(kFrame);
  app::ScenarioRefs refs(host.engine());
  std::string error;
  platform::Component* pilot = refs.component("Autopilot", error);
  ASSERT_NE(pilot, nullptr) << error;
  pilot->set_enabled(true);
  for (int i = 0; i < kWarmUpFrames; ++i) host.frame(kFrame);
  platform::Transform* car = &refs.object("_Player", error)->transform();
  const platform::Vec3 before = car->position();

  g_allocations = 0;
  t_counting = true;
  for (int i = 0; i < kSteadyFrames; ++i) host.frame(kFrame);
  t_counting = false;
  EXPECT_EQ(g_allocations, 0) << "heap allocations over " << kSteadyFrames
                              << " frames of driving (AMB_ALLOC_TRACE=8 prints where)";
  EXPECT_GT(platform::distance(car->position(), before), 30.0f) << "the ambulance did not drive";
  host.stop();
}

}  // namespace
