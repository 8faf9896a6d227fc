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
#include "menu/change_colors.h"
#include "menu/mouse_orbit_improved.h"
#include "platform/object.h"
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
// Past the scenes' start-up timelines: the menu posts its reminders up to 12 s in, once per install.
constexpr int kWarmUpFrames = 13 * 60;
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

// The reflection cubemap at its busiest: six faces a frame with smoothing, the shadow pass and the
// blur, in linear colour space; beside it the paint changer fading with its glow cycle on.
TEST(SteadyFrames, reflection_faces_and_the_paint_changer_allocate_nothing) {
  test::TempFolder data;
  app::HostConfig config;
  config.assets_dir = std::filesystem::path(AMB_SOURCE_DIR) / "assets";
  config.overlay_dir = std::filesystem::path(AMB_SOURCE_DIR) / "tests/fixtures/menu";
  config.data_dir = data.path();
  config.internet = false;
  for (const char* scene : {"CubemapBusyFixture", "PaintFixture"}) {
    app::GameHost host(config);
    ASSERT_TRUE(host.start(scene));
    for (int i = 0; i < kWarmUpFrames; ++i) host.frame(kFrame);
    if (platform::GameObject* o = platform::find_with_tag("Showcase")) {
      auto* paint = o->get_component<menu::ChangeColors>();
      paint->lerpColors = true;
      paint->colorPaint = paint->front3;
      paint->curIllum = 2.0f;
      // The right button held: the orbit camera follows the mouse.
      host.engine().input().set_mouse({0.2f, 0.1f}, 0.0f, true);
    } else {
      ASSERT_NE(platform::find_with_tag("Probe"), nullptr) << scene;
    }
    g_allocations = 0;
    t_counting = true;
    for (int i = 0; i < kSteadyFrames; ++i) host.frame(kFrame);
    t_counting = false;
    EXPECT_EQ(g_allocations, 0) << "heap allocations over " << kSteadyFrames << " frames of " << scene
                                << " (AMB_ALLOC_TRACE=8 prints where)";
    host.stop();
  }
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
  // Two seconds to get going: later it reaches the pick-up zone and holds still there.
  for (int i = 0; i < 120; ++i) host.frame(kFrame);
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
