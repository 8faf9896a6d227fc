// Writes small real MP4 files (a moving gradient) for tests that need videos of a known length.
#pragma once

#include <string>

namespace engine {

/// Writes an MPEG-4 video in an MP4 file at path: round(seconds * fps) frames of width x height
/// (even sides, 16..1920 x 16..1080), fps 1..120. False, with the reason in *error when given and no
/// file left at path, when the arguments are out of range or the file cannot be written.
bool write_test_video(const std::string& path, double seconds, int fps, int width, int height,
                      std::string* error = nullptr);

}  // namespace engine
