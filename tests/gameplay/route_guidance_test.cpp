// Route guidance on real navigation meshes: routes bend round buildings, the marker turns with the ambulance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/game_host.h"
#include "gameplay/agent_path.h"
#include "gameplay/nav_png.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::Vec3;

// A rectangle on the ground in world x and z; height is left out, because routes are judged as
// seen from above.
struct Box2 {
  float min_x, max_x, min_z, max_z;
};

// The centre goes through the full transform, but the half sizes are laid along the world axes, so
// the building has to stand square to them without a quarter turn. An object without a box
// collider counts as a unit cube scaled by its transform: a scale of 20 in x at x = 0 gives -10 to
// 10.
Box2 footprint(const platform::GameObject& o) {
  const auto* box = o.get_component<platform::BoxCollider>();
  const Vec3 c = o.transform().transform_point(box ? box->center : Vec3{});
  const Vec3 s = box ? box->size * o.transform().lossy_scale() : o.transform().lossy_scale();
  return {c.x - s.x / 2, c.x + s.x / 2, c.z - s.z / 2, c.z + s.z / 2};
}

/// True when the segment a-b, seen from above, passes through the inside of the box.
bool crosses(Vec3 a, Vec3 b, Box2 box) {
  // Slab clipping of the segment against the rectangle shrunk by a hair (touching an edge is no crossing).
  const float eps = 0.01f;
  // t0 to t1 is the part of the segment still inside every slab looked at, with 0 at a and 1 at b.
  // From x = -10 to 10 against a box from -2 to 2, the first axis narrows it to about 0.4 to 0.6.
  float t0 = 0, t1 = 1;
  const float d[2] = {b.x - a.x, b.z - a.z}, p[2] = {a.x, a.z};
  const float lo[2] = {box.min_x + eps, box.min_z + eps}, hi[2] = {box.max_x - eps, box.max_z - eps};
  for (int i = 0; i < 2; ++i) {
    // The segment runs along this slab, so dividing by d would blow up. It is either outside for
    // its whole length or not limited by this axis at all.
    if (std::fabs(d[i]) < 1e-9f) {
      if (p[i] <= lo[i] || p[i] >= hi[i]) return false;
      continue;
    }
    float ta = (lo[i] - p[i]) / d[i], tb = (hi[i] - p[i]) / d[i];
    // A segment running towards lower values enters at the high side, so its two crossings come
    // out in reverse.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    // The stretches inside the two slabs do not overlap, or meet in a single point: the segment
    // passes the box by.
    if (t0 >= t1) return false;
  }
  return true;
}

// Gives the first object of that name, or null. Most callers use the result without a check, so
// the name has to exist in the scene they start.
platform::GameObject* find(app::GameHost& host, std::string_view name) {
  platform::GameObject* found = nullptr;
  host.engine().world().visit([&](platform::GameObject& o) {
    if (o.name() == name) found = &o;
    return found == nullptr;
  });
  return found;
}

// Tests call start themselves instead of using SetUp, since each picks its own assets, scene and
// level.
class Route : public ::testing::Test {
 protected:
  // The level and weapon are stored before the host starts, so the scene can read them while it
  // loads. Levels count from 0: passing 1 gives level 2. A failed ASSERT leaves only this
  // function, not the test that called it.
  void start(const std::filesystem::path& assets, const std::string& scene, int level = 0) {
    config_.assets_dir = assets;
    config_.data_dir = data_.path();
    host_ = std::make_unique<app::GameHost>(config_);
    host_->store().write_int("LevelNo", level);
    host_->store().write_int("WeaponNo", 0);
    ASSERT_TRUE(host_->start(scene));
    host_->frame(0.02f);
  }
  void TearDown() override {
    if (host_) host_->stop();
  }
  // Two corners would be a straight line, so a route that goes round something has at least three.
  // Each neighbouring pair is then tested as one segment.
  void expect_round(const std::vector<Vec3>& corners, const platform::GameObject& building) {
    ASSERT_GE(corners.size(), 3u);
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
      EXPECT_FALSE(crosses(corners[i], corners[i + 1], footprint(building))) << "segment " << i;
  }

  test::TempFolder data_;
  app::HostConfig config_;
  std::unique_ptr<app::GameHost> host_;
};

TEST_F(Route, goes_round_a_building_between_agent_and_goal) {
  start(std::filesystem::path(AMB_TEST_FIXTURES) / "gameplay", "RouteAroundBuilding");
  auto* agent = find(*host_, "Agent")->get_component<platform::NavMeshAgent>();
  agent->set_next_position({2, 1.3f, -30});
  EXPECT_TRUE(agent->set_destination({-3, 0, 30}));
  ASSERT_TRUE(agent->has_path());
  const auto span = agent->corners();
  const std::vector<Vec3> corners(span.begin(), span.end());
  expect_round(corners, *find(*host_, "Building"));
  // The straight line would cut the building: the route really bends.
  EXPECT_TRUE(crosses(corners.front(), corners.back(), footprint(*find(*host_, "Building"))));
}

TEST_F(Route, on_the_level_the_drop_off_leg_passes_beside_the_hospital) {
  // Level 2's hospital stands across the north-south road between the start and "SlideStart".
  start(std::filesystem::path(AMB_SOURCE_DIR) / "assets", "GamePlay", 1);
  ASSERT_NE(gameplay::AgentPath::instance, nullptr);
  auto* agent = gameplay::AgentPath::instance->agent;
  ASSERT_NE(agent, nullptr);
  agent->set_next_position({0, 1.3f, -120});
  agent->set_destination(platform::find_with_tag("SlideStart")->transform().position());
  ASSERT_TRUE(agent->has_path());
  const auto span = agent->corners();
  const std::vector<Vec3> corners(span.begin(), span.end());
  expect_round(corners, *find(*host_, "HospitalBuilding"));
  // The end is checked as well as has_path, so that a route stopping short of the goal at about
  // (0, 150) fails.
  EXPECT_LT(std::hypot(corners.back().x - 0, corners.back().z - 150), 1.0f);
}

TEST_F(Route, every_level_has_routes_to_both_goals_and_up_the_ramp_to_the_roof) {
  for (int level = 0; level < 3; ++level) {
    start(std::filesystem::path(AMB_SOURCE_DIR) / "assets", "GamePlay", level);
    auto* agent = gameplay::AgentPath::instance->agent;
    const Vec3 start_pos = platform::find_with_tag("PlayerPos")->transform().position();
    // The deck's roof is reached up the ramp.
    const Vec3 roof = find(*host_, "Rooftop")->transform().position() + Vec3{0, 5.5f, 0};
    agent->set_next_position(start_pos);
    agent->set_destination(roof);
    ASSERT_TRUE(agent->has_path()) << "level " << level << " to the roof";
    // Height is checked apart from the flat distance on the next line, which a route ending on the
    // ground beneath the roof would also pass.
    EXPECT_NEAR(agent->corners().back().y, 11.0f, 0.5f) << "level " << level;
    EXPECT_LT(std::hypot(agent->corners().back().x - roof.x, agent->corners().back().z - roof.z), 1.0f);
    for (const char* tag : {"Patient", "SlideStart"}) {
      // Back to the start for each goal, so every leg is measured from the player's position.
      agent->set_next_position(start_pos);
      const Vec3 goal = platform::find_with_tag(tag)->transform().position();
      agent->set_destination(goal);
      ASSERT_TRUE(agent->has_path()) << "level " << level << " to " << tag;
      const Vec3 end = agent->corners().back();
      EXPECT_LT(std::hypot(end.x - goal.x, end.z - goal.z), 1.0f) << "level " << level << " to " << tag;
    }
    // The host is dropped before the next round. Otherwise start would build the new one while the
    // old one still lived, as an assignment destroys the old value last. TearDown copes with the
    // null left after the last round.
    host_->stop();
    host_.reset();
  }
}

TEST_F(Route, marker_takes_the_ambulances_heading_and_ground_position) {
  start(std::filesystem::path(AMB_SOURCE_DIR) / "assets", "GamePlay");
  // 260 frames of 0.02 s are 5.2 s of play.
  for (int i = 0; i < 260; ++i) host_->frame(0.02f);  // past the accident cut-scene
  platform::GameObject* ambulance = find(*host_, "Ambulance1");
  platform::GameObject* marker = find(*host_, "PlayerMarker");
  ASSERT_TRUE(marker->active_in_hierarchy());
  // Taken before the ambulance is lifted to y = 3, to show that the marker follows it over the
  // ground but keeps its own height.
  const float marker_height = marker->transform().position().y;
  ambulance->transform().set_position({5, 3, -90});
  ambulance->transform().set_rotation(platform::Quat::euler(0, 73, 0));
  host_->frame(0.02f);
  const platform::Quat r = marker->transform().rotation();
  const platform::Quat want = ambulance->transform().rotation();
  // A quaternion and its negative are the same turn, so the dot product may be 1 or -1; its
  // absolute value covers both.
  EXPECT_NEAR(std::fabs(platform::dot(r, want)), 1.0f, 1e-5f);
  // Compared with where the ambulance is after the frame, not with 5 and -90, so any movement
  // during that frame does not matter.
  EXPECT_NEAR(marker->transform().position().x, ambulance->transform().position().x, 1e-4f);
  EXPECT_NEAR(marker->transform().position().z, ambulance->transform().position().z, 1e-4f);
  EXPECT_FLOAT_EQ(marker->transform().position().y, marker_height);
}

}  // namespace
