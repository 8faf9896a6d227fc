// A process killed in the middle of a download leaves every cache file whole, and a newer descriptor is
// written only after its media: a start after the kill finds the update not done and runs it again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "crosspromo/video_cross_promotion_handler.h"
#include "platform/files.h"
#include "tests/crosspromo/crosspromo_test_support.h"

namespace {

using crosspromo::VideoCrossPromotionHandler;
using crosspromo_test::bytes_of;
using crosspromo_test::Game;
using crosspromo_test::media;
using crosspromo_test::names_in;
namespace fs = std::filesystem;

class CacheKill : public crosspromo_test::CachedVideoPromotion {
 protected:
  /// Runs a start of the game in a child process that kills itself once ready_to_die holds (checked every frame).
  void run_child_until_killed(const std::function<bool(Game&)>& ready_to_die) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      {
        Game game(data_.path(), "CrossPromoVideo");
        game.component<VideoCrossPromotionHandler>()->configFileUrl = server_.url("/promo.json");
        for (int frame = 0; frame < 100000; ++frame) {
          game.frames(1);
          if (ready_to_die(game)) ::raise(SIGKILL);
          ::usleep(1000);  // the server answers from the parent: give its threads the processor
        }
      }
      ::_exit(7);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
  }
};

TEST_F(CacheKill, killed_during_the_descriptor_download_keeps_the_old_descriptor) {
  server_.set_route("/promo.json", engine::LoopbackRoute::text(descriptor(2)).stalled_at(20));
  int frames_waiting = 0;
  run_child_until_killed([&](Game&) { return ++frames_waiting > 200; });
  EXPECT_EQ(bytes_of(data_.path() / "VideoCrossPromotion.json"), before_descriptor_);
  EXPECT_EQ(bytes_of(data_.path() / "VideoCrossPromo_0.mp4"), before_video_);
  EXPECT_EQ(names_in(data_.path()), before_names_);
}

TEST_F(CacheKill, killed_between_the_descriptor_and_its_media_is_repaired_at_the_next_start) {
  // Version 2 brings another video under the same address; its download stalls part way.
  server_.set_route("/promo.json", engine::LoopbackRoute::text(descriptor(2)));
  server_.set_route("/v.mp4", engine::LoopbackRoute::file_bytes(media("promo_b.mp4").string()).stalled_at(300));
  int frames_after = 0;
  run_child_until_killed([&](Game& game) {
    auto* handler = game.component<VideoCrossPromotionHandler>();
    if (!handler->_currentDesc || handler->_currentDesc->Version != 2) return false;
    // Version 2 is taken and its forced passes run; the icon is in again, the video hangs.
    return ++frames_after > 200;
  });
  // Killed while the video was coming: the cache still says version 1, and holds version 1's video whole.
  EXPECT_EQ(bytes_of(data_.path() / "VideoCrossPromotion.json"), before_descriptor_);
  EXPECT_EQ(bytes_of(data_.path() / "VideoCrossPromo_0.mp4"), before_video_);
  EXPECT_EQ(names_in(data_.path()), before_names_);

  // The next start finds version 2 newer than its cache, fetches every file again, and only then writes it.
  server_.set_route("/v.mp4", engine::LoopbackRoute::file_bytes(media("promo_b.mp4").string()));
  crosspromo_test::LogLines log;
  Game repair(data_.path(), "CrossPromoVideo");
  ASSERT_TRUE(repair.started());
  repair.component<VideoCrossPromotionHandler>()->configFileUrl = server_.url("/promo.json");
  const std::string accepted = descriptor(2);
  ASSERT_TRUE(repair.run_until([&] {
    auto text = platform::read_file_text("VideoCrossPromotion.json");
    return text && *text == accepted;
  }));
  EXPECT_EQ(bytes_of(data_.path() / "VideoCrossPromo_0.mp4"), bytes_of(media("promo_b.mp4")));
  EXPECT_FALSE(log.has("SelfCrossPromo: Downloaded version is not new."));
  EXPECT_EQ(names_in(data_.path()), before_names_);
}

}  // namespace
