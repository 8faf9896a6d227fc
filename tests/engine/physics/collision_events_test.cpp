// Collision enter events: once per touching pair, again after parting, and only with a dynamic body.
#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace engine {
namespace {

using CollisionEvents = PhysicsFixture;

// The box starts with its bottom 1 m above the floor and has 3 s to land. Comparing the whole list
// also fixes the order inside the event: the ground, added first, is a and the box is b.
TEST_F(CollisionEvents, landing_reports_one_enter_per_pair_and_a_new_one_after_parting) {
  const ColliderId ground = add_ground();
  const ColliderId box = add({0, 1.5f, 0}, BodyKind::Dynamic);

  // A flat landing makes four contact points; still one event.
  std::vector<Ev> events = steps(150);
  EXPECT_EQ(events, (std::vector<Ev>{{Kind::CollisionEnter, ground, box}}));
  EXPECT_NEAR(position(box).y, 0.5f, 0.02f);

  world_.set_pose(box, {0, 2, 0}, {});
  // set_pose alone is not relied on to stop the box; the second drop has to start from rest.
  world_.set_linear_velocity(box, {0, 0, 0});
  // In 0.1 s the box falls only about 5 cm of the 1.5 m below it, so nothing touches yet. The
  // empty list also shows that parting itself reports nothing.
  EXPECT_TRUE(steps(5).empty());
  events = steps(150);
  EXPECT_EQ(events, (std::vector<Ev>{{Kind::CollisionEnter, ground, box}}));
}

// The lower box starts on the floor and the upper one 5 cm above it, which makes two touching
// pairs and so two enters.
TEST_F(CollisionEvents, resting_and_sleeping_bodies_do_not_enter_again) {
  add_ground();
  add({0, 0.5f, 0}, BodyKind::Dynamic);
  add({0, 1.55f, 0}, BodyKind::Dynamic);
  const std::vector<Ev> events = steps(400);
  EXPECT_EQ(count_kind(events, Kind::CollisionEnter), 2) << ::testing::PrintToString(events);
  // moved() lists only awake dynamic bodies, so an empty list proves sleep. The 50 further steps
  // then show that sleeping does not make a pair count as new.
  EXPECT_TRUE(world_.moved().empty()) << "the stack should be asleep by now";
  EXPECT_TRUE(steps(50).empty());
}

struct TouchCase {
  const char* name;
  BodyKind lower;
  BodyKind upper;
  bool upper_is_trigger;
  bool reported;
};

class CollisionPairRules : public PhysicsFixture, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(CollisionPairRules, enter_needs_two_solid_boxes_and_one_dynamic) {
  const TouchCase& c = GetParam();
  // Without gravity the starting overlap is the only cause of contact, whatever the kinds of the
  // two boxes.
  world_.set_gravity({0, 0, 0});
  // Already pressed into each other by 5 cm, so contact comes in the first step.
  const ColliderId lower = add({0, 0, 0}, c.lower);
  const ColliderId upper = add({0, 0.95f, 0}, c.upper, c.upper_is_trigger);
  const std::vector<Ev> events = steps(3);
  if (c.reported) {
    EXPECT_EQ(events, (std::vector<Ev>{{Kind::CollisionEnter, lower, upper}}));
  } else {
    // Only collision enters are counted here, because the trigger row may rightly report trigger
    // events.
    EXPECT_EQ(count_kind(events, Kind::CollisionEnter), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CollisionPairRules,
    ::testing::Values(TouchCase{"dynamic_on_static", BodyKind::Static, BodyKind::Dynamic, false, true},
                      TouchCase{"dynamic_on_kinematic", BodyKind::Kinematic, BodyKind::Dynamic, false, true},
                      TouchCase{"dynamic_on_dynamic", BodyKind::Dynamic, BodyKind::Dynamic, false, true},
                      TouchCase{"kinematic_on_static", BodyKind::Static, BodyKind::Kinematic, false, false},
                      TouchCase{"kinematic_on_kinematic", BodyKind::Kinematic, BodyKind::Kinematic, false, false},
                      TouchCase{"dynamic_trigger_on_static", BodyKind::Static, BodyKind::Dynamic, true, false}),
    [](const ::testing::TestParamInfo<TouchCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace engine
