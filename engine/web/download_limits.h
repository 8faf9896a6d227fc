// How far a download may go: a size cap for each kind of download, and how slow a transfer may become.
#pragma once

#include <cstddef>
#include <string>

#include "platform/web.h"

namespace engine {

/// Every limit of the web downloads, in one place.
struct DownloadLimits {
  static constexpr std::size_t kMiB = std::size_t{1024} * 1024;

  std::size_t descriptor_bytes = 1 * kMiB;
  std::size_t image_bytes = 16 * kMiB;
  std::size_t video_bytes = 256 * kMiB;

  // No download has a limit on its total time. One that brings fewer than stall_bytes_per_second
  // on average over a whole stall window (headers count) has stopped moving and fails.
  std::size_t stall_bytes_per_second = 10;
  double stall_window_s = 30.0;
  // The most that one gap between two pumps adds to a stall window: a game that was suspended (or a
  // frame that hung) did not give its downloads the chance to move.
  double stall_step_max_s = 1.0;

  std::size_t cap(platform::DownloadKind kind) const;
};

/// The error text of a download stopped at its cap ("Download passed its size cap of 1 MiB").
std::string cap_error(std::size_t cap);
/// The error text of a stalled download ("Download stalled: under 10 bytes a second for 30 s").
std::string stall_error(const DownloadLimits& limits);

}  // namespace engine
