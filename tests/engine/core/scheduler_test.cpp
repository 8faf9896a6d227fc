// Delayed calls by name and routine waits, in game and real time, and how routines end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "platform/async.h"
#include "platform/reflect.h"
#include "platform/time.h"
#include "tests/engine/core/core_test_support.h"

namespace {

/// An operation finished by hand.
struct ManualOperation final : platform::AsyncOperation {
  // Set by the test; progress jumps from 0 to 1 with it.
  bool done = false;
  bool is_done() const override { return done; }
  float progress() const override { return done ? 1.0f : 0.0f; }
};

// One value for each kind of wait that wait_once can suspend on.
enum class Wait { NextFrame, GameSeconds, RealSeconds, Condition, Operation };

class Waiter : public platform::Component {
  AMB_COMPONENT(Waiter)
 public:
  // Stays -1 until a routine gets past its wait, which is how the tests tell "not yet" from a
  // frame number.
  int resumed_in_frame = -1;
  int fired_a = 0;
  int fired_b = 0;
  bool flag = false;
  // Shared, because both the test and the waiting routine use the operation.
  std::shared_ptr<ManualOperation> operation = std::make_shared<ManualOperation>();

  void A() { ++fired_a; }
  void B() { ++fired_b; }
  // Exists for its parameter: a delayed call has no argument to pass, so a call by this name is
  // refused.
  void Add(int) {}

  // Suspends once, on the chosen wait, and then records the frame in which it was resumed. The
  // body uses this after the wait, so it must not be resumed once the Waiter is gone.
  platform::Routine wait_once(Wait kind) {
    switch (kind) {
      case Wait::NextFrame: co_await platform::next_frame(); break;
      case Wait::GameSeconds: co_await platform::wait_seconds(0.5f); break;
      case Wait::RealSeconds: co_await platform::wait_real_seconds(0.5f); break;
      case Wait::Condition: co_await platform::wait_until([this] { return flag; }); break;
      case Wait::Operation: co_await platform::wait_for(operation); break;
    }
    resumed_in_frame = static_cast<int>(platform::Time::frame_count());
  }
};

}  // namespace

// Delayed calls find their method by these names, so a method missing here cannot be invoked.
AMB_REGISTER_COMPONENT(Waiter) {
  b.op("A", &Waiter::A);
  b.op("B", &Waiter::B);
  b.op("Add", &Waiter::Add);
}

namespace {

// Sets up one active object with a Waiter in an otherwise empty scene; the tests drive time by
// calling frame().
struct SchedulerFixture : testing::Test {
  SchedulerFixture() : e({assets.root()}) {
    scene = &e.world().add_scene("Test");
    e.world().set_active_scene(scene);
    platform::GameObject& o = e.world().create("W", *scene, nullptr);
    waiter = &static_cast<Waiter&>(e.world().add_component(o, std::make_unique<Waiter>()));
    e.world().activate(o);
  }
  // Quarter-second frames: every time in these tests is exact in binary.
  void frame() { e.run_frame(0.25f); }

  // Declared before the engine, whose constructor argument is this folder's root.
  test::TempAssets assets;
  engine::Engine e;
  engine::SceneRecord* scene;
  Waiter* waiter;
};

struct WaitCase {
  const char* name;
  Wait kind;
  float time_scale;
  int resumes_in_frame;  // -1: not within the eight frames
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would add a second Test base.
class RoutineWaits : public SchedulerFixture, public testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaits, resume_in_the_frame_their_wait_is_over) {
  const WaitCase& c = GetParam();
  // Set before the routine starts, so the whole wait runs at this scale.
  e.clock().time_scale = c.time_scale;
  waiter->start_routine(waiter->wait_once(c.kind));
  EXPECT_EQ(waiter->resumed_in_frame, -1);  // it ran up to its wait, not past it
  for (int i = 1; i <= 8; ++i) {
    // The condition and the operation come true before frame 4.
    if (i == 4) {
      waiter->flag = true;
      waiter->operation->done = true;
    }
    frame();
  }
  EXPECT_EQ(waiter->resumed_in_frame, c.resumes_in_frame);
}

// A wait of 0.5 s takes two frames of 0.25 s. At half speed a frame adds 0.125 s of game time, so
// it takes four; at scale 0 game time stands still and the wait never ends. Real-time waits end in
// frame 2 at either scale.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RoutineWaits,
    testing::Values(WaitCase{"next_frame", Wait::NextFrame, 1.0f, 1},
                    WaitCase{"next_frame_while_paused", Wait::NextFrame, 0.0f, 1},
                    WaitCase{"game_seconds", Wait::GameSeconds, 1.0f, 2},
                    WaitCase{"game_seconds_at_half_speed", Wait::GameSeconds, 0.5f, 4},
                    WaitCase{"game_seconds_while_paused", Wait::GameSeconds, 0.0f, -1},
                    WaitCase{"real_seconds", Wait::RealSeconds, 1.0f, 2},
                    WaitCase{"real_seconds_while_paused", Wait::RealSeconds, 0.0f, 2},
                    WaitCase{"condition", Wait::Condition, 1.0f, 4},
                    WaitCase{"operation", Wait::Operation, 0.0f, 4}),
    [](const testing::TestParamInfo<WaitCase>& param_info) { return std::string(param_info.param.name); });

// The order has to match the names in ending_name, which uses the value as an index.
enum class Ending { Deactivated, Destroyed, DestroyedNow };

class RoutineEnding : public SchedulerFixture, public testing::WithParamInterface<Ending> {};

TEST_P(RoutineEnding, a_routine_ends_with_its_object) {
  // A condition that stays false keeps the routine waiting for certain when its object goes away.
  waiter->start_routine(waiter->wait_once(Wait::Condition));
  frame();
  switch (GetParam()) {
    case Ending::Deactivated: waiter->game_object().set_active(false); break;
    case Ending::Destroyed: platform::destroy(&waiter->game_object()); break;
    case Ending::DestroyedNow: platform::destroy_now(&waiter->game_object()); break;
  }
  frame();
  waiter->flag = true;
  // Turning the object back on must not revive the routine, although its condition now holds.
  if (GetParam() == Ending::Deactivated) waiter->game_object().set_active(true);
  frame();
  frame();
  EXPECT_EQ(waiter->resumed_in_frame, -1);
  // The routine has to be gone from the scheduler, not merely left waiting.
  EXPECT_EQ(e.scheduler().running_routines(), 0u);
}

std::string ending_name(const testing::TestParamInfo<Ending>& param_info) {
  const char* names[] = {"deactivated", "destroyed", "destroyed_now"};
  return names[static_cast<int>(param_info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, RoutineEnding,
                         testing::Values(Ending::Deactivated, Ending::Destroyed, Ending::DestroyedNow), ending_name);

TEST_F(SchedulerFixture, delayed_calls_count_game_time_and_cancel_by_name) {
  // At full speed the eight frames cover 2 s: A fires at 0.5, B at 0.25, 0.75, 1.25 and 1.75, so
  // four times. At half speed they cover 1 s, and B gets only the first two. At scale 0 nothing
  // comes due.
  struct Case {
    float time_scale;
    bool cancel_a;
    int fired_a;
    int fired_b;
  };
  // A after 0.5 s once; B after 0.25 s and then every 0.5 s; eight quarter-second frames.
  const Case cases[] = {{1.0f, false, 1, 4}, {1.0f, true, 0, 4}, {0.5f, false, 1, 2}, {0.0f, false, 0, 0}};
  for (const Case& c : cases) {
    // All cases share one Waiter, so the counts start again from zero.
    waiter->fired_a = waiter->fired_b = 0;
    e.clock().time_scale = c.time_scale;
    waiter->invoke("A", 0.5f);
    waiter->invoke_repeating("B", 0.25f, 0.5f);
    if (c.cancel_a) waiter->cancel_invoke("A");
    EXPECT_EQ(waiter->is_invoking("A"), !c.cancel_a);
    EXPECT_TRUE(waiter->is_invoking("B"));
    for (int i = 0; i < 8; ++i) frame();
    EXPECT_EQ(waiter->fired_a, c.fired_a) << "time scale " << c.time_scale << ", cancel " << c.cancel_a;
    EXPECT_EQ(waiter->fired_b, c.fired_b) << "time scale " << c.time_scale << ", cancel " << c.cancel_a;
    // Without a name this cancels everything. B would otherwise repeat into the next case, as
    // would an A that never came due at scale 0.
    waiter->cancel_invoke();
    EXPECT_FALSE(waiter->is_invoking("A"));
    EXPECT_FALSE(waiter->is_invoking("B"));
  }
}

TEST_F(SchedulerFixture, a_delayed_call_of_an_operation_with_arguments_is_refused_once) {
  test::LogCapture log;
  // Over the four frames below this would come due several times; the single line expected for it
  // shows that it is refused when requested, not at each call.
  waiter->invoke_repeating("Add", 0.0f, 0.25f);
  waiter->invoke("Missing", 0.0f);
  EXPECT_FALSE(waiter->is_invoking("Add"));
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Invoke: Waiter.Add takes arguments",
                                                 "Invoke: Waiter has no operation Missing"}));
}

}  // namespace
