// A video's length, frame count, rate and size read from a plain MP4's header boxes, without the
// media libraries: a run that never shows a frame need not map them to know how long a clip plays.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/video_file.h"

namespace engine {

/// Reads byte ranges of a file for the header reader.
class Mp4Bytes {
 public:
  virtual ~Mp4Bytes() = default;
  virtual std::uint64_t size() const = 0;
  /// Fills out from offset; false when the range is not all there.
  virtual bool read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

/// The facts of the one video track of a plain MP4 (one moov, no fragments, no cover picture, no
/// reordered frames, an edit list that shows the whole track or none), exactly as libavformat reports
/// them. nullopt for anything else — other containers, damage, boxes cut short or out of range, values
/// libav would treat specially — so the caller asks libav, whose answer then stays the only one.
std::optional<platform::VideoFileInfo> read_mp4_header(Mp4Bytes& file);
std::optional<platform::VideoFileInfo> read_mp4_header(std::span<const std::uint8_t> file);

/// How many times the header reader vouched for a file in this process (no media library was needed).
long mp4_headers_read();

}  // namespace engine
