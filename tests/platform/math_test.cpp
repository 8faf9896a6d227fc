// The interpolations the camera rigs rely on.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math.h"

namespace {

using platform::Quat;
using platform::Vec3;

void expect_near(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(VectorSlerp, turns_direction_and_interpolates_length) {
  struct Case {
    Vec3 a, b;
    float t;
    Vec3 want;
  };
  const float s = std::sqrt(0.5f);
  const Case cases[] = {
      {{10, 0, 0}, {0, 0, 20}, 0.5f, Vec3{s, 0, s} * 15},  // halfway round, halfway in length
      {{10, 0, 0}, {0, 0, 20}, 0.0f, {10, 0, 0}},
      {{10, 0, 0}, {0, 0, 20}, 1.0f, {0, 0, 20}},
      {{10, 0, 0}, {0, 0, 20}, 2.0f, {0, 0, 20}},    // clamped above
      {{10, 0, 0}, {0, 0, 20}, -1.0f, {10, 0, 0}},   // clamped below
      {{0, 0, 0}, {0, 4, 0}, 0.25f, {0, 1, 0}},      // from the origin: a straight line
      {{2, 0, 0}, {6, 0, 0}, 0.5f, {4, 0, 0}},       // same direction: only the length changes
  };
  for (const Case& c : cases) expect_near(platform::slerp(c.a, c.b, c.t), c.want);
  // Opposite directions still keep the length on the way.
  EXPECT_NEAR(platform::slerp(Vec3{5, 0, 0}, Vec3{-5, 0, 0}, 0.5f).length(), 5.0f, 1e-4f);
}

TEST(QuatSlerp, halfway_between_two_yaws_and_exact_at_the_end) {
  const Quat a = Quat::euler(0, 0, 0), b = Quat::euler(0, 90, 0);
  expect_near(platform::slerp(a, b, 0.5f).rotate({0, 0, 1}), Quat::euler(0, 45, 0).rotate({0, 0, 1}));
  EXPECT_EQ(platform::slerp(a, b, 1.0f), b);
  EXPECT_EQ(platform::slerp(a, b, 3.0f), b);
  // The shorter arc, even when b is given with the opposite sign.
  const Quat neg{-b.x, -b.y, -b.z, -b.w};
  expect_near(platform::slerp(a, neg, 0.5f).rotate({0, 0, 1}), Quat::euler(0, 45, 0).rotate({0, 0, 1}));
}

TEST(RotateAround, orbits_the_point_and_turns_the_rotation) {
  Vec3 p{0, 1, -10};
  Quat r;
  platform::rotate_around(p, r, {0, 1, 0}, {0, 1, 0}, 90);
  expect_near(p, {-10, 1, 0});
  expect_near(r.rotate({0, 0, 1}), {1, 0, 0});
  // The same angle about the down axis undoes it.
  platform::rotate_around(p, r, {0, 1, 0}, {0, -1, 0}, 90);
  expect_near(p, {0, 1, -10});
  expect_near(r.rotate({0, 0, 1}), {0, 0, 1});
}

TEST(LerpClamped, clamps_its_factor) {
  EXPECT_FLOAT_EQ(platform::lerp_clamped(60.0f, 50.0f, 0.5f), 55.0f);
  EXPECT_FLOAT_EQ(platform::lerp_clamped(60.0f, 50.0f, 4.0f), 50.0f);
  EXPECT_FLOAT_EQ(platform::lerp_clamped(60.0f, 50.0f, -1.0f), 60.0f);
}

}  // namespace
