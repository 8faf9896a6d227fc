// Checks the exact box overlap test used for triggers against hand-made cases and Bullet's GJK distance.
#include "engine/physics/box_overlap.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <random>

namespace engine {
namespace {

constexpr float kDeg = 3.14159265f / 180.0f;

// Angles are in degrees: yaw turns about y, pitch about x and roll about z. Bullet's setEulerZYX
// takes the z angle first, then y, then x, which is why roll leads the call. With (0, 0, 45) the
// box turns 45 degrees about z.
btTransform pose(btVector3 position, float yaw_deg = 0, float pitch_deg = 0, float roll_deg = 0) {
  btQuaternion q;
  q.setEulerZYX(roll_deg * kDeg, yaw_deg * kDeg, pitch_deg * kDeg);
  return btTransform(q, position);
}

struct OverlapCase {
  const char* name;
  btTransform a;
  btVector3 half_a;
  btTransform b;
  btVector3 half_b;
  bool overlap;
};

class BoxOverlapCases : public ::testing::TestWithParam<OverlapCase> {};

// Each case runs both ways round, because the answer for a pair must not depend on which box is
// passed first.
TEST_P(BoxOverlapCases, matches_geometry) {
  const OverlapCase& c = GetParam();
  EXPECT_EQ(boxes_overlap(c.a, c.half_a, c.b, c.half_b), c.overlap);
  EXPECT_EQ(boxes_overlap(c.b, c.half_b, c.a, c.half_a), c.overlap) << "not symmetric";
}

const btVector3 kUnit(0.5f, 0.5f, 0.5f);

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxOverlapCases,
    ::testing::Values(
        OverlapCase{"nested", pose({0, 0, 0}), {5, 5, 5}, pose({1, 1, 1}), kUnit, true},
        OverlapCase{"apart_along_x", pose({0, 0, 0}), kUnit, pose({1.01f, 0, 0}), kUnit, false},
        OverlapCase{"faces_touch", pose({0, 0, 0}), kUnit, pose({1.0f, 0, 0}), kUnit, true},
        OverlapCase{"long_thin_box_reaches", pose({0, 0, 0}), {3, 0.1f, 0.1f}, pose({3.2f, 0, 0}), kUnit, true},
        // Bounding boxes overlap, but the rotated corner stops short of the other box.
        OverlapCase{"rotated_corner_short", pose({0, 0, 0}), kUnit, pose({1.2f, 1.2f, 0}, 0, 0, 45), kUnit,
                    false},
        OverlapCase{"rotated_corner_reaches", pose({0, 0, 0}), kUnit, pose({1.1f, 0, 0}, 0, 0, 45), kUnit,
                    true},
        // Only the axis across two crossed edges separates these (apart above 2 * 0.7071).
        OverlapCase{"crossed_edges_apart", pose({0, 0, 0}, 0, 0, 45), kUnit, pose({0, 1.43f, 0}, 0, 45, 0),
                    kUnit, false},
        OverlapCase{"crossed_edges_meet", pose({0, 0, 0}, 0, 0, 45), kUnit, pose({0, 1.40f, 0}, 0, 45, 0),
                    kUnit, true}),
    [](const ::testing::TestParamInfo<OverlapCase>& param) { return std::string(param.param.name); });

// Signed distance between two boxes from Bullet's GJK/EPA (negative when they overlap).
float gjk_distance(const btTransform& a, const btVector3& half_a, const btTransform& b, const btVector3& half_b) {
  btBoxShape box_a(half_a);
  btBoxShape box_b(half_b);
  // The margins must be zero before the detector is built, since it reads them in its constructor.
  // With a margin, GJK would measure boxes with rounded corners instead of sharp ones.
  box_a.setMargin(0);
  box_b.setMargin(0);
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector detector(&box_a, &box_b, &simplex, &epa);
  // The default input has a practically unlimited search distance, so boxes far apart also give a
  // result.
  btGjkPairDetector::ClosestPointInput input;
  input.m_transformA = a;
  input.m_transformB = b;
  btPointCollector output;
  detector.getClosestPoints(input, output, nullptr);
  // No result is taken as overlap. The value -1 also lies well outside the 0.01 band that the
  // random test skips, so such a case is still compared.
  return output.m_hasResult ? output.m_distance : -1.0f;
}

// The fixed seed makes the case number in a failure message repeat on the same build.
TEST(BoxOverlap, agrees_with_gjk_on_random_boxes) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> position(-2.0f, 2.0f);
  std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
  std::uniform_real_distribution<float> extent(0.05f, 1.5f);
  int checked = 0;
  int overlapping = 0;
  for (int i = 0; i < 3000; ++i) {
    const btTransform a = pose({position(rng), position(rng), position(rng)}, angle(rng), angle(rng), angle(rng));
    const btTransform b = pose({position(rng), position(rng), position(rng)}, angle(rng), angle(rng), angle(rng));
    const btVector3 half_a(extent(rng), extent(rng), extent(rng));
    const btVector3 half_b(extent(rng), extent(rng), extent(rng));
    const float distance = gjk_distance(a, half_a, b, half_b);
    if (std::fabs(distance) < 0.01f) continue;  // too close to call for either test
    ++checked;
    const bool expected = distance < 0;
    overlapping += expected;
    ASSERT_EQ(boxes_overlap(a, half_a, b, half_b), expected) << "case " << i << " gjk distance " << distance;
  }
  // The sample must exercise both answers to mean anything.
  EXPECT_GT(overlapping, 300);
  // Skipped cases are in neither count, so the difference is the number of compared pairs that are
  // apart.
  EXPECT_GT(checked - overlapping, 300);
}

}  // namespace
}  // namespace engine
