// Tests for the ease curves: endpoints, known values, symmetry and the Flash family.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/ease.h"

namespace {

using platform::Ease;
using platform::evaluate_ease;

// Checks the ease curves and the ease name lookup without running any tween. Tests that hold for
// the whole enum loop over one shared name and value table, with overshoot_for choosing an
// overshoot that lets the Flash family end at 1 like the rest. The In, Out and InOut relations are
// checked through a smaller table of families, and the shape of Back, Elastic and Flash through
// worked values. SCOPED_TRACE or a streamed note names the ease or time in many of the loops, so
// one failing entry can be told from its neighbours.
struct Named {
  const char* name;
  Ease ease;
};

// Built on the first call and shared by reference afterwards. A new enumerator has to be added
// here as well, because the endpoint, clamping and name tests see only what this table lists.
const std::vector<Named>& all_eases() {
  static const std::vector<Named> kAll = {
      {"Linear", Ease::Linear},         {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
      {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},         {"OutQuad", Ease::OutQuad},
      {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
      {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},       {"OutQuart", Ease::OutQuart},
      {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},
      {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},         {"OutExpo", Ease::OutExpo},
      {"InOutExpo", Ease::InOutExpo},   {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},
      {"InOutCirc", Ease::InOutCirc},   {"InElastic", Ease::InElastic},   {"OutElastic", Ease::OutElastic},
      {"InOutElastic", Ease::InOutElastic}, {"InBack", Ease::InBack},     {"OutBack", Ease::OutBack},
      {"InOutBack", Ease::InOutBack},   {"InBounce", Ease::InBounce},     {"OutBounce", Ease::OutBounce},
      {"InOutBounce", Ease::InOutBounce}, {"Flash", Ease::Flash},         {"InFlash", Ease::InFlash},
      {"OutFlash", Ease::OutFlash},     {"InOutFlash", Ease::InOutFlash},
  };
  return kAll;
}

bool is_flash(Ease e) { return e == Ease::Flash || e == Ease::InFlash || e == Ease::OutFlash || e == Ease::InOutFlash; }

// Flash eases need an odd flash count to end at the end value; 3 keeps them in the same table.
float overshoot_for(Ease e) { return is_flash(e) ? 3.0f : 1.70158f; }

// Duplicates collapse in the set, so equal sizes mean no value is listed twice. The set is
// ordered, which makes begin and rbegin the lowest and highest values; a new ease placed after
// InOutFlash must update the last check.
TEST(Ease, table_lists_every_ease_once) {
  std::set<int> seen;
  for (const Named& n : all_eases()) seen.insert(static_cast<int>(n.ease));
  EXPECT_EQ(seen.size(), all_eases().size());
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), static_cast<int>(Ease::InOutFlash));
}

TEST(Ease, every_ease_starts_at_exactly_zero_and_ends_at_exactly_one) {
  for (const Named& n : all_eases()) {
    SCOPED_TRACE(n.name);
    // Compared without a tolerance: both ends have to be exact, not merely within rounding of 0
    // and 1.
    EXPECT_EQ(evaluate_ease(n.ease, 0.0f, overshoot_for(n.ease)), 0.0f);
    EXPECT_EQ(evaluate_ease(n.ease, 1.0f, overshoot_for(n.ease)), 1.0f);
  }
}

// The exact endpoints must not hide a curve that jumps there: just inside, it is already close.
TEST(Ease, every_ease_is_continuous_at_its_endpoints) {
  for (const Named& n : all_eases()) {
    SCOPED_TRACE(n.name);
    // Circ and Elastic are steep at the ends, and Penner's Expo starts at 2^-10.
    EXPECT_NEAR(evaluate_ease(n.ease, 1e-6f, overshoot_for(n.ease)), 0.0f, 2e-3f);
    // The tolerance has to admit the steepest curves. OutCirc at 1e-6 is already about sqrt(2e-6)
    // = 0.0014, and InCirc is as far from 1 at this end, so a much tighter bound would fail a
    // correct curve.
    EXPECT_NEAR(evaluate_ease(n.ease, 1.0f - 1e-6f, overshoot_for(n.ease)), 1.0f, 2e-3f);
  }
}

TEST(Ease, progress_outside_zero_to_one_is_clamped) {
  for (const Named& n : all_eases()) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(evaluate_ease(n.ease, -0.5f, overshoot_for(n.ease)), 0.0f);
    EXPECT_EQ(evaluate_ease(n.ease, 7.0f, overshoot_for(n.ease)), 1.0f);
    // NaN compares false with everything, so a clamp made only of "below 0" and "above 1" tests
    // would let it through. It must count as the start.
    EXPECT_EQ(evaluate_ease(n.ease, std::nanf(""), overshoot_for(n.ease)), 0.0f);
  }
}

TEST(Ease, known_values) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  const float d = 2.75f;  // the bounce curve's time unit
  // The expected values follow from the closed forms. OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and
  // OutExpo at 0.5 is 1 - 2^-5 = 0.96875. OutBounce at 0.5 lies just before the first dip at 1.5 /
  // 2.75: 7.5625 * (0.5 - 0.54545)^2 + 0.75 = 0.765625.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InSine, 0.5f, 1.0f - std::sqrt(0.5f)},
      {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      {Ease::OutBounce, 0.5f, 0.765625f},
      // Each bounce touches the end value, then falls back less than the one before.
      {Ease::OutBounce, 1.0f / d, 1.0f},
      {Ease::OutBounce, 1.5f / d, 0.75f},
      {Ease::OutBounce, 2.0f / d, 1.0f},
      {Ease::OutBounce, 2.25f / d, 0.9375f},
      {Ease::OutBounce, 2.5f / d, 1.0f},
      {Ease::OutBounce, 2.625f / d, 0.984375f},
      {Ease::InBounce, 1.0f - 1.5f / d, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(platform::ease_name(c.ease)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(evaluate_ease(c.ease, c.t), c.expected, 1e-5f);
  }
}

TEST(Ease, in_out_eases_are_half_way_at_half_time) {
  // The Flash family is left out because its value at half time depends on the flash count: two
  // flashes stand at 1 there, three at 0.5.
  for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                 Ease::InOutExpo, Ease::InOutCirc, Ease::InOutElastic, Ease::InOutBack, Ease::InOutBounce}) {
    SCOPED_TRACE(std::string(platform::ease_name(e)));
    EXPECT_NEAR(evaluate_ease(e, 0.5f), 0.5f, 1e-5f);
  }
}

struct Family {
  Ease in, out, in_out;
};
// Only families that satisfy both the mirror and the half-scale test below belong here. Back has
// its mirror checked in its own test, and Elastic is checked by value.
const Family kMirrored[] = {
    {Ease::InSine, Ease::OutSine, Ease::InOutSine},       {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
    {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},    {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},       {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
};

TEST(Ease, out_ease_is_the_in_ease_played_backwards) {
  for (const Family& f : kMirrored) {
    SCOPED_TRACE(std::string(platform::ease_name(f.in)));
    for (float t : {0.1f, 0.3f, 0.6f, 0.85f}) {
      // For InQuad and OutQuad at t = 0.3, the In ease at 0.7 is 0.49, so the Out ease must be
      // 0.51.
      EXPECT_NEAR(evaluate_ease(f.out, t), 1.0f - evaluate_ease(f.in, 1.0f - t), 1e-5f) << "t=" << t;
    }
  }
}

TEST(Ease, in_out_ease_is_in_then_out_at_half_scale) {
  for (const Family& f : kMirrored) {
    SCOPED_TRACE(std::string(platform::ease_name(f.in_out)));
    // Both times stay below one half because each iteration also tests 1 - t, which covers the
    // second half. For Quad at 0.35 the first half gives 0.49 / 2 = 0.245, and the second, at
    // 0.65, gives 0.5 + 0.51 / 2 = 0.755.
    for (float t : {0.1f, 0.35f}) {
      EXPECT_NEAR(evaluate_ease(f.in_out, t), evaluate_ease(f.in, 2 * t) / 2, 1e-5f) << "t=" << t;
      EXPECT_NEAR(evaluate_ease(f.in_out, 1 - t), 0.5f + evaluate_ease(f.out, 1 - 2 * t) / 2, 1e-5f) << "t=" << t;
    }
  }
}

// Finds the highest value by sampling 10001 evenly spaced points, both ends included. The result
// can fall slightly short of the true maximum, so callers compare it with a tolerance or with
// another peak.
float peak(Ease e, float overshoot) {
  float best = -1e9f;
  for (int i = 0; i <= 10000; ++i) best = std::max(best, evaluate_ease(e, i / 10000.0f, overshoot));
  return best;
}

TEST(Ease, out_back_overshoots_by_its_overshoot) {
  // 1.70158 is the classic value for a 10% swing past the end.
  EXPECT_NEAR(peak(Ease::OutBack, 1.70158f), 1.1f, 1e-3f);
  EXPECT_GT(peak(Ease::OutBack, 3.0f), peak(Ease::OutBack, 1.70158f));
  // InBack is OutBack played backwards, so it first pulls back 10% below the start.
  for (float t : {0.2f, 0.5f, 0.8f}) {
    EXPECT_NEAR(evaluate_ease(Ease::InBack, t), 1.0f - evaluate_ease(Ease::OutBack, 1.0f - t), 1e-6f);
  }
  // At 0.3 the Back formula t * t * ((s + 1) * t - s) with s = 1.70158 gives about -0.08, so
  // callers must accept values below the start.
  EXPECT_LT(evaluate_ease(Ease::InBack, 0.3f), 0.0f);
}

// With s = 0 the Back formula t * t * ((s + 1) * t - s) shrinks to t cubed, so the cubic eases
// serve as an independent reference.
TEST(Ease, back_without_overshoot_is_cubic) {
  for (float t : {0.2f, 0.5f, 0.7f}) {
    EXPECT_NEAR(evaluate_ease(Ease::OutBack, t, 0.0f), evaluate_ease(Ease::OutCubic, t), 1e-6f);
    EXPECT_NEAR(evaluate_ease(Ease::InBack, t, 0.0f), evaluate_ease(Ease::InCubic, t), 1e-6f);
  }
}

// For the first value, 2^(-10 * 0.1) = 0.5 scales sin((0.1 - 0.3 / 4) * 2 * pi / 0.3) = sin(30
// degrees) = 0.5, and adding 1 gives 1.25.
TEST(Ease, elastic_amplitude_below_one_and_zero_period_use_the_classic_shape) {
  // With amplitude 1 and period 0.3, the first swing at t=0.1 is 25% past the end.
  EXPECT_NEAR(evaluate_ease(Ease::OutElastic, 0.1f, 1.0f, 0.3f), 1.25f, 1e-5f);
  // An amplitude of 0.2 is raised to 1 and a period of 0 is replaced by 0.3, so the result matches
  // the line above.
  EXPECT_NEAR(evaluate_ease(Ease::OutElastic, 0.1f, 0.2f, 0.0f), 1.25f, 1e-5f);
  // InElastic mirrors OutElastic: 1 - 1.25 = -0.25 at the mirrored time 0.9.
  EXPECT_NEAR(evaluate_ease(Ease::InElastic, 0.9f, 1.0f, 0.3f), -0.25f, 1e-5f);
  // A larger amplitude swings further.
  EXPECT_GT(peak(Ease::OutElastic, 2.5f), peak(Ease::OutElastic, 1.0f));
}

TEST(Ease, flash_count_decides_where_it_ends) {
  struct Case {
    float overshoot;
    float end;
  };
  // The overshoot is rounded to a whole number of flashes, and an odd count ends at 1, an even one
  // at 0. So 2.6 acts as 3 and 2.4 as 2, while 0.2 and -3 act as a single flash.
  const Case cases[] = {{1, 1}, {2, 0}, {3, 1}, {4, 0}, {2.6f, 1}, {2.4f, 0}, {0.2f, 1}, {-3, 1}, {1e12f, 0}};
  for (Ease e : {Ease::Flash, Ease::InFlash, Ease::OutFlash, Ease::InOutFlash}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(platform::ease_name(e)) + " overshoot " + std::to_string(c.overshoot));
      EXPECT_EQ(evaluate_ease(e, 1.0f, c.overshoot), c.end);
      // With a count as large as 1e12 a single flash could be far shorter than the 1e-5 step back
      // from the end, so closeness there is asked only of small counts.
      if (c.overshoot < 10) {
        EXPECT_NEAR(evaluate_ease(e, 1.0f - 1e-5f, c.overshoot), c.end, 0.05f);
      }
    }
  }
}

TEST(Ease, two_flashes_reach_the_end_at_half_time_and_return) {
  struct Case {
    float t, expected;
  };
  for (const Case& c : {Case{0.25f, 0.5f}, Case{0.5f, 1.0f}, Case{0.75f, 0.5f}, Case{1.0f, 0.0f}}) {
    EXPECT_NEAR(evaluate_ease(Ease::Flash, c.t, 2.0f), c.expected, 1e-6f) << "t=" << c.t;
  }
  // Three flashes: end, start, end, at even spacing.
  EXPECT_NEAR(evaluate_ease(Ease::Flash, 1.0f / 3, 3.0f), 1.0f, 1e-5f);
  // Each of three flashes lasts a third of the run. The second one goes back to the start, so it
  // is at 0 at two thirds and half way down at 0.5.
  EXPECT_NEAR(evaluate_ease(Ease::Flash, 2.0f / 3, 3.0f), 0.0f, 1e-5f);
  EXPECT_NEAR(evaluate_ease(Ease::Flash, 0.5f, 3.0f), 0.5f, 1e-5f);
}

TEST(Ease, flash_period_eases_each_flash_but_keeps_its_turning_points) {
  // With two flashes, time 0.125 is a quarter of the way through the first one. Linear therefore
  // gives 0.25, a full ease out 1 - 0.75 * 0.75 = 0.4375, and a full ease in 0.25 * 0.25 = 0.0625.
  const float linear = evaluate_ease(Ease::Flash, 0.125f, 2.0f, 0.0f);
  EXPECT_NEAR(linear, 0.25f, 1e-6f);
  EXPECT_GT(evaluate_ease(Ease::Flash, 0.125f, 2.0f, 0.5f), linear);   // eased out: ahead
  EXPECT_LT(evaluate_ease(Ease::Flash, 0.125f, 2.0f, -0.5f), linear);  // eased in: behind
  // Full strength is a quadratic ease of the flash; beyond 1 is the same as 1.
  EXPECT_NEAR(evaluate_ease(Ease::Flash, 0.125f, 2.0f, 1.0f), 0.4375f, 1e-6f);
  EXPECT_NEAR(evaluate_ease(Ease::Flash, 0.125f, 2.0f, 9.0f), 0.4375f, 1e-6f);
  EXPECT_NEAR(evaluate_ease(Ease::Flash, 0.125f, 2.0f, -1.0f), 0.0625f, 1e-6f);
  // On the way back an eased-out flash also leads: it is nearer the start than linear.
  EXPECT_LT(evaluate_ease(Ease::Flash, 0.625f, 2.0f, 0.5f), evaluate_ease(Ease::Flash, 0.625f, 2.0f, 0.0f));
  // Time 0.5 is the turning point between the two flashes, where the eased progress is complete
  // whatever the strength or sign of the period.
  for (float period : {-1.0f, -0.3f, 0.0f, 0.7f, 1.0f}) {
    EXPECT_NEAR(evaluate_ease(Ease::Flash, 0.5f, 2.0f, period), 1.0f, 1e-6f) << "period " << period;
  }
}

TEST(Ease, flash_envelope_moves_the_turning_point_in_time) {
  // With two flashes the end is reached half way through the run; an eased-in run gets there
  // late, an eased-out one early.
  const float late = std::sqrt(0.5f);
  // InFlash squares the time, and sqrt(0.5) squared is 0.5, the middle of the run. OutFlash
  // reaches the same point at 1 - sqrt(0.5), about 0.29, because 1 - 0.5 = 0.5.
  EXPECT_NEAR(evaluate_ease(Ease::InFlash, late, 2.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(evaluate_ease(Ease::OutFlash, 1.0f - late, 2.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(evaluate_ease(Ease::InOutFlash, 0.5f, 2.0f), 1.0f, 1e-5f);
  // At time 0.5 InFlash is only a quarter through its run and OutFlash already three quarters, so
  // both stand near 0.5, on opposite sides of the peak.
  EXPECT_LT(evaluate_ease(Ease::InFlash, 0.5f, 2.0f), 1.0f);
  EXPECT_LT(evaluate_ease(Ease::OutFlash, 0.5f, 2.0f), 1.0f);
}

TEST(Ease, names_round_trip_exactly) {
  for (const Named& n : all_eases()) {
    SCOPED_TRACE(n.name);
    ASSERT_EQ(platform::ease_from_name(n.name), n.ease);
    EXPECT_EQ(platform::ease_name(n.ease), n.name);
  }
  // The lookup must match exactly: no case folding, no trimming, no inner spaces and no accepted
  // prefix or suffix.
  for (const char* bad : {"", "outback", "OutBack ", "Out Back", "EaseOutBack", "Flash2"}) {
    EXPECT_FALSE(platform::ease_from_name(bad).has_value()) << '"' << bad << '"';
  }
}

// An unknown value still yields a usable curve, and its name is empty, which ease_from_name
// rejects in turn.
TEST(Ease, value_outside_the_enum_behaves_as_linear) {
  const Ease bogus = static_cast<Ease>(999);
  EXPECT_FLOAT_EQ(evaluate_ease(bogus, 0.3f), 0.3f);
  EXPECT_TRUE(platform::ease_name(bogus).empty());
}

}  // namespace
