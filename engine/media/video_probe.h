// Reading a video file's length and frame count with libavformat (the engine side of platform/video_file.h).
#pragma once

#include <cstdint>

namespace engine {

/// Frames in a stream: the container's own count when it has one (> 0), else duration x rate, rounded.
long frame_count_of_stream(std::int64_t container_frames, double duration_s, double frame_rate);

/// How many times a video file was opened and read with libavformat in this process. A probe of a file
/// already read (same path, size, time and inode) answers from memory and does not count.
long video_file_opens();

}  // namespace engine
