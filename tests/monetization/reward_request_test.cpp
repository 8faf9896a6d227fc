// The no-internet toast of a rewarded request, by reward reason.
#include <gtest/gtest.h>

#include "monetization/reward_request.h"

namespace {

TEST(RewardRequest, no_internet_toast_is_worded_by_reason) {
  struct Case {
    int reason;
    std::string_view toast;
  };
  const Case cases[] = {
      {0, "No Internet Connction"},  {1, "No Internet Connction"},  {2, "No Internet Connction"},
      {3, "No Internet Connection"}, {4, "No Internet Connection"}, {5, "No Internet Connction"},
      {6, "No Internet Connection"}, {7, "No Internet Connction"},
  };
  for (const Case& c : cases) EXPECT_EQ(monetization::no_internet_toast(c.reason), c.toast) << "reason " << c.reason;
}

}  // namespace
