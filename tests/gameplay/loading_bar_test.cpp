// The loading bar's step count, which fixes how long loading and unloading take at 50 physics steps a second.
#include <gtest/gtest.h>

#include "gameplay/player.h"

namespace {

using gameplay::_Player;

TEST(LoadingBar, float_bar_passes_full_after_101_steps_and_acts_in_the_102nd) {
  float amount = 0.0f;
  int steps = 0;
  bool due = false;
  while (!due && steps < 1000) {
    due = _Player::advance_bar(amount);
    ++steps;
    if (steps == 100) {
      EXPECT_LE(amount, 1.0f) << "100 float steps of 0.01 must not yet pass 1.0";
    }
    if (steps == 101) {
      EXPECT_GT(amount, 1.0f);
    }
  }
  EXPECT_EQ(steps, 102);
  EXPECT_FLOAT_EQ(amount, 1.00999939f);
}

TEST(LoadingBar, a_due_bar_stays_due_without_growing) {
  float amount = 1.0099f;
  EXPECT_TRUE(_Player::advance_bar(amount));
  EXPECT_TRUE(_Player::advance_bar(amount));
  EXPECT_FLOAT_EQ(amount, 1.0099f);
}

}  // namespace
