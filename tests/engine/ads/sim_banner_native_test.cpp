// Simulated banner views and native ads: the one view's state, load failures, delivery on a later
// frame, a dropped loader cancelling its load, and where a banner sits on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/sim_ads.h"

namespace {

namespace fs = std::filesystem;

// Covers the simulated banner view of a network and the native ads that arrive through a loader.
// Banner calls change the view's state at once, while a failed load of either kind reaches its
// listener from a later pump. Settings passed to configure decide whether a banner loads and what
// a native ad contains, with image paths resolved against a media folder. The recorders only
// collect what they are told, so tests can check that nothing came too early, twice or after a
// loader was dropped.
struct BannerRecorder : platform::AdListener {
  std::vector<std::string> failures;
  void on_banner_failed(std::string_view message) override { failures.emplace_back(message); }
};

// Holds shared pointers to the delivered ads, so they can be examined after the pump that
// delivered them has returned.
struct NativeRecorder : platform::NativeAdListener {
  std::vector<std::shared_ptr<platform::NativeAd>> loaded;
  std::vector<std::string> failed;
  void on_native_ad_loaded(std::shared_ptr<platform::NativeAd> ad) override { loaded.push_back(std::move(ad)); }
  void on_native_ad_failed(std::string_view message) override { failed.emplace_back(message); }
};

// The base folder for image paths in the settings: "media/native_icon.png" is looked up below it.
const fs::path kMedia = fs::path(AMB_SOURCE_DIR) / "tests/scenarios/monetization";

TEST(SimBanner, one_view_moves_shows_hides_and_is_gone_after_destroy) {
  engine::SimAds ads;
  platform::AdNetwork& a = *ads.network(0);
  EXPECT_FALSE(a.banner().exists);
  // The call is ignored and not remembered: the view created next still starts hidden.
  a.show_banner();  // no view: nothing to show
  EXPECT_FALSE(a.banner().shown);
  ASSERT_TRUE(a.create_banner("unit", platform::kBannerBottom));
  EXPECT_TRUE(a.banner().exists);
  EXPECT_TRUE(a.banner().loaded);
  EXPECT_FALSE(a.banner().shown) << "made hidden";
  // Moving works on a hidden view and, further down, on a shown one; neither move changes whether
  // it is shown, and hiding keeps the last position.
  a.set_banner_position(platform::kBannerTop);
  a.show_banner();
  a.set_banner_position(platform::kBannerBottomRight);
  EXPECT_EQ(a.banner().position, platform::kBannerBottomRight);
  EXPECT_TRUE(a.banner().shown);
  a.hide_banner();
  EXPECT_FALSE(a.banner().shown);
  EXPECT_EQ(a.banner().position, platform::kBannerBottomRight);
  a.destroy_banner();
  EXPECT_FALSE(a.banner().exists);
  // After the destroy, moving and showing are ignored and must not bring the view back.
  a.set_banner_position(platform::kBannerTop);
  a.show_banner();
  EXPECT_FALSE(a.banner().exists);
  EXPECT_FALSE(a.banner().shown);
}

TEST(SimBanner, a_banner_that_cannot_load_keeps_its_view_and_reports_on_a_later_frame) {
  engine::SimAds ads;
  ASSERT_EQ(ads.configure({{"NetworkA", {{"banner", false}}}}), "");
  BannerRecorder listener;
  ads.network(0)->set_listener(&listener);
  ads.network(0)->create_banner("unit", platform::kBannerBottom);
  // The failure is not reported from inside create_banner, so a caller is never called back in the
  // middle of its own call.
  EXPECT_TRUE(listener.failures.empty());
  ads.pump(1, 0.1);
  EXPECT_EQ(listener.failures, (std::vector<std::string>{"No fill"}));
  EXPECT_TRUE(ads.network(0)->banner().exists);
  EXPECT_FALSE(ads.network(0)->banner().loaded);
  // A second frame shows that the failure was taken off the queue when it was delivered.
  ads.pump(2, 0.2);
  EXPECT_EQ(listener.failures.size(), 1u) << "reported once";
}

TEST(SimBanner, network_b_shows_at_its_coordinates_or_says_why_not) {
  engine::SimAds ads;
  // This network answers in the return value instead of through the listener: an empty string
  // means shown, anything else is the reason it was not.
  EXPECT_EQ(ads.network(1)->show_banner_at(-10000, -50000), "");
  EXPECT_TRUE(ads.network(1)->banner().shown);
  // The coordinates come back just as they were passed in, with no conversion to pixels.
  EXPECT_EQ(ads.banner_at(1), std::make_pair(-10000, -50000));
  ASSERT_EQ(ads.configure({{"NetworkB", {{"banner", false}}}}), "");
  // Without this the view from the first show would still exist, and the last check could not tell
  // that a failed show makes none.
  ads.network(1)->destroy_banner();
  EXPECT_EQ(ads.network(1)->show_banner_at(-10000, -50000), "No fill");
  EXPECT_FALSE(ads.network(1)->banner().exists);
}

TEST(BannerRect, each_position_sits_where_its_name_says) {
  struct Case {
    int position;
    platform::Rect rect;
  };
  // 1280 x 720: density 2, so a 640 x 100 strip.
  const Case cases[] = {{platform::kBannerTop, {320, 0, 640, 100}},
                        {platform::kBannerBottom, {320, 620, 640, 100}},
                        {platform::kBannerTopLeft, {0, 0, 640, 100}},
                        {platform::kBannerTopRight, {640, 0, 640, 100}},
                        {platform::kBannerBottomLeft, {0, 620, 640, 100}},
                        {platform::kBannerBottomRight, {640, 620, 640, 100}},
                        {platform::kBannerCenter, {320, 310, 640, 100}},
                        {42, {320, 620, 640, 100}}};
  for (const Case& c : cases) EXPECT_EQ(platform::banner_rect(c.position, 1280, 720), c.rect) << c.position;
  // A screen narrower than the banner: it fits the width.
  EXPECT_EQ(platform::banner_rect(platform::kBannerTop, 200, 100), (platform::Rect{0, 0, 200, 50}));
  // A screen without size still gives a width of 1, so the strip never becomes empty.
  EXPECT_EQ(platform::banner_rect(platform::kBannerTop, 0, 0).width, 1.0f);
}

TEST(SimNative, default_load_fails_with_no_fill_on_the_next_frame) {
  engine::SimAds ads;
  EXPECT_EQ(ads.network(1)->native_ad_loader("unit"), nullptr) << "only NetworkA has native ads";
  auto loader = ads.network(0)->native_ad_loader("unit");
  ASSERT_NE(loader, nullptr);
  NativeRecorder listener;
  // Sets the current frame to 1 before the load is asked for, so that pumping frame 1 again proves
  // the wait for a new frame.
  ads.pump(1, 0.0);
  loader->load_ad(&listener);
  ads.pump(1, 0.0);
  EXPECT_TRUE(listener.failed.empty()) << "not on the frame it was asked";
  ads.pump(2, 0.1);
  EXPECT_EQ(listener.failed, (std::vector<std::string>{"No fill"}));
  EXPECT_EQ(ads.native_requests(), 1);
}

TEST(SimNative, a_described_ad_arrives_with_decoded_images) {
  engine::SimAds ads;
  ASSERT_EQ(ads.configure(nlohmann::json::parse(R"({"NetworkA": {"native": {"headline": "H", "call_to_action": "Go",
      "rating": 3.5, "store": "S", "icon": "media/native_icon.png", "images": ["media/native_promo.png"]}}})"),
                          kMedia),
            "");
  auto loader = ads.network(0)->native_ad_loader("unit");
  NativeRecorder listener;
  loader->load_ad(&listener);
  ads.pump(1, 0.1);
  // Asserted, not just expected, because the next line indexes the list.
  ASSERT_EQ(listener.loaded.size(), 1u);
  const platform::NativeAd& ad = *listener.loaded[0];
  EXPECT_EQ(ad.headline, "H");
  EXPECT_EQ(ad.call_to_action, "Go");
  EXPECT_EQ(ad.store, "S");
  EXPECT_DOUBLE_EQ(ad.star_rating, 3.5);
  ASSERT_NE(ad.icon, nullptr);
  EXPECT_EQ(ad.icon->width(), 8);
  // The image is named after its file alone, without the folder.
  EXPECT_EQ(ad.icon->name, "native_icon.png");
  ASSERT_EQ(ad.images.size(), 1u);
  EXPECT_EQ(ad.images[0]->width(), 16);
}

TEST(SimNative, broken_entries_are_reported_and_a_bad_image_fails_the_load) {
  engine::SimAds ads;
  // Native settings are refused for a network that has no native ads, and a bare number is no
  // valid description either.
  EXPECT_NE(ads.configure({{"NetworkB", {{"native", "fail"}}}}), "");
  EXPECT_NE(ads.configure({{"NetworkA", {{"native", 3}}}}), "");
  const std::string error =
      ads.configure({{"NetworkA", {{"native", {{"icon", "media/not_an_image.png"}}}}}}, kMedia);
  // The fault is reported twice over: configure names the setting, and the entry is still kept, so
  // that a later load fails with the image error instead of "No fill".
  EXPECT_NE(error.find("native.icon"), std::string::npos) << error;
  auto loader = ads.network(0)->native_ad_loader("unit");
  NativeRecorder listener;
  loader->load_ad(&listener);
  ads.pump(1, 0.1);
  ASSERT_EQ(listener.failed.size(), 1u);
  EXPECT_EQ(listener.failed[0].rfind("Invalid image: ", 0), 0u) << listener.failed[0];
  EXPECT_NE(ads.configure({{"NetworkA", {{"native", {{"images", {"media/missing.png"}}}}}}}, kMedia), "");
}

TEST(SimNative, dropping_the_loader_cancels_its_load) {
  engine::SimAds ads;
  NativeRecorder listener;
  auto loader = ads.network(0)->native_ad_loader("unit");
  loader->load_ad(&listener);
  // Destroying the loader is all it takes to cancel; the listener is still alive here, so a
  // callback would be seen.
  loader.reset();
  ads.pump(1, 0.1);
  EXPECT_TRUE(listener.failed.empty());
  EXPECT_TRUE(listener.loaded.empty());
}

// A handler that drops the other loader, as a panel destroyed by the first one's handler would.
struct Dropper : platform::NativeAdListener {
  // Points at the test's own owning pointer, so the handler can destroy the other loader while the
  // pump is still delivering.
  std::unique_ptr<platform::NativeAdLoader>* other = nullptr;
  int calls = 0;
  void on_native_ad_loaded(std::shared_ptr<platform::NativeAd>) override {}
  void on_native_ad_failed(std::string_view) override {
    ++calls;
    if (other) other->reset();
  }
};

TEST(SimNative, a_loader_dropped_by_an_earlier_handler_of_the_same_frame_is_not_called) {
  engine::SimAds ads;
  auto first = ads.network(0)->native_ad_loader("a");
  auto second = ads.network(0)->native_ad_loader("b");
  Dropper one, two;
  one.other = &second;
  // Both loads fall due in the same pump and the first one asked is delivered first. Its handler
  // destroys the second loader, so delivery has to notice that before it goes on to the next.
  first->load_ad(&one);
  second->load_ad(&two);
  ads.pump(1, 0.1);
  EXPECT_EQ(one.calls, 1);
  EXPECT_EQ(two.calls, 0);
}

TEST(SimNative, the_settings_file_reads_images_beside_it) {
  std::string pattern = (fs::temp_directory_path() / "amb-native-XXXXXX").string();
  // mkdtemp writes the final name over the X characters in place, which is why it gets the
  // string's writable buffer.
  const fs::path dir = mkdtemp(pattern.data());
  fs::create_directories(dir / "media");
  fs::copy_file(kMedia / "media/native_icon.png", dir / "media/icon.png", fs::copy_options::overwrite_existing);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the settings are read back.
  std::ofstream(dir / engine::SimAds::kSettingsFileName)
      << R"({"NetworkA": {"native": {"headline": "From the file", "rating": 4, "icon": "media/icon.png"}}})";
  engine::SimAds ads;
  // No media folder is passed here; "media/icon.png" has to be found from the location of the
  // settings file.
  ads.load_settings_file(dir / engine::SimAds::kSettingsFileName);
  auto loader = ads.network(0)->native_ad_loader("unit");
  NativeRecorder listener;
  loader->load_ad(&listener);
  ads.pump(1, 0.1);
  // Removed before the assertions, since a failing ASSERT leaves the test at once and would leave
  // the folder behind.
  fs::remove_all(dir);
  ASSERT_EQ(listener.loaded.size(), 1u);
  EXPECT_EQ(listener.loaded[0]->headline, "From the file");
  ASSERT_NE(listener.loaded[0]->icon, nullptr);
}

}  // namespace
