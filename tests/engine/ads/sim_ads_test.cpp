// Simulated ad networks: settings, the frame an ad ends on, the callbacks, and the record of asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/sim_ads.h"

namespace {

using platform::AdKind;
using platform::AdOutcome;

// Runs the simulated ad networks through their whole cycle: JSON settings decide which ads are
// ready and how a shown one ends, and pump moves the simulation to a given frame number and time.
// A show call only starts the ad; the listener hears the result from a later pump. The recorder
// turns both kinds of callback, result codes and text messages, into strings in one list, so a
// single comparison checks content, order and count. Networks are picked by index, with NetworkA
// at 0 and NetworkD at 3.
struct Recorder : platform::AdListener {
  std::vector<std::string> events;
  void on_ad_result(AdKind kind, AdOutcome outcome) override {
    events.push_back(std::string(engine::ad_kind_name(kind)) + ":" + std::to_string(static_cast<int>(outcome)));
  }
  void on_ad_message(std::string_view message) override { events.emplace_back(message); }
};

TEST(SimAds, nothing_is_ready_until_configured) {
  engine::SimAds ads;
  for (int code = 0; code < platform::kAdNetworkCount; ++code) {
    EXPECT_FALSE(ads.network(code)->interstitial_ready());
    EXPECT_FALSE(ads.network(code)->rewarded_ready());
    EXPECT_FALSE(ads.network(code)->show_rewarded());
  }
  // An index outside the range gives null, on either side of it.
  EXPECT_EQ(ads.network(4), nullptr);
  EXPECT_EQ(ads.network(-1), nullptr);
}

TEST(SimAds, bad_entries_are_reported_and_the_rest_applies) {
  engine::SimAds ads;
  const std::string error = ads.configure(nlohmann::json::parse(
      R"({"NetworkA": {"interstitial": "yes", "rewarded": "skip"}, "NetworkE": {}, "NetworkC": {"duration_s": -1}})"));
  // One string names all three faults: a text where a boolean belongs, an unknown network and a
  // negative duration.
  EXPECT_NE(error.find("NetworkA.interstitial"), std::string::npos) << error;
  EXPECT_NE(error.find("NetworkE"), std::string::npos) << error;
  EXPECT_NE(error.find("NetworkC.duration_s"), std::string::npos) << error;
  // The valid setting beside the bad one in the same entry is still applied, while the bad one
  // leaves its default of false.
  EXPECT_EQ(ads.settings(0).rewarded, engine::SimRewarded::Skip);
  EXPECT_FALSE(ads.settings(0).interstitial);
  EXPECT_NE(ads.configure(nlohmann::json::array()), "");
}

TEST(SimAds, a_shown_ad_ends_on_the_next_frame_and_calls_back_once) {
  engine::SimAds ads;
  ASSERT_EQ(ads.configure(nlohmann::json::parse(R"({"NetworkA": {"rewarded": "complete"}})")), "");
  Recorder listener;
  ads.network(0)->set_listener(&listener);
  // Pumping before the show places the ad on frame 1, so pumping frame 1 again must not end it.
  ads.pump(1, 1.0 / 60);
  ASSERT_TRUE(ads.network(0)->show_rewarded());
  ads.pump(1, 1.0 / 60);  // the same frame again: still showing
  EXPECT_TRUE(listener.events.empty());
  EXPECT_EQ(ads.shown().back().outcome, "showing");
  ads.pump(2, 2.0 / 60);
  // A further frame would expose a callback that is made twice.
  ads.pump(3, 3.0 / 60);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"rewarded:0"}));
  EXPECT_EQ(ads.shown().back().outcome, "complete");
  EXPECT_TRUE(ads.network(0)->rewarded_ready()) << "ready again with the same setting";
}

TEST(SimAds, duration_holds_the_ad_for_that_much_real_time) {
  engine::SimAds ads;
  ASSERT_EQ(ads.configure(nlohmann::json::parse(R"({"NetworkD": {"interstitial": true, "duration_s": 0.5}})")), "");
  Recorder listener;
  ads.network(3)->set_listener(&listener);
  ads.pump(1, 0.0);
  ASSERT_TRUE(ads.network(3)->show_interstitial());
  // The frame number has moved on, but 0.49 s is less than the 0.5 s asked for; the ad ends once
  // the full 0.5 s is reached.
  ads.pump(2, 0.49);
  EXPECT_TRUE(listener.events.empty());
  ads.pump(3, 0.5);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"interstitial:0"}));
}

TEST(SimAds, network_b_reports_in_text_and_skips_and_fails_give_no_approval) {
  struct Case {
    const char* setting;
    const char* message;
  };
  const Case cases[] = {{"complete", "REWARDAPPROVEDINFO|1|reward"},
                        {"skip", "REWARDEDCLOSED|skipped|rewarded"},
                        {"fail", "REWARDEDFAILED|error|rewarded"}};
  for (const Case& c : cases) {
    engine::SimAds ads;
    ASSERT_EQ(ads.configure({{"NetworkB", {{"rewarded", c.setting}}}}), "");
    Recorder listener;
    ads.network(1)->set_listener(&listener);
    ASSERT_TRUE(ads.network(1)->show_rewarded());
    // Nothing was pumped before the show, so this first pump already counts as a later frame.
    ads.pump(1, 1.0);
    EXPECT_EQ(listener.events, (std::vector<std::string>{c.message})) << c.setting;
  }
}

TEST(SimAds, asks_are_grouped_by_placement_request) {
  engine::SimAds ads;
  ads.placement_requested("MainMenu_Ads");
  ads.network(2)->interstitial_ready();
  ads.network(0)->interstitial_ready();
  // Merely asking whether an ad is ready is recorded, in the order asked and not by index.
  EXPECT_EQ(ads.attempts(), (std::vector<int>{2, 0}));
  nlohmann::json found;
  std::string error;
  EXPECT_TRUE(ads.check({{"ad_attempts", {"NetworkC", "NetworkA"}}}, found, error));
  EXPECT_FALSE(ads.check({{"ad", {{"network", "NetworkC"}}}}, found, error)) << "nothing was shown";
  // A new placement request starts an empty group, so the earlier asks no longer show.
  ads.placement_requested("PauseMenuAds");
  EXPECT_TRUE(ads.attempts().empty());
}

}  // namespace
