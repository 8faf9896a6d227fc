// Facts about a video file on disk (length, frame count, size), read without playing it.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct VideoFileInfo {
  double duration_s = 0;
  long frame_count = 0;
  double frame_rate = 0;
  int width = 0, height = 0;
};

/// Reads the real duration, frame count and frame rate of a video file (no decoding of frames). An error
/// text in *error when the file is missing or not a video. The path is always taken as a local file.
/// A file read before and not written since is answered from memory, without opening it again.
std::optional<VideoFileInfo> probe_video_file(const std::string& path, std::string* error = nullptr);

}  // namespace platform
