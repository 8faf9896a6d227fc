// The headless video player: real length and frame count from the file, playback in game time, its events.
#include <gtest/gtest.h>

#include "engine/media/video_writer.h"
#include "platform/time.h"
#include "platform/video.h"
#include "tests/crosspromo/crosspromo_test_support.h"

namespace {

using crosspromo_test::Game;
using crosspromo_test::TempDir;

// Checks the video player against clips encoded on the spot, so the expected lengths and frame
// counts follow from the seconds and fps given to the rig. The rig starts a game in a temporary
// folder, writes the clip there, adds a player to an object and counts its prepared and loop point
// events. A test then sets a source, calls prepare or play and steps the game by hand; the outcome
// of a prepare shows only after a frame has run. The folder is declared before the clip path and
// the game because both are built from it.
struct PlayerRig {
  TempDir data;
  std::string video = (data.path() / "clip.mp4").string();
  Game game{data.path(), "Empty"};
  platform::VideoPlayer* player = nullptr;
  int prepared = 0;
  int loops = 0;

  explicit PlayerRig(double seconds = 2.0, int fps = 10) {
    EXPECT_TRUE(game.started());
    std::string error;
    EXPECT_TRUE(engine::write_test_video(video, seconds, fps, 16, 16, &error)) << error;
    player = &platform::create_object("Player").add_component<platform::VideoPlayer>();
    player->add_prepared_listener([this](platform::VideoPlayer&) { ++prepared; });
    player->add_loop_point_listener([this](platform::VideoPlayer&) { ++loops; });
  }
};

TEST(VideoPlayer, prepare_reads_the_real_frame_count_and_reports_on_a_later_frame) {
  PlayerRig rig(2.0, 10);
  rig.player->set_file(rig.video);
  rig.player->prepare();
  EXPECT_EQ(rig.prepared, 0);
  EXPECT_FALSE(rig.player->is_prepared());
  rig.game.frames(1);
  EXPECT_EQ(rig.prepared, 1);
  EXPECT_TRUE(rig.player->is_prepared());
  EXPECT_EQ(rig.player->frame_count(), 20);
  EXPECT_NEAR(rig.player->length(), 2.0, 0.01);
  EXPECT_FALSE(rig.player->is_playing());
  ASSERT_TRUE(rig.player->target_texture);
}

TEST(VideoPlayer, playback_follows_game_time_and_stops_at_the_end_without_looping) {
  PlayerRig rig(2.0, 10);
  rig.player->set_file(rig.video);
  rig.player->play();  // prepares first
  // This frame finishes the prepare and leaves the time at 0, so the three steps after it give 3 x
  // 0.25 = 0.75 s.
  rig.game.frames(1, 0.25f);
  ASSERT_TRUE(rig.player->is_playing());
  rig.game.frames(3, 0.25f);
  EXPECT_DOUBLE_EQ(rig.player->time(), 0.75);
  // 0.75 s at 10 fps is 7.5 frames, rounded down to 7.
  EXPECT_EQ(rig.player->frame(), 7);
  platform::Time::set_time_scale(0);
  rig.game.frames(10, 0.25f);
  EXPECT_DOUBLE_EQ(rig.player->time(), 0.75);
  platform::Time::set_time_scale(1);
  // 0.75 + 4 x 0.25 = 1.75 s, still short of the end; the single step after it lands on 2.0 s and
  // reports.
  rig.game.frames(4, 0.25f);
  EXPECT_EQ(rig.loops, 0);
  rig.game.frames(1, 0.25f);
  EXPECT_EQ(rig.loops, 1);
  EXPECT_TRUE(rig.player->reached_end());
  EXPECT_FALSE(rig.player->is_playing());
  EXPECT_EQ(rig.player->frame(), rig.player->frame_count() - 1);
  // Two more seconds pass over a finished clip, which must not report its end again.
  rig.game.frames(8, 0.25f);
  EXPECT_EQ(rig.loops, 1);
}

TEST(VideoPlayer, looping_wraps_and_tells_every_loop_point) {
  PlayerRig rig(1.0, 8);
  rig.player->set_file(rig.video);
  rig.player->is_looping = true;
  rig.player->play();
  rig.game.frames(1, 0.25f);
  rig.game.frames(10, 0.25f);  // 2.5 s of a 1 s video
  // The end is crossed at 1.0 s and 2.0 s, and the remaining 0.5 s carries over into the third
  // round.
  EXPECT_EQ(rig.loops, 2);
  EXPECT_TRUE(rig.player->is_playing());
  EXPECT_DOUBLE_EQ(rig.player->time(), 0.5);
}

TEST(VideoPlayer, a_missing_or_broken_file_is_an_error_and_never_prepared) {
  PlayerRig rig;
  crosspromo_test::LogLines log;
  rig.player->set_file((rig.data.path() / "absent.mp4").string());
  rig.player->play();
  rig.game.frames(2);
  EXPECT_EQ(rig.prepared, 0);
  EXPECT_FALSE(rig.player->is_playing());
  EXPECT_FALSE(rig.player->error().empty());
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.back().rfind("VideoPlayer: cannot prepare Player", 0), 0u);

  // Clearing the source also forgets the absent file, so the next error speaks of no source at
  // all.
  rig.player->set_clip(nullptr);
  rig.player->prepare();
  rig.game.frames(1);
  EXPECT_EQ(rig.player->error(), "no source");
}

TEST(VideoPlayer, stop_rewinds_and_needs_a_new_prepare) {
  PlayerRig rig;
  rig.player->set_file(rig.video);
  rig.player->play();
  rig.game.frames(5, 0.1f);
  rig.player->stop();
  EXPECT_FALSE(rig.player->is_prepared());
  EXPECT_EQ(rig.player->time(), 0);
  // Further frames must not resume playback by themselves; the prepared count stays at the one
  // from play.
  rig.game.frames(3, 0.1f);
  EXPECT_FALSE(rig.player->is_playing());
  EXPECT_EQ(rig.prepared, 1);
}

}  // namespace

namespace {

TEST(VideoPlayer, preparing_again_reads_the_file_again_only_once_it_changed) {
  PlayerRig rig(2.0, 10);
  rig.player->set_file(rig.video);
  rig.player->prepare();
  rig.game.frames(1);
  ASSERT_EQ(rig.player->frame_count(), 20);
  rig.player->prepare();  // as at a loop point: the same file
  rig.game.frames(1);
  EXPECT_EQ(rig.player->frame_count(), 20);

  // A newer download written over the same path is a new video.
  std::string error;
  ASSERT_TRUE(engine::write_test_video(rig.video, 3.0, 10, 16, 16, &error)) << error;
  rig.player->prepare();
  rig.game.frames(1);
  EXPECT_EQ(rig.player->frame_count(), 30);
  EXPECT_NEAR(rig.player->length(), 3.0, 0.01);
  // Each of the three prepare calls reports, the one for the unchanged file included.
  EXPECT_EQ(rig.prepared, 3);
}

}  // namespace
