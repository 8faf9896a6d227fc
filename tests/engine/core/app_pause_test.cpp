// The app going to the background and back: events in the next frame, no frames while away.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "platform/reflect.h"
#include "tests/engine/core/core_test_support.h"

namespace {

// Checks what a component sees when the app goes to the background and returns. set_app_paused
// only notes the change; the next run_frame delivers it ahead of update. PauseProbe logs both
// kinds of call, so their order can be compared as one list.
class PauseProbe : public platform::Component {
  AMB_COMPONENT(PauseProbe)
 public:
  std::vector<std::string> calls;
  void update() override { calls.emplace_back("update"); }
  void on_application_pause(bool paused) override { calls.emplace_back(paused ? "pause" : "resume"); }
};

}  // namespace

AMB_REGISTER_COMPONENT(PauseProbe) {}

namespace {

struct AppPause : testing::Test {
  AppPause() : e({assets.root()}) {
    scene = &e.world().add_scene("Test");
    e.world().set_active_scene(scene);
    platform::GameObject& o = e.world().create("P", *scene, nullptr);
    probe = &static_cast<PauseProbe&>(e.world().add_component(o, std::make_unique<PauseProbe>()));
    e.world().activate(o);
    // This first frame gets the start-up calls out of the way, and the log is then cleared so that
    // each test begins empty.
    e.run_frame(0.5f);
    probe->calls.clear();
  }
  // Must stay ahead of the engine, which is built from this folder's path.
  test::TempAssets assets;
  engine::Engine e;
  engine::SceneRecord* scene;
  PauseProbe* probe;
};

TEST_F(AppPause, events_run_in_the_next_frame_and_the_background_only_moves_real_time) {
  e.set_app_paused(true);
  EXPECT_TRUE(probe->calls.empty());
  e.run_frame(0.5f);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"pause", "update"}));
  EXPECT_TRUE(e.app_paused());

  const long frame = e.clock().frame;
  const double game_time = e.clock().time;
  const double real_time = e.clock().unscaled_time;
  for (int i = 0; i < 4; ++i) e.run_frame(0.5f);
  EXPECT_EQ(e.clock().frame, frame);
  EXPECT_DOUBLE_EQ(e.clock().time, game_time);
  // Four frames of 0.5 s add 2.0 s of real time, while the frame count and game time stand still.
  EXPECT_DOUBLE_EQ(e.clock().unscaled_time, real_time + 2.0);
  EXPECT_EQ(probe->calls.size(), 2u);

  e.set_app_paused(false);
  e.run_frame(0.5f);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"pause", "update", "resume", "update"}));
  EXPECT_FALSE(e.app_paused());
}

TEST_F(AppPause, pause_and_resume_before_a_frame_send_nothing) {
  // Only the state found at the next frame counts, so a change that is taken back in between
  // leaves no trace.
  e.set_app_paused(true);
  e.set_app_paused(false);
  e.run_frame(0.5f);
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"update"}));
}

}  // namespace
