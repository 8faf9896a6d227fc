// Reading a video file's length and frame count, a plain MP4 from its header and anything else with
// libavformat (the engine side of platform/video_file.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/video_file.h"

namespace engine {

/// Frames in a stream: the container's own count when it has one (> 0), else duration x rate, rounded.
long frame_count_of_stream(std::int64_t container_frames, double duration_s, double frame_rate);

/// How many times a video file was opened and read (by its MP4 header or with libavformat) in this
/// process. A probe of a file already read (same path, size, time and inode) answers from memory and
/// does not count.
long video_file_opens();

/// What libavformat itself makes of a file, never the header reader nor the memory of earlier probes:
/// the reference the header reader's answers are held to.
std::optional<platform::VideoFileInfo> probe_video_file_with_libav(const std::string& path, std::string* error);

}  // namespace engine
