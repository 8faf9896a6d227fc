// Bodies in the physics world: kinematic switching, disabling and removal, poses, line casts, moved(), bad input.
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "physics_test_support.h"

namespace engine {
namespace {

using platform::Quat;
using platform::Vec3;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A linear search, so callers need not assume an order in moved().
bool contains(std::span<const ColliderId> ids, ColliderId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

using Bodies = PhysicsFixture;

// Follows one body from falling to held to falling again. Switching to kinematic must clear its
// velocity, and switching back must restore its response to gravity.
TEST_F(Bodies, kinematic_body_holds_still_and_cannot_be_pushed_then_falls_when_dynamic_again) {
  const ColliderId held = add({0, 5, 0}, BodyKind::Dynamic);
  steps(10);
  // Makes sure there is real speed to clear: 0.2 s of normal gravity gives about 2 m/s downwards.
  ASSERT_LT(world_.linear_velocity(held).y, -1.0f);

  world_.set_kinematic(held, true);
  EXPECT_EQ(world_.linear_velocity(held), (Vec3{0, 0, 0}));
  const Vec3 where = position(held);
  // A heavy box thrown at it from the side bounces off.
  BoxDef thrown;
  thrown.position = {-1.5f, where.y, 0};
  thrown.kind = BodyKind::Dynamic;
  thrown.mass = 50;
  const ColliderId ball = world_.add_box(thrown);
  world_.set_linear_velocity(ball, {20, 0, 0});
  const std::vector<Ev> events = steps(50);
  // An exact comparison, since a kinematic body must not drift at all, even when hit by 50 units
  // of mass at 20 m/s.
  EXPECT_EQ(position(held), where);
  EXPECT_EQ(count_kind(events, Kind::CollisionEnter), 1);
  EXPECT_LT(world_.linear_velocity(ball).x, 1.0f);

  world_.set_kinematic(held, false);
  steps(25);
  // Half a second of free fall covers a little over 1.2 m, so the limit of 1 m leaves some room.
  EXPECT_LT(position(held).y, where.y - 1.0f);
}

// This body has never been dynamic before the switch, so mass and gravity have to take effect then
// and not only at creation.
TEST_F(Bodies, body_made_kinematic_at_creation_falls_once_switched_to_dynamic) {
  const ColliderId body = add({0, 5, 0}, BodyKind::Kinematic);
  steps(25);
  EXPECT_EQ(position(body).y, 5.0f);
  world_.set_kinematic(body, false);
  steps(25);
  EXPECT_LT(position(body).y, 4.0f);
}

// Asking for non-kinematic must not turn a static box into a dynamic one. Gravity is on, so a
// wrong switch would show as a fall.
TEST_F(Bodies, static_collider_ignores_kinematic_switch_and_velocity) {
  const ColliderId wall = add({0, 0, 0}, BodyKind::Static);
  world_.set_kinematic(wall, false);
  world_.set_linear_velocity(wall, {5, 0, 0});
  steps(10);
  EXPECT_EQ(position(wall), (Vec3{0, 0, 0}));
}

struct DisableCase {
  const char* name;
  bool disable_trigger_side;
};

class DisabledColliders : public PhysicsFixture, public ::testing::WithParamInterface<DisableCase> {};

// The boxes overlap by half a unit and nothing moves, so pairs change only through set_enabled.
// Each side of the pair is disabled in turn.
TEST_P(DisabledColliders, drop_pairs_without_exit_and_enter_again_when_enabled) {
  world_.set_gravity({0, 0, 0});
  const ColliderId zone = add({0, 0, 0}, BodyKind::Static, true);
  const ColliderId body = add({0.5f, 0, 0}, BodyKind::Dynamic);
  ASSERT_EQ(count_kind(step(), Kind::TriggerEnter), 1);
  const ColliderId off = GetParam().disable_trigger_side ? zone : body;

  world_.set_enabled(off, false);
  EXPECT_FALSE(world_.enabled(off));
  // Neither an exit nor a stay may come while one side is disabled.
  EXPECT_TRUE(steps(3).empty());
  world_.set_enabled(off, true);
  EXPECT_TRUE(world_.enabled(off));
  // The pair counts as new after enabling, and a new trigger pair gives its enter and its first
  // stay in the same step, with the trigger as a.
  EXPECT_EQ(step(), (std::vector<Ev>{{Kind::TriggerEnter, zone, body}, {Kind::TriggerStay, zone, body}}));
}

INSTANTIATE_TEST_SUITE_P(Sides, DisabledColliders,
                         ::testing::Values(DisableCase{"trigger", true}, DisableCase{"body", false}),
                         [](const ::testing::TestParamInfo<DisableCase>& param) {
                           return std::string(param.param.name);
                         });

TEST_F(Bodies, disabled_collider_blocks_no_ray_and_no_body) {
  add_ground();
  const ColliderId shelf = add({0, 2, 0}, BodyKind::Static, false, {2, 0.1f, 2});
  const ColliderId box = add({0, 3, 0}, BodyKind::Dynamic);
  world_.set_enabled(shelf, false);
  // The result can be dereferenced because the ray also passes through the falling box and the
  // ground, so there is a hit without the shelf.
  EXPECT_NE(world_.line_cast({0, 5, 0}, {0, -1, 0})->collider, shelf);
  const std::vector<Ev> events = steps(150);
  EXPECT_NEAR(position(box).y, 0.5f, 0.02f) << "fell through the disabled shelf";
  // The single enter is the landing on the ground; a second one would mean the shelf was touched
  // on the way.
  EXPECT_EQ(count_kind(events, Kind::CollisionEnter), 1);
}

TEST_F(Bodies, removed_collider_reports_no_exit_and_its_id_goes_stale) {
  world_.set_gravity({0, 0, 0});
  const ColliderId zone = add({0, 0, 0}, BodyKind::Static, true);
  const ColliderId body = add({0.5f, 0, 0}, BodyKind::Dynamic);
  ASSERT_EQ(count_kind(step(), Kind::TriggerEnter), 1);

  world_.remove(body);
  // Removal drops the pair silently, so code that waits for an exit gets none for a removed
  // collider.
  EXPECT_TRUE(step().empty());
  EXPECT_FALSE(world_.enabled(body));

  // The slot is reused, but the old id must not reach the new collider.
  const ColliderId next = add({0.5f, 0, 0}, BodyKind::Dynamic);
  EXPECT_NE(next, body);
  // A write and a removal through the stale id must both be ignored. The checks below would see
  // the new box moved or gone if only the slot were compared.
  world_.set_pose(body, {9, 9, 9}, {});
  world_.remove(body);
  EXPECT_TRUE(world_.enabled(next));
  EXPECT_EQ(position(next), (Vec3{0.5f, 0, 0}));
  EXPECT_EQ(step(), (std::vector<Ev>{{Kind::TriggerEnter, zone, next}, {Kind::TriggerStay, zone, next}}));
}

// The shelf's top is at 2.1, so the box starts at its rest height of 2.6 and can fall asleep. A
// sleeping body is not simulated, so unless removal wakes it the box would hang in the air.
TEST_F(Bodies, removing_a_support_wakes_the_body_resting_on_it) {
  add_ground();
  const ColliderId shelf = add({0, 2, 0}, BodyKind::Static, false, {2, 0.1f, 2});
  const ColliderId box = add({0, 2.6f, 0}, BodyKind::Dynamic);
  steps(300);
  ASSERT_TRUE(world_.moved().empty()) << "box should be asleep on the shelf";
  world_.remove(shelf);
  steps(150);
  EXPECT_NEAR(position(box).y, 0.5f, 0.02f);
}

// The gravity change has to wake the body as well. Pointing it upwards makes the effect plain: in
// half a second the box rises from 0.5 to about 1.7.
TEST_F(Bodies, sleeping_bodies_follow_a_gravity_change) {
  add_ground();
  const ColliderId box = add({0, 0.5f, 0}, BodyKind::Dynamic);
  steps(300);
  ASSERT_TRUE(world_.moved().empty());
  world_.set_gravity({0, 9.81f, 0});
  steps(25);
  EXPECT_GT(position(box).y, 1.0f);
}

TEST_F(Bodies, body_without_gravity_floats_until_gravity_is_switched_on) {
  BoxDef def;
  def.kind = BodyKind::Dynamic;
  def.position = {0, 5, 0};
  def.use_gravity = false;
  const ColliderId body = world_.add_box(def);
  // Changing the world's gravity after the body was added must not overrule its own use_gravity
  // setting.
  world_.set_gravity({0, -20, 0});
  steps(25);
  EXPECT_EQ(position(body).y, 5.0f);
  // Off and on again through kinematic keeps the choice.
  world_.set_kinematic(body, true);
  world_.set_kinematic(body, false);
  steps(25);
  EXPECT_EQ(position(body).y, 5.0f);
  world_.set_use_gravity(body, true);
  steps(25);
  // At 20 units of gravity, half a second of fall is at least 2.5, which takes the body from 5 to
  // about 2.5.
  EXPECT_LT(position(body).y, 3.0f);
}

// The owner's pose and the box centre differ here: the centre offset of 1 is scaled to 2 and
// turned from +x to +y. pose() and set_pose() both work in the owner's terms, while line_cast sees
// the box itself.
TEST_F(Bodies, pose_is_the_owners_while_the_box_sits_at_its_scaled_offset) {
  BoxDef def;
  def.center = {1, 0, 0};
  def.scale = {2, 2, 2};
  def.position = {0, 0, 0};
  def.rotation = Quat::euler(0, 0, 90);  // local +x points up
  int user = 7;
  def.user = &user;
  const ColliderId id = world_.add_box(def);

  Vec3 p;
  Quat q;
  world_.pose(id, p, q);
  EXPECT_NEAR(p.x, 0, 1e-5f);
  EXPECT_NEAR(p.y, 0, 1e-5f);
  // Only the size of z is compared, because q and -q are the same rotation.
  EXPECT_NEAR(std::fabs(q.z), std::fabs(def.rotation.z), 1e-5f);
  // The box is 2 wide around (0, 2, 0): its top is at y = 3.
  std::optional<RayHit> hit = world_.line_cast({0, 10, 0}, {0, -10, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, id);
  EXPECT_EQ(hit->user, &user);
  EXPECT_NEAR(hit->point.y, 3.0f, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
  // The cast runs 20 units down from y = 10 and hits at y = 3, so the fraction is 7 / 20 = 0.35.
  EXPECT_NEAR(hit->fraction, 0.35f, 1e-4f);

  world_.set_pose(id, {5, 0, 0}, def.rotation);
  world_.pose(id, p, q);
  EXPECT_NEAR(p.x, 5, 1e-5f);
  EXPECT_NEAR(p.y, 0, 1e-5f);
  // The offset has to be applied again on set_pose, which leaves the top at 3 above the new x.
  hit = world_.line_cast({5, 10, 0}, {5, -10, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 3.0f, 1e-3f);
}

// The cast starts inside a trigger, which it must pass through. Of the two solid boxes on its way
// the nearer has its face at z = 4.5, so the fraction is 4.5 / 10 = 0.45.
TEST_F(Bodies, line_cast_returns_the_nearest_solid_collider) {
  add({0, 0, 0}, BodyKind::Static, true, {1, 1, 1});  // a zone around the ray start
  const ColliderId near_box = add({0, 0, 5}, BodyKind::Static);
  add({0, 0, 8}, BodyKind::Dynamic);
  world_.set_gravity({0, 0, 0});

  std::optional<RayHit> hit = world_.line_cast({0, 0, 0}, {0, 0, 10});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, near_box);
  EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
  EXPECT_NEAR(hit->fraction, 0.45f, 1e-4f);

  EXPECT_FALSE(world_.line_cast({0, 0, 0}, {0, 0, 4}));  // stops short
  EXPECT_FALSE(world_.line_cast({0, 3, 0}, {0, 3, 10}));  // passes above
  EXPECT_FALSE(world_.line_cast({0, 0, 2}, {0, 0, 2}));  // no length
  EXPECT_FALSE(world_.line_cast({kNan, 0, 0}, {0, 0, 10}));
}

TEST_F(Bodies, moved_lists_awake_dynamic_bodies_only) {
  add_ground();
  const ColliderId lift = add({3, 1, 0}, BodyKind::Kinematic);
  const ColliderId box = add({0, 2, 0}, BodyKind::Dynamic);
  world_.step(kStep);
  // The list is exactly the box: the static ground and the kinematic lift are left out.
  EXPECT_EQ(std::vector<ColliderId>(world_.moved().begin(), world_.moved().end()), std::vector<ColliderId>{box});
  world_.set_pose(lift, {3, 2, 0}, {});
  world_.step(kStep);
  EXPECT_FALSE(contains(world_.moved(), lift));

  steps(300);
  EXPECT_TRUE(world_.moved().empty());
  // Setting a velocity must wake the sleeping box, or it would neither move nor be listed.
  world_.set_linear_velocity(box, {0, 3, 0});
  world_.step(kStep);
  EXPECT_TRUE(contains(world_.moved(), box));
}

struct BadBox {
  const char* name;
  BoxDef def;
};

BoxDef dynamic_box() {
  BoxDef def;
  def.kind = BodyKind::Dynamic;
  return def;
}

// Takes the definition by value and returns the changed copy, so each table row can spoil one
// field of an otherwise good box in a single expression. The lambdas capture nothing, which lets
// them convert to the plain function pointer.
BoxDef with(BoxDef def, void (*change)(BoxDef&)) {
  change(def);
  return def;
}

class BadBoxes : public PhysicsFixture, public ::testing::WithParamInterface<BadBox> {};

TEST_P(BadBoxes, are_rejected_with_one_log_line) {
  CapturedLog log;
  EXPECT_EQ(world_.add_box(GetParam().def), kNoCollider);
  // An assertion that stops the test, because the next line reads the first entry.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("physics"), std::string::npos);
  world_.step(kStep);  // the world carries on
}

// All rows are dynamic boxes, for which mass matters. A rotation of all zeros has no length and
// cannot be normalised.
INSTANTIATE_TEST_SUITE_P(
    Defs, BadBoxes,
    ::testing::Values(BadBox{"nan_position", with(dynamic_box(), [](BoxDef& d) { d.position.x = kNan; })},
                      BadBox{"infinite_size", with(dynamic_box(), [](BoxDef& d) { d.half_extents.y = kInf; })},
                      BadBox{"nan_scale", with(dynamic_box(), [](BoxDef& d) { d.scale.z = kNan; })},
                      BadBox{"zero_rotation", with(dynamic_box(), [](BoxDef& d) { d.rotation = {0, 0, 0, 0}; })},
                      BadBox{"zero_mass", with(dynamic_box(), [](BoxDef& d) { d.mass = 0; })},
                      BadBox{"negative_mass", with(dynamic_box(), [](BoxDef& d) { d.mass = -2; })}),
    [](const ::testing::TestParamInfo<BadBox>& param) { return std::string(param.param.name); });

TEST_F(Bodies, odd_but_usable_boxes_are_kept) {
  // Mirrored and flattened owners still give a box that stops a falling body.
  add_ground();
  BoxDef plate;
  plate.position = {0, 1, 0};
  // Negative x mirrors the plate and zero y flattens it, so the falling box should rest at about 1
  // + 0.5 = 1.5.
  plate.scale = {-4, 0, 4};
  plate.rotation = {0, 0, 0, 2};  // not normalised
  const ColliderId id = world_.add_box(plate);
  ASSERT_NE(id, kNoCollider);
  const ColliderId box = add({0, 2, 0}, BodyKind::Dynamic);
  steps(100);
  EXPECT_NEAR(position(box).y, 1.5f, 0.05f);
}

TEST_F(Bodies, bad_poses_and_unknown_ids_change_nothing) {
  const ColliderId box = add({1, 2, 3}, BodyKind::Dynamic);
  {
    CapturedLog log;
    world_.set_pose(box, {kNan, 0, 0}, {});
    world_.set_pose(box, {0, 0, 0}, {0, 0, 0, 0});
    world_.set_linear_velocity(box, {0, kInf, 0});
    world_.set_gravity({0, kNan, 0});
    // One line for each of the four rejected calls.
    EXPECT_EQ(log.lines.size(), 4u);
  }
  EXPECT_EQ(position(box), (Vec3{1, 2, 3}));

  // Three kinds of unknown id: the reserved none, one that was not handed out, and the live id
  // with its upper 12 bits flipped and its low 20 bits kept.
  for (ColliderId unknown : {kNoCollider, box + 1, box ^ 0xFFF00000u}) {
    world_.set_pose(unknown, {0, 0, 0}, {});
    world_.set_enabled(unknown, false);
    world_.set_kinematic(unknown, true);
    world_.set_linear_velocity(unknown, {1, 1, 1});
    world_.remove(unknown);
    EXPECT_FALSE(world_.enabled(unknown));
    EXPECT_EQ(world_.linear_velocity(unknown), (Vec3{0, 0, 0}));
  }
  EXPECT_TRUE(world_.enabled(box));
  world_.step(kStep);
  // The fall shows that the box is still dynamic and that the rejected gravity did not replace the
  // working one.
  EXPECT_LT(position(box).y, 2.0f);
}

}  // namespace
}  // namespace engine
