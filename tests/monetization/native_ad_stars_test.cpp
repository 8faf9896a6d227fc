// How many of the billboard's stars a native ad's rating lights.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "monetization/network_a_native_ad.h"

namespace {

// Checks lit_stars, which rounds the rating to the nearest whole number, halves upwards, and keeps
// it within 0 and the number of stars given.
TEST(NativeAdStars, rating_lights_the_nearest_whole_number_of_stars) {
  struct Case {
    double rating;
    int lit;
  };
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // 4.5 gives 5, so halves do not go to the even number. NaN lights none, while infinity and 1e300
  // light all five.
  const Case cases[] = {{0, 0},   {-2, 0},   {0.2, 0}, {0.5, 1}, {1, 1},     {3.49, 3},  {3.5, 4},
                        {4.5, 5}, {4.9, 5},  {5, 5},   {7, 5},   {1e300, 5}, {kNaN, 0},  {kInf, 5}};
  for (const Case& c : cases) EXPECT_EQ(monetization::NetworkANativeAd::lit_stars(c.rating, 5), c.lit) << c.rating;
  EXPECT_EQ(monetization::NetworkANativeAd::lit_stars(4, 3), 3) << "never more than the billboard holds";
  EXPECT_EQ(monetization::NetworkANativeAd::lit_stars(4, 0), 0);
}

}  // namespace
