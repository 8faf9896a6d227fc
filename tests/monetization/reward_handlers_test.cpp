// The reward handler slots: a screen's grant lasts as long as the screen, and a newer screen takes a reason over.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "monetization/reward_handlers.h"

namespace {

using monetization::RewardReason;

// No screen grants the free-cash reason (the dispatch pays it itself), so this owner takes no screen's name.
const monetization::RewardOwner kTestOwner{"TestScreen", {RewardReason::FreeCash}};

// Binding registers the handler object itself, so the lookup returns its address and the end of
// its scope clears the slot. The owner's name is kept apart from the handler and can still be read
// afterwards.
TEST(RewardHandlers, a_handler_grants_while_it_lives_and_its_owner_is_named_after) {
  std::vector<RewardReason> granted;
  {
    monetization::RewardHandler handler;
    handler.bind(kTestOwner, [&](RewardReason r) { granted.push_back(r); });
    const monetization::RewardHandler* bound = monetization::reward_handler(RewardReason::FreeCash);
    // This must stop the test on failure, since the next line calls through the pointer.
    ASSERT_EQ(bound, &handler);
    (*bound)(RewardReason::FreeCash);
  }
  EXPECT_EQ(granted, std::vector<RewardReason>{RewardReason::FreeCash});
  EXPECT_EQ(monetization::reward_handler(RewardReason::FreeCash), nullptr);
  EXPECT_STREQ(monetization::reward_owner(RewardReason::FreeCash), "TestScreen");
}

// Both handlers bind the same reason, and the later one holds the slot. A handler that goes away
// may clear the slot only if it still holds it; otherwise closing an old screen would cut off the
// new one's grants.
TEST(RewardHandlers, a_newer_screen_takes_over_and_the_older_one_leaving_does_not_unbind_it) {
  std::optional<monetization::RewardHandler> older(std::in_place);
  older->bind(kTestOwner, [](RewardReason) {});
  monetization::RewardHandler newer;
  newer.bind(kTestOwner, [](RewardReason) {});
  EXPECT_EQ(monetization::reward_handler(RewardReason::FreeCash), &newer);
  // This is std::optional's reset, which destroys the older handler. The call on newer below is
  // the handler's own reset, which unbinds it while the object lives on.
  older.reset();
  EXPECT_EQ(monetization::reward_handler(RewardReason::FreeCash), &newer);
  newer.reset();
  EXPECT_EQ(monetization::reward_handler(RewardReason::FreeCash), nullptr);
}

TEST(RewardHandlers, the_screens_name_the_reasons_they_grant) {
  struct Case {
    RewardReason reason;
    const char* owner;
  };
  const Case cases[] = {
      {RewardReason::Revive, "LevelHandler"},       {RewardReason::AmbulanceBuy, "Menu_Manager"},
      {RewardReason::DoubleReward, "_UIManager"},   {RewardReason::SkipMission, "_UIManager"},
      {RewardReason::Coins1000, "_UIManager"},      {RewardReason::BuyByWatchVideo, "Menu_Manager"},
      {RewardReason::Coins100, "_UIManager"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(monetization::reward_owner(c.reason), c.owner) << "reason " << monetization::to_int(c.reason);
  }
  // A number with no reason behind it has no owner and gives a null pointer, so callers must check
  // before using the name.
  EXPECT_EQ(monetization::reward_owner(static_cast<RewardReason>(9)), nullptr);
}

}  // namespace
