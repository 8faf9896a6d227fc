// Physics steps per frame: from the accumulated game time, at most ten, with a long frame's backlog dropped.
#include <gtest/gtest.h>

#include "engine/core/clock.h"

namespace {

int steps_in_frame(engine::Clock& clock, float real_dt) {
  clock.begin_frame(real_dt);
  int steps = 0;
  while (clock.take_step()) ++steps;
  return steps;
}

TEST(Clock, physics_steps_per_frame_follow_game_time_up_to_ten) {
  struct Case {
    float time_scale;
    float dt;
    int steps;
  };
  const Case cases[] = {
      {1.0f, 0.02f, 1}, {1.0f, 1.0f / 60, 0}, {1.0f, 0.1f, 5}, {1.0f, 0.2f, 10},
      {1.0f, 1.0f, 10}, {0.25f, 0.08f, 1},    {0.0f, 1.0f, 0},
  };
  for (const Case& c : cases) {
    engine::Clock clock;
    clock.time_scale = c.time_scale;
    EXPECT_EQ(steps_in_frame(clock, c.dt), c.steps) << "scale " << c.time_scale << ", dt " << c.dt;
  }
}

TEST(Clock, a_long_frame_leaves_no_backlog_but_game_time_runs_in_full) {
  engine::Clock clock;
  EXPECT_EQ(steps_in_frame(clock, 1.01f), 10);
  EXPECT_DOUBLE_EQ(clock.time, 1.01f);
  // Only the part of a step that was left over carries on.
  EXPECT_EQ(steps_in_frame(clock, 0.015f), 1);
  EXPECT_EQ(steps_in_frame(clock, 0.02f), 1);
  EXPECT_EQ(clock.physics_steps, 12);
}

}  // namespace
