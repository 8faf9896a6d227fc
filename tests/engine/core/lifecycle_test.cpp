// The component lifecycle and the scheduler at their awkward edges.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "platform/reflect.h"
#include "platform/time.h"
#include "tests/engine/core/core_test_support.h"

namespace {

// Puts the component lifecycle, delayed calls, routines and static slots through cases where an
// object goes away or changes state in the middle of things. Actor logs each hook with its
// object's name in a static list, which outlives the actors, so calls can be counted after a
// destruction. The fixture clears that list, makes one scene, and spawns actors that are activated
// at once; frames of 0.02 s then drive everything.
class Actor : public platform::Component {
  AMB_COMPONENT(Actor)
 public:
  static inline std::vector<std::string> calls;
  int ticks = 0;
  bool destroy_self_in_update = false;

  void awake() override { calls.push_back(game_object().name() + " awake"); }
  void on_enable() override { calls.push_back(game_object().name() + " enable"); }
  void start() override { calls.push_back(game_object().name() + " start"); }
  void update() override {
    calls.push_back(game_object().name() + " update");
    // Comes last because the object is gone after it; the log entry above needs its name.
    if (destroy_self_in_update) platform::destroy_now(&game_object());
  }
  void on_disable() override { calls.push_back(game_object().name() + " disable"); }
  void on_destroy() override { calls.push_back(game_object().name() + " destroy"); }
  void Tick() {
    ++ticks;
    // The third call cancels the repetition while it is itself being run by the scheduler.
    if (ticks == 3) cancel_invoke("Tick");
  }
  platform::Routine hide_self() {
    co_await platform::next_frame();
    game_object().set_active(false);  // ends this routine at its next wait
    calls.push_back("after hide");
    co_await platform::next_frame();
    calls.push_back("resumed");  // never reached
  }
  platform::Routine count_frames(int* out) {
    for (;;) {
      // Counts before the first wait, so starting the routine already gives 1. The loop has no end
      // of its own, and `out` has to stay valid until the routine is stopped.
      ++*out;
      co_await platform::next_frame();
    }
  }
};

/// Claims a static slot in awake and, like some game components, never gives it back itself.
class Singleton : public platform::Component {
  AMB_COMPONENT(Singleton)
 public:
  static inline Singleton* instance = nullptr;
  void awake() override { instance = this; }
};

}  // namespace

AMB_REGISTER_COMPONENT(Actor) { b.op("Tick", &Actor::Tick); }
// Singleton never clears `instance` itself; the engine learns of the slot through this
// registration and empties it.
AMB_REGISTER_COMPONENT(Singleton) { b.static_field(&Singleton::instance); }

namespace {

struct Fixture : testing::Test {
  Fixture() : e({assets.root()}) {
    Actor::calls.clear();
    scene = &e.world().add_scene("Test");
    e.world().set_active_scene(scene);
  }
  Actor& spawn(const std::string& name, bool active = true) {
    platform::GameObject& o = e.world().create(name, *scene, nullptr);
    // Set before the component is added, so the activation below finds an inactive object and
    // calls no awake.
    if (!active) o.set_active(false);
    auto& a = static_cast<Actor&>(e.world().add_component(o, std::make_unique<Actor>()));
    e.world().activate(o);
    return a;
  }
  void frame() { e.run_frame(0.02f); }
  test::TempAssets assets;
  engine::Engine e;
  engine::SceneRecord* scene;
};

TEST_F(Fixture, saved_inactive_object_is_created_when_first_activated) {
  Actor& a = spawn("Late", false);
  frame();
  EXPECT_TRUE(Actor::calls.empty());
  a.game_object().set_active(true);
  // set_active wakes and enables at once, while start is left to the next frame.
  EXPECT_EQ(Actor::calls, (std::vector<std::string>{"Late awake", "Late enable"}));
  frame();
  EXPECT_EQ(Actor::calls.back(), "Late update");
}

TEST_F(Fixture, object_destroying_itself_in_update_leaves_the_frame_intact) {
  Actor& a = spawn("A");
  spawn("B");
  a.destroy_self_in_update = true;
  frame();
  frame();
  // B must get its update in the very frame in which A vanished, and again in the next; A got just
  // the one.
  EXPECT_EQ(std::count(Actor::calls.begin(), Actor::calls.end(), "B update"), 2);
  EXPECT_EQ(std::count(Actor::calls.begin(), Actor::calls.end(), "A update"), 1);
  EXPECT_EQ(std::count(Actor::calls.begin(), Actor::calls.end(), "A destroy"), 1);
}

TEST_F(Fixture, repeating_call_cancelled_from_inside_itself_stops) {
  Actor& a = spawn("A");
  a.invoke_repeating("Tick", 0.0f, 0.1f);
  // A hundred frames are 2 s, time for some twenty calls at 0.1 s apart, so a count of 3 shows
  // that the cancelling held.
  for (int i = 0; i < 100; ++i) frame();
  EXPECT_EQ(a.ticks, 3);
  EXPECT_FALSE(a.is_invoking("Tick"));
}

TEST_F(Fixture, delayed_calls_survive_deactivation_but_not_destruction) {
  Actor& a = spawn("A");
  a.invoke("Tick", 0.1f);
  a.game_object().set_active(false);
  // Ten frames are 0.2 s, twice the delay, so the call falls due while the object is inactive.
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(a.ticks, 1);
  a.invoke("Tick", 0.1f);
  platform::destroy_now(&a.game_object());
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(a.ticks, 1);
}

TEST_F(Fixture, routine_that_deactivates_its_own_object_ends_there) {
  Actor& a = spawn("A");
  a.start_routine(a.hide_self());
  frame();
  frame();
  EXPECT_FALSE(a.game_object().active_in_hierarchy());
  frame();
  // Deactivation does not cut the routine off in the middle: it runs on to its next wait and is
  // dropped there.
  EXPECT_EQ(std::count(Actor::calls.begin(), Actor::calls.end(), "after hide"), 1);
  EXPECT_EQ(std::count(Actor::calls.begin(), Actor::calls.end(), "resumed"), 0);
  EXPECT_EQ(e.scheduler().running_routines(), 0u);
}

TEST_F(Fixture, routine_stops_with_its_object_and_cannot_start_on_an_inactive_one) {
  Actor& a = spawn("A");
  int frames = 0;
  a.start_routine(a.count_frames(&frames));
  frame();
  frame();
  EXPECT_EQ(frames, 3);  // once at start, then once a frame
  a.game_object().set_active(false);
  frame();
  EXPECT_EQ(frames, 3);
  // On an inactive object the result tests false and the body is not entered at all, or the count
  // would have gone to 4.
  EXPECT_FALSE(a.start_routine(a.count_frames(&frames)));
  EXPECT_EQ(frames, 3);
}

TEST_F(Fixture, time_scale_zero_stops_physics_steps_but_not_frames) {
  spawn("A");
  e.clock().time_scale = 0;
  const long steps = e.clock().physics_steps;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(e.clock().physics_steps, steps);
  EXPECT_EQ(std::count(Actor::calls.begin(), Actor::calls.end(), "A update"), 10);
  e.clock().time_scale = 1;
  frame();
  // One step for one frame of 0.02 s: the ten frames at scale zero left nothing to catch up on.
  EXPECT_EQ(e.clock().physics_steps, steps + 1);
}

}  // namespace

namespace {

TEST_F(Fixture, scene_unloaded_with_a_destruction_pending_frees_cleanly) {
  Actor& a = spawn("A");
  platform::destroy(&a.game_object());  // due at the end of the frame
  e.world().unload_scene(*scene);       // but the scene goes first
  // The unload took the old scene away, so the fixture gets a new one before the next frame runs.
  scene = &e.world().add_scene("Next");
  e.world().set_active_scene(scene);
  frame();
  // The unload destroyed the actor, and the request still pending must not do so a second time.
  EXPECT_EQ(std::count(Actor::calls.begin(), Actor::calls.end(), "A destroy"), 1);
}

}  // namespace

namespace {

TEST_F(Fixture, static_slot_of_a_component_is_emptied_when_it_is_destroyed_or_its_scene_unloads) {
  auto make = [&](const std::string& name) -> Singleton& {
    platform::GameObject& o = e.world().create(name, *scene, nullptr);
    auto& s = static_cast<Singleton&>(e.world().add_component(o, std::make_unique<Singleton>()));
    e.world().activate(o);
    return s;
  };
  Singleton& first = make("First");
  Singleton& second = make("Second");
  // Both wrote the slot in awake, and the later one holds it.
  ASSERT_EQ(Singleton::instance, &second);
  platform::destroy_now(&first.game_object());
  EXPECT_EQ(Singleton::instance, &second);  // another one's slot stays
  platform::destroy(&second.game_object());
  // destroy() takes effect at the end of a frame, so the slot is empty only after this one.
  frame();
  EXPECT_EQ(Singleton::instance, nullptr);

  make("Third");
  ASSERT_NE(Singleton::instance, nullptr);
  // Here no object is destroyed by name: the unload alone must empty the slot.
  e.world().unload_scene(*scene);
  scene = &e.world().add_scene("Next");
  e.world().set_active_scene(scene);
  EXPECT_EQ(Singleton::instance, nullptr);
}

}  // namespace
