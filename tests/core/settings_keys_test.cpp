// Coin arithmetic on balances read from the store: held within an int, never wrapped.
#include <gtest/gtest.h>

#include <climits>

#include "core/settings_keys.h"

namespace {

TEST(CoinsPlus, sums_stop_at_the_int_limits) {
  struct Case {
    long long balance;
    long long amount;
    int sum;
  };
  const Case cases[] = {
      {3000, 2000, 5000},
      {3000, -3000, 0},
      {INT_MAX - 100, 100, INT_MAX},
      {INT_MAX - 100, 101, INT_MAX},
      {INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, -1, INT_MIN},
      {INT_MIN, INT_MAX, -1},
      {0, LLONG_MAX, INT_MAX},
      {0, LLONG_MIN, INT_MIN},
      {LLONG_MAX, LLONG_MIN, INT_MIN},  // far beyond on both sides: no overflow on the way
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keys::coins_plus(c.balance, c.amount), c.sum) << c.balance << " + " << c.amount;
  }
}

}  // namespace
