// The no-internet toast of a rewarded request, by reward reason.
#include <gtest/gtest.h>

#include "monetization/reward_request.h"

namespace {

using R = monetization::RewardReason;

// Compares no_internet_toast with a table that pairs reward reasons with the toast text. The
// expected text is a string_view, so the characters are compared and not pointers, and the match
// must be exact, letter for letter.
TEST(RewardRequest, no_internet_toast_is_worded_by_reason) {
  struct Case {
    R reason;
    std::string_view toast;
  };
  const Case cases[] = {
      {R::FreeCash, "No Internet Connction"},        {R::Revive, "No Internet Connction"},
      {R::AmbulanceBuy, "No Internet Connction"},    {R::DoubleReward, "No Internet Connection"},
      {R::SkipMission, "No Internet Connection"},    {R::Coins1000, "No Internet Connction"},
      {R::BuyByWatchVideo, "No Internet Connection"}, {R::Coins100, "No Internet Connction"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(monetization::no_internet_toast(c.reason), c.toast) << "reason " << monetization::to_int(c.reason);
  }
}

}  // namespace
