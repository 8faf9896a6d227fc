// The order of the lifecycle hooks within frames, and components activated in the middle of one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/time.h"
#include "tests/engine/core/core_test_support.h"

namespace {

// Records lifecycle hooks as text in one shared list and compares it with the expected order.
// OrderProbe logs a whole life from awake to destroy, and DeltaProbe keeps the delta time seen
// inside and outside a physics step. Waker switches on an object carrying a LateComer at a chosen
// moment of a frame, to show that start still comes before any per-frame hook. Objects are built
// first and activated afterwards, and the hooks then run through run_frame.
std::vector<std::string> g_calls;

/// Logs every hook it gets; schedules a delayed call and a routine from its start().
class OrderProbe : public platform::Component {
  AMB_COMPONENT(OrderProbe)
 public:
  void awake() override { g_calls.emplace_back("awake"); }
  void on_enable() override { g_calls.emplace_back("enable"); }
  void start() override {
    g_calls.emplace_back("start");
    // Even with no delay the call is not made here: it comes after update in the same frame.
    invoke("Fire", 0.0f);
    // The routine runs up to its first wait at once, so its entry appears in the following frame,
    // after update.
    start_routine(after_a_frame());
  }
  void fixed_update() override { g_calls.emplace_back("fixed"); }
  void on_trigger_enter(platform::Collider&) override { g_calls.emplace_back("trigger enter"); }
  void on_trigger_stay(platform::Collider&) override { g_calls.emplace_back("trigger stay"); }
  void update() override { g_calls.emplace_back("update"); }
  void late_update() override { g_calls.emplace_back("late"); }
  void on_gui() override { g_calls.emplace_back("gui"); }
  void on_disable() override { g_calls.emplace_back("disable"); }
  void on_destroy() override { g_calls.emplace_back("destroy"); }
  void Fire() { g_calls.emplace_back("delayed call"); }

 private:
  platform::Routine after_a_frame() {
    co_await platform::next_frame();
    g_calls.emplace_back("routine");
  }
};

/// Logs what it gets, prefixed "late ", to tell it from what wakes it.
class LateComer : public platform::Component {
  AMB_COMPONENT(LateComer)
 public:
  void awake() override { g_calls.emplace_back("late awake"); }
  void on_enable() override { g_calls.emplace_back("late enable"); }
  void start() override { g_calls.emplace_back("late start"); }
  void fixed_update() override { g_calls.emplace_back("late fixed"); }
  void update() override { g_calls.emplace_back("late update"); }
  void late_update() override { g_calls.emplace_back("late late"); }
  void on_gui() override { g_calls.emplace_back("late gui"); }
};

// moment_name uses these values as indexes, so its list has to keep the same order.
enum class Moment { FixedUpdate, Update, DelayedCall, Routine, LateUpdate, Gui };

/// Activates `target` once, at the chosen moment of a frame.
class Waker : public platform::Component {
  AMB_COMPONENT(Waker)
 public:
  Moment moment = Moment::Update;
  platform::GameObject* target = nullptr;

  void start() override {
    if (moment == Moment::DelayedCall) invoke("Wake", 0.0f);
    // The wait inside the routine puts the waking into the frame after the waker's start.
    if (moment == Moment::Routine) start_routine(wake_next_frame());
  }
  void fixed_update() override { wake_at(Moment::FixedUpdate); }
  void update() override { wake_at(Moment::Update); }
  void late_update() override { wake_at(Moment::LateUpdate); }
  void on_gui() override { wake_at(Moment::Gui); }
  void Wake() { target->set_active(true); }

 private:
  void wake_at(Moment now) {
    // The hooks come round every frame; the check on the target keeps this to a single waking.
    if (now == moment && !target->active_self()) Wake();
  }
  platform::Routine wake_next_frame() {
    co_await platform::next_frame();
    Wake();
  }
};

}  // namespace

/// Records the delta time it reads in a physics step, a trigger call and a frame.
class DeltaProbe : public platform::Component {
  AMB_COMPONENT(DeltaProbe)
 public:
  void fixed_update() override { fixed = platform::Time::delta_time(); }
  void on_trigger_stay(platform::Collider&) override { stay = platform::Time::delta_time(); }
  void update() override { frame = platform::Time::delta_time(); }
  // The value -1 is no possible delta time, so a hook that never ran shows up in the checks.
  float fixed = -1, stay = -1, frame = -1;
};

// invoke finds its method by the name registered here, so the text must match the one passed in
// start().
AMB_REGISTER_COMPONENT(OrderProbe) { b.op("Fire", &OrderProbe::Fire); }
AMB_REGISTER_COMPONENT(DeltaProbe) {}
AMB_REGISTER_COMPONENT(LateComer) {}
AMB_REGISTER_COMPONENT(Waker) { b.op("Wake", &Waker::Wake); }

namespace {

struct FrameOrder : testing::Test {
  FrameOrder() : e({assets.root()}) {
    // The list is global and would otherwise still hold the calls of the test before.
    g_calls.clear();
    scene = &e.world().add_scene("Test");
    e.world().set_active_scene(scene);
  }
  platform::GameObject& object(const std::string& name, bool active = true) {
    platform::GameObject& o = e.world().create(name, *scene, nullptr);
    // Switched off before it gets any component, so that activating it later wakes nothing.
    if (!active) o.set_active(false);
    return o;
  }
  template <class T>
  T& add(platform::GameObject& o) {
    return static_cast<T&>(e.world().add_component(o, std::make_unique<T>()));
  }
  // Frames of 0.02 s: one physics step each.
  void frame() { e.run_frame(0.02f); }

  test::TempAssets assets;
  engine::Engine e;
  engine::SceneRecord* scene;
};

TEST_F(FrameOrder, hooks_run_in_the_order_written_at_the_main_loop) {
  // A trigger zone with the probe, and a kinematic box standing in it.
  platform::GameObject& zone = object("Zone");
  add<platform::BoxCollider>(zone).is_trigger = true;
  add<OrderProbe>(zone);
  platform::GameObject& box = object("Box");
  add<platform::Rigidbody>(box).kinematic = true;
  add<platform::BoxCollider>(box);
  e.world().activate(box);
  e.world().activate(zone);
  // Awake and enable come from the activation itself, before any frame; start waits for the first
  // frame.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"awake", "enable"}));

  g_calls.clear();
  frame();
  // The single physics step comes before update, and a new contact gives both enter and stay in
  // that same step.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"start", "fixed", "trigger enter", "trigger stay", "update",
                                               "delayed call", "late", "gui"}));
  g_calls.clear();
  frame();
  // The contact goes on, so there is only a stay now, and the routine from start() resumes between
  // update and late update.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"fixed", "trigger stay", "update", "routine", "late", "gui"}));
  g_calls.clear();
  // The object still gets every hook of the frame that follows, and disable and destroy close that
  // frame.
  platform::destroy(&zone);  // at the end of the frame
  frame();
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"fixed", "trigger stay", "update", "late", "gui", "disable", "destroy"}));
  g_calls.clear();
  frame();
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(FrameOrder, delta_time_is_the_physics_step_inside_it_and_the_frame_outside) {
  platform::GameObject& zone = object("Zone");
  add<platform::BoxCollider>(zone).is_trigger = true;
  auto& probe = add<DeltaProbe>(zone);
  platform::GameObject& box = object("Box");
  add<platform::Rigidbody>(box).kinematic = true;
  add<platform::BoxCollider>(box);
  e.world().activate(box);
  e.world().activate(zone);
  e.run_frame(0.02f);
  e.clock().time_scale = 0.5f;
  e.run_frame(0.1f);  // 0.05 s of game time: two steps
  EXPECT_FLOAT_EQ(probe.fixed, 0.02f);
  EXPECT_FLOAT_EQ(probe.stay, 0.02f);
  // The second frame overwrote all three values: 0.1 s at half speed is 0.05 s for update, while
  // its two steps of 0.02 s still read 0.02.
  EXPECT_FLOAT_EQ(probe.frame, 0.05f);
}

class MidFrameActivation : public FrameOrder, public testing::WithParamInterface<Moment> {};

TEST_P(MidFrameActivation, gets_no_per_frame_hook_before_its_start) {
  platform::GameObject& late = object("Late", false);
  add<LateComer>(late);
  platform::GameObject& waker = object("Waker");
  Waker& w = add<Waker>(waker);
  w.moment = GetParam();
  w.target = &late;
  // The object is inactive, so this brings no awake; that comes when the waker switches it on.
  e.world().activate(late);
  e.world().activate(waker);

  // The latest waking is the routine's, in the second frame after update. Two full frames are then
  // left for start and every hook.
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_TRUE(late.active_in_hierarchy());
  std::vector<std::string> seen;
  // Searching from position 0 backwards tests the start of the text only. The space in the prefix
  // belongs to it, since "late" alone is an OrderProbe entry.
  std::copy_if(g_calls.begin(), g_calls.end(), std::back_inserter(seen),
               [](const std::string& call) { return call.rfind("late ", 0) == 0; });
  // The next check copies the first three entries, so they must exist.
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 3),
            (std::vector<std::string>{"late awake", "late enable", "late start"}));
  // Every per-frame hook kind followed, once started.
  for (const char* hook : {"late fixed", "late update", "late late", "late gui"})
    EXPECT_NE(std::find(seen.begin(), seen.end(), hook), seen.end()) << hook;
}

// Test names may hold only letters, digits and underscores, hence names spelled out here.
std::string moment_name(const testing::TestParamInfo<Moment>& param_info) {
  const char* names[] = {"fixed_update", "update", "delayed_call", "routine", "late_update", "gui"};
  return names[static_cast<int>(param_info.param)];
}

INSTANTIATE_TEST_SUITE_P(Moments, MidFrameActivation,
                         testing::Values(Moment::FixedUpdate, Moment::Update, Moment::DelayedCall, Moment::Routine,
                                         Moment::LateUpdate, Moment::Gui),
                         moment_name);

}  // namespace
