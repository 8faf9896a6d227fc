// Downloads that never end or stall fail with one log line and leave the cache as it was; a more-apps
// update cut short before its images are in is run again, forced, at the next start.
#include <gtest/gtest.h>

#include <string>

#include "crosspromo/self_cross_promotion_handler.h"
#include "crosspromo/video_cross_promotion_handler.h"
#include "platform/files.h"
#include "tests/crosspromo/crosspromo_test_support.h"

namespace {

using crosspromo::SelfCrossPromotionHandler;
using crosspromo::VideoCrossPromotionHandler;
using crosspromo_test::bytes_of;
using crosspromo_test::Game;
using crosspromo_test::LogLines;
using crosspromo_test::media;
using crosspromo_test::TempDir;
namespace fs = std::filesystem;

int lines_starting(const LogLines& log, std::string_view start) {
  int n = 0;
  for (const auto& line : log.lines) n += line.starts_with(start) ? 1 : 0;
  return n;
}

using VideoDownloadFaults = crosspromo_test::CachedVideoPromotion;

TEST_F(VideoDownloadFaults, endless_or_stalled_answers_fail_once_and_keep_the_cache) {
  struct Case {
    const char* what;
    std::string path;  // the route that misbehaves
    engine::LoopbackRoute route;
    std::string error;  // the one web error line
    const char* pass_line;  // the media pass's own line, or nullptr
  };
  const Case cases[] = {
      {"endless descriptor", "/promo.json", engine::LoopbackRoute::endless_body(),
       "SelfCrossPromo: WWW error: Download passed its size cap of 1 MiB", nullptr},
      {"stalled descriptor", "/promo.json", engine::LoopbackRoute::text(descriptor(2)).stalled_at(0),
       "SelfCrossPromo: WWW error: Download stalled: under 10 bytes a second for 30 s", nullptr},
      {"stalled video of a newer descriptor", "/v.mp4",
       engine::LoopbackRoute::file_bytes(media("promo_b.mp4").string()).stalled_at(100),
       "SelfCrossPromo: WWW error: Download stalled: under 10 bytes a second for 30 s",
       "SelfCrossPromo: Failded to load videos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.set_route("/promo.json", engine::LoopbackRoute::text(descriptor(2)));
    server_.set_route(c.path, c.route);
    LogLines log;
    {
      Game game(data_.path(), "CrossPromoVideo");
      game.component<VideoCrossPromotionHandler>()->configFileUrl = server_.url("/promo.json");
      // Game time moves in quarter seconds; the web service waits a moment on its sockets in between.
      ASSERT_TRUE(game.run_until([&] { return lines_starting(log, "SelfCrossPromo: WWW error: ") > 0; },
                                 std::chrono::seconds(30), 0.25f));
      game.frames(240, 0.25f);  // a full minute more: the failure is not repeated
    }
    EXPECT_EQ(lines_starting(log, "SelfCrossPromo: WWW error: "), 1);
    EXPECT_EQ(log.count(c.error), 1);
    if (c.pass_line) {
      EXPECT_EQ(log.count(c.pass_line), 1);
    }
    EXPECT_EQ(bytes_of(data_.path() / "VideoCrossPromo_0.mp4"), before_video_);
    // A failed descriptor changes nothing; a newer one whose video failed is written once its passes have ended.
    EXPECT_EQ(bytes_of(data_.path() / "VideoCrossPromotion.json"),
              c.path == "/promo.json" ? before_descriptor_ : descriptor(2));
  }
}

TEST(MoreAppsRepair, a_fill_cut_short_keeps_the_old_descriptor_and_the_next_start_redoes_it) {
  TempDir data;
  engine::LoopbackServer server;
  ASSERT_TRUE(server.is_running());
  auto descriptor = [&](int version) {
    return "{\"Version\": " + std::to_string(version) + ", \"AppsList-Android\": [{\"AppTitle\": \"A\", \"IconUrl\": \"" +
           server.url("/m0.png") + "\", \"Id\": \"com.a\"}]}";
  };
  server.set_route("/more.json", engine::LoopbackRoute::text(descriptor(1)));
  server.set_route("/m0.png", engine::LoopbackRoute::file_bytes(media("icon.png").string()));
  auto start = [&] {
    auto game = std::make_unique<Game>(data.path(), "CrossPromoMoreApps");
    game->component<SelfCrossPromotionHandler>()->configFileUrl = server.url("/more.json");
    return game;
  };
  {
    auto game = start();
    ASSERT_TRUE(game->run_until([] { return platform::file_exists("SelfCrossPromo_0.png"); }));
    game->frames(3);
  }
  const std::string v1 = bytes_of(data.path() / "Tarn415_SelfCrossPromo.json");
  ASSERT_EQ(v1, descriptor(1));

  // Version 2 has a new image under the same address; the game stops while it is coming.
  server.set_route("/more.json", engine::LoopbackRoute::text(descriptor(2)));
  server.set_route("/m0.png", engine::LoopbackRoute::file_bytes(media("potl_icon.png").string()).stalled_at(10));
  {
    auto game = start();
    auto* handler = game->component<SelfCrossPromotionHandler>();
    ASSERT_TRUE(game->run_until([&] { return handler->_currentDesc && handler->_currentDesc->Version == 2; }));
    game->frames(30);
  }
  EXPECT_EQ(bytes_of(data.path() / "Tarn415_SelfCrossPromo.json"), v1);
  EXPECT_EQ(bytes_of(data.path() / "SelfCrossPromo_0.png"), bytes_of(media("icon.png")));

  // The next start sees version 2 as newer again and fetches its image before writing it.
  server.set_route("/m0.png", engine::LoopbackRoute::file_bytes(media("potl_icon.png").string()));
  LogLines log;
  auto game = start();
  ASSERT_TRUE(game->run_until([&] { return bytes_of(data.path() / "Tarn415_SelfCrossPromo.json") == descriptor(2); }));
  EXPECT_EQ(bytes_of(data.path() / "SelfCrossPromo_0.png"), bytes_of(media("potl_icon.png")));
  EXPECT_FALSE(log.has("SelfCrossPromo: Downloaded version is not new."));
}

}  // namespace
