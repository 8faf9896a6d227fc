// The media libraries are not part of the start of a process: the first video or JPEG opens them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/media/libav_api.h"
#include "engine/media/video_writer.h"
#include "platform/image.h"
#include "platform/video_file.h"

namespace {

bool mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  const std::string text{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  return text.find(library) != std::string::npos;
}

// Runs in a fresh process (the death test re-executes the binary), so no earlier test has used
// the libraries. Exit code: 0 when all held, else the number of the first step that did not.
int first_use_opens_the_libraries() {
  if (engine::libav_loaded() || mapped("libavformat") || mapped("libavcodec")) return 1;
  // A PNG decodes without them.
  std::vector<std::uint8_t> png;
  platform::Texture picture(4, 4);
  if (!platform::encode_png(picture, png)) return 2;
  platform::Texture decoded;
  if (!platform::load_image(decoded, png) || decoded.width() != 4) return 2;
  if (engine::libav_loaded() || mapped("libavcodec")) return 3;
  // A video needs them, and they work once opened.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("amb_lazy_" + std::to_string(::getpid()) + ".mp4")).string();
  const bool written = engine::write_test_video(file, 1, 10, 16, 16, nullptr);
  const auto info = platform::probe_video_file(file);
  std::filesystem::remove(file);
  if (!written || !info || info->frame_count != 10) return 4;
  if (!engine::libav_loaded() || !mapped("libavformat")) return 5;
  return 0;
}

// A plain MP4's length comes from its header: a run that only plays clips (never shows a frame) keeps the
// libraries closed. Exit code as above.
int plain_mp4_needs_no_libraries() {
  const auto info = platform::probe_video_file(std::string(AMB_SOURCE_DIR) + "/assets/media/crosspromo/potl.mp4");
  if (!info || info->frame_count != 4 || info->duration_s != 1.0 || info->frame_rate != 4.0) return 1;
  if (engine::libav_loaded() || mapped("libavformat")) return 2;
  // Not a video: libav has the last word, and says why.
  const std::string text =
      (std::filesystem::temp_directory_path() / ("amb_lazy_" + std::to_string(::getpid()) + ".mp4")).string();
  std::ofstream(text) << "not a video";
  std::string error;
  const bool refused = !platform::probe_video_file(text, &error).has_value();
  std::filesystem::remove(text);
  if (!refused || error.find("not a video") == std::string::npos) return 3;
  return engine::libav_loaded() ? 0 : 4;
}

TEST(MediaLibraries, stay_closed_for_a_plain_mp4) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(plain_mp4_needs_no_libraries()), testing::ExitedWithCode(0), "");
}

TEST(MediaLibraries, are_opened_by_the_first_video_not_at_start) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(first_use_opens_the_libraries()), testing::ExitedWithCode(0), "");
}

}  // namespace
