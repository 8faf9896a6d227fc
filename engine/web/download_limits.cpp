// The caps by kind and the texts that tell a download stopped at a limit.
#include "engine/web/download_limits.h"

#include <cmath>

namespace engine {
namespace {

std::string describe_bytes(std::size_t bytes) {
  // Only an exact multiple is shortened, so the text never rounds a cap: 16777216 reads "16 MiB",
  // while 1048577 and 0 are written out in bytes.
  if (bytes >= DownloadLimits::kMiB && bytes % DownloadLimits::kMiB == 0)
    return std::to_string(bytes / DownloadLimits::kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string describe_seconds(double seconds) {
  const double whole = std::round(seconds);
  // The small tolerance lets a window such as 30.0 read "30 s" without decimals.
  if (std::abs(seconds - whole) < 1e-9) return std::to_string(static_cast<long long>(whole)) + " s";
  // std::to_string writes six decimals, so 2.5 arrives as "2.500000" and the loop cuts it back to
  // "2.5".
  std::string text = std::to_string(seconds);
  while (!text.empty() && text.back() == '0') text.pop_back();
  return text + " s";
}

}  // namespace

std::size_t DownloadLimits::cap(platform::DownloadKind kind) const {
  switch (kind) {
    case platform::DownloadKind::Descriptor: return descriptor_bytes;
    case platform::DownloadKind::Image: return image_bytes;
    case platform::DownloadKind::Video: return video_bytes;
  }
  // Reached only by a value cast from outside the enumerators; the switch has no default.
  return descriptor_bytes;  // not a kind: the smallest cap
}

std::string cap_error(std::size_t cap) { return "Download passed its size cap of " + describe_bytes(cap); }

std::string stall_error(const DownloadLimits& limits) {
  return "Download stalled: under " + std::to_string(limits.stall_bytes_per_second) + " bytes a second for " +
         describe_seconds(limits.stall_window_s);
}

}  // namespace engine
