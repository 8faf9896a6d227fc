// A looping clip restarted at every loop point, as the promotions do, reads its file only once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/media/video_probe.h"
#include "engine/media/video_writer.h"
#include "platform/video.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr float kDt = 0.1f;

class LoopingClip : public testing::Test {
 protected:
  LoopingClip() : engine_(engine::EngineConfig{assets_.path().string()}) {
    scene_ = &engine_.world().add_scene("Test");
    engine_.world().set_active_scene(scene_);
  }

  std::string write_video(const std::string& rel, double seconds, int fps) {
    const std::filesystem::path file = assets_.path() / rel;
    std::filesystem::create_directories(file.parent_path());
    std::string error;
    EXPECT_TRUE(engine::write_test_video(file.string(), seconds, fps, 16, 16, &error)) << error;
    // Written long ago, as shipped and downloaded files are by the time they play: a file written a
    // moment ago is read again at each prepare, in case it is still being written.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    return file.string();
  }

  // A player whose loop point stops it and prepares it again, and whose prepare starts it.
  platform::VideoPlayer& restarting_player() {
    platform::GameObject& o = engine_.world().create("Promo", *scene_, nullptr);
    auto& player = static_cast<platform::VideoPlayer&>(
        engine_.world().add_component(o, std::make_unique<platform::VideoPlayer>()));
    player.is_looping = true;
    player.add_prepared_listener([this](platform::VideoPlayer& p) {
      prepared_frame_counts_.push_back(p.frame_count());
      p.play();
    });
    player.add_loop_point_listener([this](platform::VideoPlayer& p) {
      ++loops_;
      p.stop();
      p.prepare();
    });
    engine_.world().activate(o);
    return player;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_.run_frame(kDt);
  }

  test::TempFolder assets_;
  engine::Engine engine_;
  engine::SceneRecord* scene_ = nullptr;
  std::vector<long> prepared_frame_counts_;
  int loops_ = 0;
};

TEST_F(LoopingClip, a_shipped_clip_is_read_once_for_its_load_and_every_loop) {
  write_video("media/loop.mp4", 0.5, 10);
  const long opens = engine::video_file_opens();
  std::string error;
  std::shared_ptr<platform::VideoClip> clip = platform::load_video_clip("media/loop.mp4", error);
  ASSERT_TRUE(clip) << error;

  platform::VideoPlayer& player = restarting_player();
  player.set_clip(clip);
  player.prepare();
  frames(60);  // six seconds of a half-second clip

  EXPECT_GE(loops_, 8);
  EXPECT_EQ(engine::video_file_opens() - opens, 1);
  // Every prepare still reports the file's own frames, on its own frame.
  ASSERT_GE(prepared_frame_counts_.size(), static_cast<std::size_t>(loops_));
  for (long count : prepared_frame_counts_) EXPECT_EQ(count, 5);
  EXPECT_TRUE(player.is_prepared() || !player.is_playing());
  EXPECT_LE(player.time(), player.length());
}

TEST_F(LoopingClip, a_file_replaced_between_loops_is_read_again_with_its_new_length) {
  const std::string file = write_video("cache/promo.mp4", 0.5, 10);
  const long opens = engine::video_file_opens();
  platform::VideoPlayer& player = restarting_player();
  player.set_file(file);
  player.prepare();
  frames(12);
  ASSERT_FALSE(prepared_frame_counts_.empty());
  EXPECT_EQ(prepared_frame_counts_.back(), 5);

  // A new download lands under the same name.
  write_video("cache/promo.mp4", 1.0, 10);
  frames(30);
  EXPECT_EQ(prepared_frame_counts_.back(), 10);
  EXPECT_EQ(engine::video_file_opens() - opens, 2);
}

}  // namespace
