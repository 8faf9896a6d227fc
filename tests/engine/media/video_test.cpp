// Writing small MP4 files and probing video files for length, frame count and size.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/media/video_probe.h"
#include "engine/media/video_writer.h"
#include "platform/image.h"
#include "platform/video_file.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Gives each test a folder of its own, with helpers that write a real video and then store whole,
// cut or altered copies of its bytes for the probe.
class VideoFiles : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name together keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() /
           ("amb_media_" + std::to_string(::getpid()) + "_" + info->name());
    // An interrupted run may have left a folder behind, and process ids come round again, so the
    // test starts by emptying it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string make_video(const std::string& name, double seconds = 2, int fps = 25) {
    std::string error;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and this helper must
    // return the path.
    EXPECT_TRUE(engine::write_test_video(path(name), seconds, fps, 64, 48, &error)) << error;
    return path(name);
  }

  static std::vector<char> read_all(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Takes a pointer and a length so that a test can store just the first part of a video. Opening
  // the stream for output empties an existing file.
  static void write_all(const std::string& file, const char* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary);
    out.write(data, static_cast<std::streamsize>(size));
  }

  fs::path dir_;
};

TEST_F(VideoFiles, written_video_probes_to_its_length_rate_and_size) {
  struct Case {
    double seconds;
    int fps, width, height;
    long frames;
  };
  // The last column is seconds times rate, for example 0.5 s at 10 fps gives 5 frames.
  const Case cases[] = {
      {2.0, 25, 64, 48, 50},
      {1.0, 30, 32, 32, 30},
      {0.5, 10, 48, 16, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.fps << " fps");
    // Each case writes over the same name, so the probe must report the new contents and not what
    // it found for the previous case.
    const std::string file = path("clip.mp4");
    std::string error;
    ASSERT_TRUE(engine::write_test_video(file, c.seconds, c.fps, c.width, c.height, &error)) << error;
    const auto info = platform::probe_video_file(file, &error);
    ASSERT_TRUE(info.has_value()) << error;
    EXPECT_NEAR(info->duration_s, c.seconds, 0.01);
    EXPECT_EQ(info->frame_count, c.frames);
    EXPECT_NEAR(info->frame_rate, c.fps, 0.01);
    EXPECT_EQ(info->width, c.width);
    EXPECT_EQ(info->height, c.height);
    // A finished video leaves no partial file beside it.
    EXPECT_FALSE(fs::exists(file + ".part"));
  }
}

TEST_F(VideoFiles, files_that_are_not_whole_videos_are_refused_with_a_reason) {
  const std::vector<char> video = read_all(make_video("whole.mp4"));
  // Makes sure that half of the video and its first 64 bytes are both real cuts of a larger file.
  ASSERT_GT(video.size(), 1000u);
  const std::string text = "Just a line of text.\nAnd another.\n";
  write_all(path("notes.txt"), text.data(), text.size());
  write_all(path("notes.mp4"), text.data(), text.size());
  write_all(path("empty.mp4"), "", 0);
  write_all(path("half.mp4"), video.data(), video.size() / 2);
  write_all(path("head.mp4"), video.data(), 64);
  std::vector<std::uint8_t> png;
  // A still picture is a sound file that decodes, so it has to be refused for not being a video
  // rather than for damage.
  ASSERT_TRUE(platform::encode_png(platform::Texture(8, 8), png));
  write_all(path("still.png"), reinterpret_cast<const char*>(png.data()), png.size());
  fs::create_directories(path("folder.mp4"));
  // A playlist would have libav open whole.mp4 on its behalf: a downloaded text must not reach other files.
  const std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nwhole.mp4\n#EXT-X-ENDLIST\n";
  write_all(path("list.m3u8"), playlist.data(), playlist.size());

  // missing.mp4 is never created. The others exist, some with a video's extension over other
  // contents, so the name alone must not decide.
  for (const char* name : {"missing.mp4", "notes.txt", "notes.mp4", "empty.mp4", "half.mp4", "head.mp4",
                           "still.png", "folder.mp4", "list.m3u8"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(platform::probe_video_file(path(name), &error).has_value());
    // The reason must name the file, so that a log line tells which one was refused.
    EXPECT_THAT(error, HasSubstr(name));
  }
}

// Downloaded videos can be cut short or damaged anywhere; whatever libav makes of them, the probe
// answers with sane numbers or an error.
TEST_F(VideoFiles, damaged_videos_never_crash_the_probe) {
  const std::vector<char> video = read_all(make_video("whole.mp4", 1, 10));
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    std::vector<char> damaged = video;
    std::uniform_int_distribution<std::size_t> position(0, damaged.size() - 1);
    // Even rounds cut the file to between 0 and size - 1 bytes; odd rounds keep the length and
    // overwrite bytes. As those rounds are odd, 1 + round % 16 gives even counts: 2 in round 1, 16
    // in round 15.
    if (round % 2 == 0) {
      damaged.resize(position(random));
    } else {
      for (int i = 0; i < 1 + round % 16; ++i) damaged[position(random)] = static_cast<char>(random());
    }
    write_all(path("damaged.mp4"), damaged.data(), damaged.size());
    std::string error;
    const auto info = platform::probe_video_file(path("damaged.mp4"), &error);
    // Either outcome is fine for damaged bytes. What must not happen is an answer with a zero or
    // negative number, or a refusal without a reason.
    if (info) {
      EXPECT_GT(info->frame_count, 0);
      EXPECT_GT(info->duration_s, 0);
      EXPECT_GT(info->width, 0);
      EXPECT_GT(info->height, 0);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

// A looping clip is prepared again at every loop point: only a new version of its file is read again.
TEST_F(VideoFiles, a_probe_is_remembered_per_file_version) {
  // Moves the file's time back an hour, so that it no longer counts as just written and its probe
  // may be remembered.
  auto written_long_ago = [](const std::string& file) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  // Returns how many times files were opened during these probes. The counter runs on across the
  // process, so only the difference counts. A want_frames of 0 stands for a refusal.
  auto opens_for = [](const std::string& file, int probes, long want_frames) {
    const long before = engine::video_file_opens();
    for (int i = 0; i < probes; ++i) {
      std::string error;
      const auto info = platform::probe_video_file(file, &error);
      EXPECT_EQ(info ? info->frame_count : 0, want_frames) << error;
    }
    return engine::video_file_opens() - before;
  };

  const std::string clip = make_video("clip.mp4", 1, 10);
  EXPECT_EQ(opens_for(clip, 3, 10), 3) << "a file written a moment ago may still be written";
  written_long_ago(clip);
  // Five probes, one open: the first reads the file, and the other four get the remembered answer.
  EXPECT_EQ(opens_for(clip, 5, 10), 1);

  // Replaced under the same name (a new download), then rewritten in place at the same size.
  make_video("new.mp4", 2, 10);
  // The new clip has 20 frames against the old 10, so a stale answer shows in the frame count as
  // well as in the number of opens.
  fs::rename(path("new.mp4"), clip);
  written_long_ago(clip);
  EXPECT_EQ(opens_for(clip, 3, 20), 1);
  std::vector<char> bytes = read_all(clip);
  // Overwriting each byte with the same length means that the size cannot reveal the change; the
  // probe has to notice it some other way.
  std::fill(bytes.begin(), bytes.end(), 'x');
  write_all(clip, bytes.data(), bytes.size());
  written_long_ago(clip);
  EXPECT_EQ(opens_for(clip, 3, 0), 1) << "a refusal is remembered too";

  // A file that is not there is refused without an open being counted.
  EXPECT_EQ(opens_for(path("missing.mp4"), 2, 0), 0);
}

// The error pointer is optional, so a refusal must not write through it when the caller passes
// none. The empty path takes the same route.
TEST_F(VideoFiles, probe_without_error_slot_still_refuses) {
  EXPECT_FALSE(platform::probe_video_file(path("missing.mp4")).has_value());
  EXPECT_FALSE(platform::probe_video_file("").has_value());
}

TEST_F(VideoFiles, writer_refuses_bad_arguments_and_leaves_no_file) {
  struct Case {
    const char* name;
    std::string file;
    double seconds;
    int fps, width, height;
  };
  // Each row spoils one argument and keeps the rest usable, so a refusal can be traced to it. The
  // last row shows that the writer does not create folders.
  const Case cases[] = {
      {"odd_width", path("a.mp4"), 1, 25, 63, 48},
      {"tiny_height", path("a.mp4"), 1, 25, 64, 8},
      {"no_frame_rate", path("a.mp4"), 1, 0, 64, 48},
      {"no_length", path("a.mp4"), 0, 25, 64, 48},
      {"negative_length", path("a.mp4"), -2, 25, 64, 48},
      {"missing_folder", path("nowhere/a.mp4"), 1, 25, 64, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(engine::write_test_video(c.file, c.seconds, c.fps, c.width, c.height, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(c.file));
    // The partial file must be gone as well; the check on the final name alone would miss it.
    EXPECT_FALSE(fs::exists(c.file + ".part"));
  }
}

TEST(FrameCount, container_count_wins_else_duration_times_rate_rounded) {
  struct Case {
    std::int64_t container_frames;
    double duration_s, frame_rate;
    long want;
  };
  // The first row disagrees with itself on purpose: 1.0 s at 25 fps would be 25 frames, yet the
  // container's 50 must win. The last two rows lack a length or a rate, and the product is then 0.
  const Case cases[] = {
      {50, 1.0, 25, 50},    // the container's count is the real one
      {0, 2.0, 25, 50},     // no count: duration x rate
      {0, 1.999, 29.97, 60},  // 59.91 rounds up, not down
      {0, 0, 25, 0},
      {0, 2.0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.container_frames << " " << c.duration_s << " " << c.frame_rate);
    EXPECT_EQ(engine::frame_count_of_stream(c.container_frames, c.duration_s, c.frame_rate), c.want);
  }
}

}  // namespace
