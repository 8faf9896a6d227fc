// The loading promotion's pictures: the player's texture with a cached video, the still image, the fallback icon.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crosspromo/video_cross_promotion_handler.h"
#include "platform/files.h"
#include "tests/crosspromo/crosspromo_test_support.h"

namespace {

using crosspromo::VideoCrossPromotionHandler;
using crosspromo_test::Game;
using crosspromo_test::media;
using crosspromo_test::TempDir;

// Checks which pictures PlayLoadingCrossPromotion picks for different cache contents. A test joins
// two app entries with placeholder addresses, cache puts in the server's addresses and lets one
// start of the game download the files, and a second start over the same folder then shows the
// promotion. The tests differ in which app is marked IsLoading and which of its files could be
// fetched. cache must run before the test makes its own Game, and its first Game is gone by the
// time it returns, so the two never share the folder at once.
std::string app_json(int i, const std::string& is_loading, bool icon) {
  return "{\"AppTitle\": \"App " + std::to_string(i) + "\", \"VideoURL\": \"VURL" + std::to_string(i) +
         "\", \"IconURL\": \"" + (icon ? "IURL" : "-") + "\", \"LoadingImageURL\": \"PURL\", \"Id\": \"com.app" +
         std::to_string(i) + "\", \"AccountName\": \"Studio " + std::to_string(i) + "\", \"IsFullScreen\": \"No\", " +
         "\"IsLoading\": \"" + is_loading + "\"}";
}

// Each test gets a new folder and server, which both of its starts share.
class LoadingPromotion : public ::testing::Test {
 protected:
  /// Fills the cache through a first start: app 0 with a video and no icon, app 1 with both images only.
  void SetUp() override {
    ASSERT_TRUE(server_.is_running());
    server_.set_route("/v.mp4", engine::LoopbackRoute::file_bytes(media("promo_a.mp4").string()));
    server_.set_route("/i.png", engine::LoopbackRoute::file_bytes(media("icon.png").string()));
    server_.set_route("/p.png", engine::LoopbackRoute::file_bytes(media("promo.png").string()));
  }

  // The names in expected are the files whose arrival shows that the first start has done its
  // downloads.
  void cache(const std::string& apps, std::vector<std::string> expected) {
    std::string doc = "{\"Version\": 1, \"AppsList-Android\": [" + apps + "]}";
    // App 1's video points at /none.mp4, which is given no route, so that app ends up without a
    // cached video.
    for (auto [key, path] : {std::pair{"VURL0", "/v.mp4"}, {"VURL1", "/none.mp4"}, {"IURL", "/i.png"}, {"PURL", "/p.png"}}) {
      // The search restarts from the beginning until the key is gone, as PURL occurs once per app.
      // This ends only because the address put in does not contain the key.
      for (auto at = doc.find(key); at != std::string::npos; at = doc.find(key))
        doc.replace(at, std::string(key).size(), server_.url(path));
    }
    server_.set_route("/promo.json", engine::LoopbackRoute::text(doc));
    Game first(data_.path(), "CrossPromoVideo");
    ASSERT_TRUE(first.started());
    first.component<VideoCrossPromotionHandler>()->configFileUrl = server_.url("/promo.json");
    ASSERT_TRUE(first.run_until([&] {
      for (const auto& name : expected)
        if (!platform::file_exists(name)) return false;
      // Also waits for the failing video to have been asked for, so the cache is not taken as
      // filled while that request is still to come. The count must be exactly 1 when checked.
      return server_.request_count("/none.mp4") == 1;
    }));
    // The wait does not look for the descriptor file, so a few more frames leave time for the work
    // that follows the downloads.
    first.frames(5);
  }

  TempDir data_;
  engine::LoopbackServer server_;
};

TEST_F(LoadingPromotion, cached_video_shows_the_players_texture_and_no_icon_when_the_icon_is_missing) {
  cache(app_json(0, "Yes", false) + "," + app_json(1, "No", true), {"VideoCrossPromo_0.mp4", "Promo_0.png"});
  Game game(data_.path(), "CrossPromoVideo");
  auto* h = game.component<VideoCrossPromotionHandler>();
  h->configFileUrl = server_.url("/promo.json");
  game.frames(1);
  h->IconImage->texture = h->PotlIcon;  // something to replace
  h->PlayLoadingCrossPromotion();
  EXPECT_EQ(h->LoadingVideoImage->texture, h->LoadingPromoVideoPlayer->target_texture);
  // A missing icon clears the image when the video is there. The fallback icon is not used in this
  // case.
  EXPECT_EQ(h->IconImage->texture, nullptr);
  EXPECT_EQ(h->LoadingGameNameText->text, "App 0");
  EXPECT_TRUE(h->LoadingPromoVideoPlayer->is_looping);
  game.frames(2);
  EXPECT_TRUE(h->LoadingPromoVideoPlayer->is_playing());
  EXPECT_FALSE(h->CrossPromoVideoPlayer->is_playing());
}

// App 1 is the one marked for loading, and the number in the file names is its place in the list,
// so Icon_1.png and Promo_1.png are expected although app 0 comes first.
TEST_F(LoadingPromotion, both_images_without_a_video_make_a_still_picture_and_the_player_stays_off) {
  cache(app_json(0, "No", true) + "," + app_json(1, "Yes", true), {"Icon_1.png", "Promo_1.png"});
  Game game(data_.path(), "CrossPromoVideo");
  auto* h = game.component<VideoCrossPromotionHandler>();
  h->configFileUrl = server_.url("/promo.json");
  game.frames(1);
  h->PlayLoadingCrossPromotion();
  ASSERT_TRUE(h->LoadingVideoImage->texture);
  EXPECT_EQ(h->LoadingVideoImage->texture->name, "Promo_1.png");
  EXPECT_EQ(h->LoadingVideoImage->texture->width(), 8);
  ASSERT_TRUE(h->IconImage->texture);
  EXPECT_EQ(h->IconImage->texture->name, "Icon_1.png");
  EXPECT_EQ(h->AccountNameText->text, "Studio 1");
  game.frames(3);
  // Checked after a few frames, so that a late start of the player would show too.
  EXPECT_FALSE(h->LoadingPromoVideoPlayer->is_playing());
}

// App 1 is marked for loading but has neither video nor icon, and its promo image alone is not
// enough for a still picture. App 0 has an icon and a video but is not marked, so it does not step
// in.
TEST_F(LoadingPromotion, fallback_keeps_the_picture_and_shows_the_fallback_icon_and_clip) {
  cache(app_json(0, "No", true) + "," + app_json(1, "Yes", false), {"Promo_1.png"});
  Game game(data_.path(), "CrossPromoVideo");
  auto* h = game.component<VideoCrossPromotionHandler>();
  h->configFileUrl = server_.url("/promo.json");
  game.frames(1);
  // Taken before the call, so the check compares with whatever the scene had there.
  auto before = h->LoadingVideoImage->texture;
  h->PlayLoadingCrossPromotion();
  EXPECT_EQ(h->LoadingVideoImage->texture, before);
  EXPECT_EQ(h->IconImage->texture, h->PotlIcon);
  EXPECT_EQ(h->LoadingGameNameText->text, "Pelican Orchard Of Tales");
  EXPECT_EQ(h->AccountNameText->text, "POTL");
  game.frames(2);
  EXPECT_TRUE(h->LoadingPromoVideoPlayer->is_playing());
  // Clip tells the fallback apart from a cached video, as is_playing alone would hold for both.
  EXPECT_EQ(h->LoadingPromoVideoPlayer->source, platform::VideoPlayer::Source::Clip);
}

}  // namespace
