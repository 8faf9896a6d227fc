// The raycast vehicle at rest and under way: it settles without shivering, parks on a slope without
// creeping, stops dead after braking, and drives and steers the way its controls say.
#include "engine/physics/raycast_vehicle.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"

namespace {

using engine::BodyKind;
using engine::BoxDef;
using engine::PhysicsWorld;
using engine::RaycastVehicle;
using engine::VehicleControls;
using engine::VehicleTuning;
using platform::Quat;
using platform::Vec3;

// At this step 50 steps make one second, so the loops of 500 and 250 steps below cover 10 s and 5
// s.
constexpr float kStep = 0.02f;

// The world is declared before the vehicle because the vehicle is built from the world's Bullet
// object and must be destroyed before it. The tuning lives here and is handed over afresh on each
// step, so a test may change it between two runs.
struct Rig {
  PhysicsWorld world;
  engine::ColliderId chassis = 0;
  RaycastVehicle vehicle{world.bullet_world()};
  VehicleTuning tuning;

  // A ground slab tilted by `slope` degrees about x (the nose of the car points uphill along +z).
  explicit Rig(float slope = 0) {
    BoxDef ground;
    ground.half_extents = {200, 0.5f, 200};
    ground.position = {0, -0.5f, 0};
    ground.rotation = Quat::euler(-slope, 0, 0);
    world.add_box(ground);
    BoxDef car;
    car.half_extents = {1.1f, 1.2f, 2.75f};
    car.kind = BodyKind::Dynamic;
    car.mass = 1500;
    car.rotation = Quat::euler(-slope, 0, 0);
    // The offset is turned with the car, so it points along the slab's normal and the underside
    // stays parallel to the slab. On the flat the box bottom starts at 2.0 - 1.2 = 0.8 above the
    // ground and the car drops onto its wheels.
    car.position = car.rotation.rotate({0, 2.0f, 0});
    chassis = world.add_box(car);
    vehicle.attach(*world.rigid_body(chassis), world.half_extents(chassis), tuning);
  }
  void run(float seconds, const VehicleControls& c) {
    // The cast drops a part step: 4.0 s gives 200 steps, while a time shorter than kStep runs
    // none.
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) step(c);
  }
  void step(const VehicleControls& c) {
    // The vehicle takes the controls first, then the world advances by the same time. Tests go
    // through this method so that the two cannot drift apart.
    vehicle.step(tuning, c, kStep);
    world.step(kStep);
  }
  Vec3 position() const {
    Vec3 p;
    Quat r;
    world.pose(chassis, p, r);
    return p;
  }
  // This is the length of the whole velocity, so it has no sign and includes bouncing. Use the
  // vehicle's forward_speed() where the direction matters.
  float speed() const { return world.linear_velocity(chassis).length(); }
};

struct RestCase {
  const char* name;
  float slope;
  VehicleControls controls;
};

class ParkedVehicle : public testing::TestWithParam<RestCase> {};

// The car gets 4 s to settle before the reference pose is taken. All four wheels must then be
// down, as a car lying on its box or hanging on an edge could also keep still.
TEST_P(ParkedVehicle, stays_put_without_creeping_or_shivering) {
  Rig rig(GetParam().slope);
  rig.run(4.0f, GetParam().controls);
  ASSERT_EQ(rig.vehicle.wheels_on_ground(), 4);
  const Vec3 start = rig.position();
  float fastest = 0;
  float lowest = start.y, highest = start.y;
  for (int i = 0; i < 500; ++i) {
    rig.step(GetParam().controls);
    // Peaks are gathered at each step, since a car that rocks back and forth could end where it
    // began and pass a check of the last pose.
    fastest = std::max(fastest, rig.speed());
    lowest = std::min(lowest, rig.position().y);
    highest = std::max(highest, rig.position().y);
  }
  // The speed limit alone would not do: 0.03 held for 10 s adds up to 0.3, thirty times the
  // distance allowed here.
  EXPECT_LT(platform::distance(rig.position(), start), 0.01f) << "crept over 10 s";
  EXPECT_LT(fastest, 0.03f) << "moves while parked";  // the rays on a tilted box leave a trace of noise
  EXPECT_LT(highest - lowest, 0.005f) << "shivers on its springs";
}

// The controls are listed as throttle, brake, steer and handbrake. The idle case on the slope has
// no handbrake, so the car must hold 12 degrees by itself. Names become part of the test names, so
// keep them unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ParkedVehicle,
                         testing::Values(RestCase{"flat_idle", 0, {}}, RestCase{"flat_handbrake", 0, {0, 0, 0, true}},
                                         RestCase{"slope_handbrake", 12, {0, 0, 0, true}},
                                         RestCase{"slope_idle", 12, {}},
                                         RestCase{"slope_handbrake_steered", 12, {0, 0, 0.7f, true}}),
                         [](const testing::TestParamInfo<RestCase>& p) { return std::string(p.param.name); });

TEST(RaycastVehicle, throttle_drives_forward_up_to_its_top_speed) {
  Rig rig;
  rig.run(1.0f, {});
  // The new limit applies although the vehicle is already attached, because step() passes the
  // tuning each time.
  rig.tuning.max_speed = 12;
  rig.run(12.0f, {1, 0, 0, false});
  // At the permitted 13 the car covers at most 156 in these 12 s, so it cannot run off the slab,
  // which reaches 200 from the centre.
  EXPECT_GT(rig.position().z, 60.0f);
  EXPECT_NEAR(std::abs(rig.position().x), 0.0f, 0.5f) << "pulls to a side";
  EXPECT_LT(rig.vehicle.forward_speed(), 13.0f);
  EXPECT_GT(rig.vehicle.forward_speed(), 10.0f);
}

TEST(RaycastVehicle, braking_stops_it_and_it_then_holds_without_jitter) {
  Rig rig;
  rig.run(1.0f, {});
  rig.run(4.0f, {1, 0, 0, false});
  ASSERT_GT(rig.vehicle.forward_speed(), 8.0f);
  int steps = 0;
  // The brake also serves as reverse once the car stands, as the next test shows, so the loop lets
  // go of it at 0.3. The cap of 500 steps ends the loop if the car fails to slow down.
  while (rig.vehicle.forward_speed() > 0.3f && steps < 500) {
    rig.step({0, 1, 0, true});
    ++steps;
  }
  // A stop must take fewer than 200 steps, since 200 * 0.02 is already 4.0.
  EXPECT_LT(steps * kStep, 4.0f) << "brakes too weakly";
  rig.run(2.0f, {0, 0, 0, true});  // the nose-dive settles
  const Vec3 stopped = rig.position();
  float fastest = 0;
  for (int i = 0; i < 250; ++i) {
    rig.step({0, 0, 0, true});
    fastest = std::max(fastest, rig.speed());
  }
  EXPECT_LT(fastest, 0.02f);
  EXPECT_LT(platform::distance(rig.position(), stopped), 0.01f);
}

TEST(RaycastVehicle, positive_steer_turns_towards_plus_x_and_brake_at_rest_reverses) {
  Rig rig;
  rig.run(1.0f, {});
  rig.run(3.0f, {0.6f, 0, 1, false});
  EXPECT_GT(rig.position().x, 1.0f);
  // A second rig starts from rest, so the reversing check is not affected by the turn just driven.
  Rig back;
  back.run(1.0f, {});
  back.run(3.0f, {0, 1, 0, false});
  EXPECT_LT(back.position().z, -3.0f);
  EXPECT_LT(back.vehicle.forward_speed(), -1.0f);
}

TEST(RaycastVehicle, a_kinematic_chassis_is_left_alone) {
  Rig rig;
  rig.run(1.0f, {});
  rig.world.set_kinematic(rig.chassis, true);
  const Vec3 before = rig.position();
  rig.run(1.0f, {1, 0, 0, false});
  // The comparison is exact on purpose: at full throttle a kinematic chassis may not shift even by
  // a rounding error.
  EXPECT_EQ(rig.position(), before);
  rig.world.set_kinematic(rig.chassis, false);
  // The same vehicle must drive again without a new attach() once the chassis is dynamic.
  rig.run(2.0f, {1, 0, 0, false});
  EXPECT_GT(rig.position().z, before.z + 2.0f);
}

}  // namespace
