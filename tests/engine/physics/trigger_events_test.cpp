// Trigger events: which pairs report, the enter / stay / exit rhythm, resting bodies, and event order.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_test_support.h"

namespace engine {
namespace {

struct Side {
  BodyKind kind;
  bool trigger;
};

// The first side must be the trigger in each case marked as reported, since the test expects the
// event to name that side as a.
struct PairCase {
  const char* name;
  Side first;
  Side second;
  bool reported;
};

// PhysicsFixture already brings the test base class, so the parameter comes from the interface
// alone; TestWithParam would add that base a second time.
class TriggerPairRules : public PhysicsFixture, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairRules, reports_only_pairs_with_a_trigger_and_a_moving_side) {
  const PairCase& c = GetParam();
  // Without gravity the bodies stay where they were put for the single step tested.
  world_.set_gravity({0, 0, 0});
  // The two integers serve through their addresses, which let the test check that the user
  // pointers arrive on the right sides.
  int user_first = 1;
  int user_second = 2;
  const ColliderId first = add({0, 0, 0}, c.first.kind, c.first.trigger, {0.5f, 0.5f, 0.5f}, &user_first);
  // Centres 0.3 apart with half extents of 0.5 overlap by 0.7 from the start, so no movement is
  // needed to begin a contact.
  const ColliderId second = add({0.3f, 0, 0}, c.second.kind, c.second.trigger, {0.5f, 0.5f, 0.5f}, &user_second);

  world_.step(kStep);
  std::vector<ContactEvent> triggers;
  for (const ContactEvent& e : world_.events()) {
    // Solid pairs such as the two dynamic bodies may report collisions, which this rule does not
    // cover, so they are filtered out.
    if (is_trigger_event(e.kind)) triggers.push_back(e);
  }
  if (!c.reported) {
    EXPECT_TRUE(triggers.empty());
    return;
  }
  // The first overlapping step gives both the enter and a stay. The size is asserted because the
  // lines below index the list.
  ASSERT_EQ(triggers.size(), 2u);
  EXPECT_EQ(triggers[0].kind, ContactEvent::Kind::TriggerEnter);
  EXPECT_EQ(triggers[1].kind, ContactEvent::Kind::TriggerStay);
  // The first side is always a trigger here, and the lower id when both are.
  EXPECT_EQ(triggers[0].a, first);
  EXPECT_EQ(triggers[0].b, second);
  EXPECT_EQ(triggers[0].user_a, &user_first);
  EXPECT_EQ(triggers[0].user_b, &user_second);
}

// A pair needs a trigger on one side and a side that is not static. The static pairs lack the
// second and the two dynamic bodies lack the first.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TriggerPairRules,
    ::testing::Values(
        PairCase{"static_trigger_dynamic_body", {BodyKind::Static, true}, {BodyKind::Dynamic, false}, true},
        PairCase{"static_trigger_kinematic_body", {BodyKind::Static, true}, {BodyKind::Kinematic, false}, true},
        PairCase{"static_trigger_static_body", {BodyKind::Static, true}, {BodyKind::Static, false}, false},
        PairCase{"static_trigger_static_trigger", {BodyKind::Static, true}, {BodyKind::Static, true}, false},
        PairCase{"static_trigger_kinematic_trigger", {BodyKind::Static, true}, {BodyKind::Kinematic, true}, true},
        PairCase{"kinematic_trigger_kinematic_trigger", {BodyKind::Kinematic, true}, {BodyKind::Kinematic, true},
                 true},
        // A moving trigger sweeping over level geometry reports it, as a moving body in a zone does.
        PairCase{"kinematic_trigger_static_body", {BodyKind::Kinematic, true}, {BodyKind::Static, false}, true},
        PairCase{"dynamic_trigger_static_body", {BodyKind::Dynamic, true}, {BodyKind::Static, false}, true},
        PairCase{"two_dynamic_bodies", {BodyKind::Dynamic, false}, {BodyKind::Dynamic, false}, false}),
    [](const ::testing::TestParamInfo<PairCase>& param) { return std::string(param.param.name); });

using TriggerEvents = PhysicsFixture;

TEST_F(TriggerEvents, enter_and_stay_in_first_step_then_stay_then_exit) {
  const ColliderId zone = add({0, 0, 0}, BodyKind::Static, true);
  const ColliderId mover = add({5, 0, 0}, BodyKind::Kinematic);
  const std::vector<Ev> none;

  EXPECT_EQ(step(), none);
  // At 0.8 the boxes must overlap and at 1.2 they must not, so the distance at which they part
  // lies between the two.
  world_.set_pose(mover, {0.8f, 0, 0}, {});
  EXPECT_EQ(step(), (std::vector<Ev>{{Kind::TriggerEnter, zone, mover}, {Kind::TriggerStay, zone, mover}}));
  EXPECT_EQ(step(), (std::vector<Ev>{{Kind::TriggerStay, zone, mover}}));
  world_.set_pose(mover, {-0.5f, 0, 0}, {});
  // A jump from one side of the zone to the other between two steps is still the same visit, so no
  // second enter may appear.
  EXPECT_EQ(step(), (std::vector<Ev>{{Kind::TriggerStay, zone, mover}}));
  world_.set_pose(mover, {1.2f, 0, 0}, {});
  // The step that ends apart reports the exit alone, without a last stay.
  EXPECT_EQ(step(), (std::vector<Ev>{{Kind::TriggerExit, zone, mover}}));
  EXPECT_EQ(step(), none);
}

// A thin zone on the body's path: a stay must come in exactly the steps whose final
// poses overlap, the enter not one step later.
struct PathCase {
  const char* name;
  platform::Vec3 zone_position;
  platform::Vec3 zone_half;
  bool push;  // a heavy box knocks the body, at rest until then, into the zone
};

class TriggerTiming : public PhysicsFixture, public ::testing::WithParamInterface<PathCase> {};

TEST_P(TriggerTiming, stays_exactly_in_the_steps_that_end_overlapping) {
  const PathCase& c = GetParam();
  const ColliderId zone = add(c.zone_position, BodyKind::Static, true, c.zone_half);
  ColliderId body = kNoCollider;
  if (c.push) {
    world_.set_gravity({0, 0, 0});
    body = add({0, 0, 0}, BodyKind::Dynamic);
    BoxDef hammer;
    hammer.kind = BodyKind::Dynamic;
    hammer.mass = 100;
    hammer.position = {-1.05f, 0, 0};
    // At speed 20 the hammer covers 0.4 in a step, so it strikes the resting body early and the
    // body is set in motion within a step. The zone has to notice a body that was not moving when
    // that step began.
    world_.set_linear_velocity(world_.add_box(hammer), {20, 0, 0});
  } else {
    body = add({0, 4, 0}, BodyKind::Dynamic);
  }
  int overlapping_steps = 0;
  for (int i = 0; i < 100; ++i) {
    world_.step(kStep);
    const platform::Vec3 gap = position(body) - c.zone_position;
    // The expected answer is worked out from the pose after the step, axis by axis, with 0.5 as
    // the body's half size. It ignores rotation, so the paths must keep the body level.
    const bool overlaps = std::fabs(gap.x) <= 0.5f + c.zone_half.x && std::fabs(gap.y) <= 0.5f + c.zone_half.y &&
                          std::fabs(gap.z) <= 0.5f + c.zone_half.z;
    overlapping_steps += overlaps;
    bool stay = false;
    for (const ContactEvent& e : world_.events()) stay |= e.kind == Kind::TriggerStay && e.a == zone && e.b == body;
    // The comparison works both ways: a stay that comes a step early or late fails at that step,
    // as does one that is missing.
    ASSERT_EQ(stay, overlaps) << "step " << i << " body at x " << position(body).x << " y " << position(body).y;
  }
  // Without this a body that missed the zone would pass, since no overlap and no stay agree in
  // every step.
  EXPECT_GT(overlapping_steps, 0) << "the body never reached the zone";
}

// The falling body overlaps while its centre is between y 1.45 and 2.55. The pushed one starts at
// x 0 and overlaps from 0.2 to 1.3, so a short shove takes it in.
INSTANTIATE_TEST_SUITE_P(Paths, TriggerTiming,
                         ::testing::Values(PathCase{"falling", {0, 2, 0}, {2, 0.05f, 2}, false},
                                           PathCase{"pushed", {0.75f, 0, 0}, {0.05f, 2, 2}, true}),
                         [](const ::testing::TestParamInfo<PathCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(TriggerEvents, stay_continues_while_body_sleeps_inside) {
  add_ground();
  const ColliderId zone = add({0, 1, 0}, BodyKind::Static, true, {2, 1, 2});
  const ColliderId body = add({0, 0.6f, 0}, BodyKind::Dynamic);

  EXPECT_EQ(step(), (std::vector<Ev>{{Kind::TriggerEnter, zone, body}, {Kind::TriggerStay, zone, body}}));
  bool slept = false;
  for (int i = 0; i < 500; ++i) {
    const std::vector<Ev> events = step();
    // An empty moved list stands for sleep here, as the body is the one thing in the scene free to
    // move.
    slept |= world_.moved().empty();
    std::vector<Ev> triggers;
    for (const Ev& e : events) {
      // Contacts with the ground are left out, since landing and resting are not what is being
      // checked.
      if (is_trigger_event(e.kind)) triggers.push_back(e);
    }
    // Exactly one stay is due in each step, whether the body is awake or asleep, and no second
    // enter or exit.
    ASSERT_EQ(triggers, (std::vector<Ev>{{Kind::TriggerStay, zone, body}})) << "step " << i;
  }
  EXPECT_TRUE(slept) << "the body never fell asleep, so the test proves nothing";
}

TEST_F(TriggerEvents, zone_moved_off_a_sleeping_body_reports_exit_and_enter_on_return) {
  add_ground();
  const ColliderId zone = add({0, 1, 0}, BodyKind::Static, true, {2, 1, 2});
  const ColliderId body = add({0, 0.5f, 0}, BodyKind::Dynamic);
  steps(300);
  ASSERT_TRUE(world_.moved().empty()) << "body should be asleep";
  const float resting_y = position(body).y;

  // The zone now spans x 8 to 12, far from the body at 0. The exit has to come from the zone's
  // move alone, because the sleeping body does nothing.
  world_.set_pose(zone, {10, 1, 0}, {});
  EXPECT_EQ(count_kind(step(), Kind::TriggerExit), 1);
  EXPECT_EQ(count_kind(step(), Kind::TriggerStay), 0);
  world_.set_pose(zone, {0, 1, 0}, {});
  const std::vector<Ev> back = step();
  EXPECT_EQ(count_kind(back, Kind::TriggerEnter), 1);
  EXPECT_EQ(count_kind(back, Kind::TriggerStay), 1);
  // The heights are compared exactly, so even a small settling movement after a wake-up would
  // show.
  EXPECT_EQ(position(body).y, resting_y) << "moving a trigger must not disturb the body";
}

TEST_F(TriggerEvents, triggers_come_first_in_the_same_order_every_step) {
  const ColliderId ground = add_ground();
  const ColliderId body = add({0, 0.45f, 0}, BodyKind::Dynamic);
  // Zones created in scrambled positions; order must not depend on where they are.
  add({0.4f, 0.5f, 0}, BodyKind::Static, true);
  add({-0.4f, 0.5f, 0}, BodyKind::Static, true);
  add({0, 0.5f, 0.4f}, BodyKind::Static, true);

  const std::vector<Ev> first = step();
  // The size is asserted first because the loops below read indices 0 to 5.
  ASSERT_EQ(first.size(), 7u);  // three enter + stay pairs, then the landing
  EXPECT_EQ(first.back(), (Ev{Kind::CollisionEnter, ground, body}));
  for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(is_trigger_event(first[i].kind)) << first[i];

  std::vector<Ev> stays;
  // Each zone gives an enter followed by its stay, so the stays sit at indices 1, 3 and 5.
  for (std::size_t i = 1; i < 6; i += 2) stays.push_back({Kind::TriggerStay, first[i].a, first[i].b});
  // Whole lists are compared, so the order must hold and the resting contact with the ground may
  // add no further event.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(step(), stays);
}

}  // namespace
}  // namespace engine
