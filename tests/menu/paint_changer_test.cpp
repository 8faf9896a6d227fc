// The paint changer's colour equality and the orbit's pitch clamp, by table.
#include <gtest/gtest.h>

#include "menu/change_colors.h"
#include "menu/mouse_orbit_improved.h"

namespace {

// Holds two table tests of the menu's pure functions, with no scene running. colors_equal sums the
// squared differences of all four components and compares the sum with 1e-10. clamp_angle first
// shifts the angle by a turn, then clamps it to -20..80.
TEST(PaintChanger, colours_are_equal_below_1e_10_summed_squared_difference) {
  struct Case {
    platform::Color a, b;
    bool equal;
  };
  // A difference of 0.6e-5 squares to 0.36e-10, so two of them give 0.72e-10 (equal) and three
  // give 1.08e-10 (different).
  const Case cases[] = {
      {{0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}, true},
      {{0, 0, 0, 0}, {0.9e-5f, 0, 0, 0}, true},
      {{0, 0, 0, 0}, {1.1e-5f, 0, 0, 0}, false},
      // The four components add up: each close alone, together too far.
      {{0, 0, 0, 0}, {0.6e-5f, 0.6e-5f, 0, 0}, true},
      {{0, 0, 0, 0}, {0.6e-5f, 0.6e-5f, 0.6e-5f, 0}, false},
      {{0, 0, 0, 0}, {0, 0, 0, 1.1e-5f}, false},
      {{1, 0, 0, 1}, {0, 0, 1, 1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(menu::colors_equal(c.a, c.b), c.equal) << c.b.r << " " << c.b.g << " " << c.b.b << " " << c.b.a;
    EXPECT_EQ(menu::colors_equal(c.b, c.a), c.equal);
  }
}

TEST(PaintChanger, pitch_is_brought_within_one_turn_then_clamped) {
  struct Case {
    float angle, expected;
  };
  // -370 becomes -10 and stays, while -350 is already within one turn, so it is clamped to -20
  // rather than read as 10.
  const Case cases[] = {{0, 0},       {-20, -20}, {-21, -20}, {80, 80},  {81, 80},
                        {-350, -20},  {-370, -10}, {370, 10}, {-400, -20}, {440, 80}, {-719, -20}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(menu::MouseOrbitImproved::clamp_angle(c.angle, -20, 80), c.expected) << c.angle;
}

}  // namespace
