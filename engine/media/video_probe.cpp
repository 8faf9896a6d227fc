// Reading a video file's length and frame count (the engine side of platform/video_file.h): a plain
// MP4 from its header boxes, anything else with libavformat; once per version of a file, as a looping
// clip is prepared again at every loop point.
#include "engine/media/video_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/media/libav_api.h"
#include "engine/media/mp4_header.h"
#include "platform/video_file.h"

namespace engine {
namespace {

// Containers a game video may come in. Without this list libav would also open playlists (which pull
// in other files), text files (as ANSI art) and still images, and report them as videos.
constexpr const char* kVideoContainers = "mov,mp4,matroska,webm,avi,mpegts";

// Far beyond any real video; keeps the rounding below in range for corrupt headers.
constexpr std::int64_t kMaxFrames = 1'000'000'000'000;

// Probes remembered per path; a file rewritten in place gets a new size, time or inode and is read again.
constexpr std::size_t kMaxRemembered = 64;

struct FormatCloser {
  void operator()(AVFormatContext* context) const { libav()->avformat_close_input(&context); }
};
using FormatContext = std::unique_ptr<AVFormatContext, FormatCloser>;

double stream_duration_s(const AVFormatContext& context, const AVStream& stream) {
  double duration = 0;
  if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0 && stream.time_base.den > 0) {
    duration = static_cast<double>(stream.duration) * av_q2d(stream.time_base);
  } else if (context.duration != AV_NOPTS_VALUE && context.duration > 0) {
    duration = static_cast<double>(context.duration) / AV_TIME_BASE;
  }
  return std::isfinite(duration) && duration > 0 ? duration : 0;
}

double stream_frame_rate(const LibavApi& av, AVFormatContext& context, AVStream& stream) {
  AVRational rate = stream.avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = av.av_guess_frame_rate(&context, &stream, nullptr);
  if (rate.num <= 0 || rate.den <= 0) return 0;
  return av_q2d(rate);
}

// What one read of a file found: its facts, or why it is not a video.
struct Probe {
  std::optional<platform::VideoFileInfo> info;
  std::string reason;
};

std::atomic<long>& video_file_opens_counter() {
  static std::atomic<long> opens{0};
  return opens;
}

// A file read by offset for the MP4 header reader.
class ProbeFileBytes final : public Mp4Bytes {
 public:
  // Non-blocking: a pipe put in the file's place since it was checked must not hold the game.
  explicit ProbeFileBytes(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
    struct stat status {};
    if (fd_ >= 0 && ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode))
      size_ = static_cast<std::uint64_t>(status.st_size);
  }
  ~ProbeFileBytes() override {
    if (fd_ >= 0) ::close(fd_);
  }
  ProbeFileBytes(const ProbeFileBytes&) = delete;
  ProbeFileBytes& operator=(const ProbeFileBytes&) = delete;
  bool ok() const { return fd_ >= 0 && size_ > 0; }
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

Probe read_video_file_with_libav(const std::string& path);

Probe read_video_file(const std::string& path) {
  // A plain MP4 is answered from its header; libav (and the hundred libraries it maps) only reads
  // what the header reader does not vouch for, with the same answer it always gave.
  {
    ProbeFileBytes file(path);
    if (file.ok()) {
      if (auto info = read_mp4_header(file)) {
        video_file_opens_counter().fetch_add(1, std::memory_order_relaxed);
        return Probe{info, {}};
      }
    }
  }
  return read_video_file_with_libav(path);
}

Probe read_video_file_with_libav(const std::string& path) {
  auto fail = [](std::string reason) { return Probe{std::nullopt, std::move(reason)}; };
  std::string unavailable;
  const LibavApi* api = libav(&unavailable);
  if (api == nullptr) return fail(unavailable);
  const LibavApi& av = *api;
  video_file_opens_counter().fetch_add(1, std::memory_order_relaxed);
  // "file:" and the protocol list make libav read the path as a local file, never as a URL or a
  // special protocol (concat:, pipe:, http:) spelled into the name.
  AVDictionary* options = nullptr;
  av.av_dict_set(&options, "protocol_whitelist", "file", 0);
  av.av_dict_set(&options, "format_whitelist", kVideoContainers, 0);
  const std::string url = "file:" + path;
  AVFormatContext* opened = nullptr;
  const int open_result = av.avformat_open_input(&opened, url.c_str(), nullptr, &options);
  av.av_dict_free(&options);
  if (open_result < 0) {
    return fail("not a video in a container we read (mp4, mov, mkv, webm, avi, ts): " +
                libav_error_text(open_result));
  }
  FormatContext context(opened);

  const int info_result = av.avformat_find_stream_info(context.get(), nullptr);
  if (info_result < 0) return fail("unreadable streams (" + libav_error_text(info_result) + ")");
  const int index = av.av_find_best_stream(context.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return fail("no video stream");
  AVStream& stream = *context->streams[index];
  if ((stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) return fail("only a cover picture");

  platform::VideoFileInfo info;
  info.duration_s = stream_duration_s(*context, stream);
  info.frame_rate = stream_frame_rate(av, *context, stream);
  info.frame_count = frame_count_of_stream(stream.nb_frames, info.duration_s, info.frame_rate);
  info.width = stream.codecpar->width;
  info.height = stream.codecpar->height;
  if (info.frame_count <= 0 || info.duration_s <= 0) return fail("length unknown");
  if (info.width <= 0 || info.height <= 0) return fail("picture size unknown");
  return Probe{info, {}};
}

// Which version of a file was read: a rewrite changes its size, times or inode.
struct FileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};
  friend bool operator==(const FileVersion& a, const FileVersion& b) {
    auto same = [](const timespec& x, const timespec& y) { return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec; };
    return a.device == b.device && a.inode == b.inode && a.size == b.size && same(a.modified, b.modified) &&
           same(a.changed, b.changed);
  }
};

// File times advance by the clock's tick, so a file written again within the same tick and at the
// same size looks unchanged: a version is only remembered once it has not been written for a while.
constexpr time_t kSettledSeconds = 2;

bool settled(const FileVersion& version) {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  return now.tv_sec - version.modified.tv_sec >= kSettledSeconds;
}

struct Remembered {
  FileVersion version;
  Probe probe;
};

struct ProbeCache {
  std::mutex mutex;
  std::unordered_map<std::string, Remembered> by_path;
};

ProbeCache& probe_cache() {
  static ProbeCache cache;
  return cache;
}

}  // namespace

long video_file_opens() { return video_file_opens_counter().load(std::memory_order_relaxed); }

std::optional<platform::VideoFileInfo> probe_video_file_with_libav(const std::string& path, std::string* error) {
  Probe probe = read_video_file_with_libav(path);
  if (!probe.info && error != nullptr) *error = probe.reason;
  return probe.info;
}

long frame_count_of_stream(std::int64_t container_frames, double duration_s, double frame_rate) {
  if (container_frames > 0) return static_cast<long>(std::min(container_frames, kMaxFrames));
  const double frames = duration_s * frame_rate;
  if (!(frames > 0)) return 0;  // also NaN
  return std::lround(std::min(frames, static_cast<double>(kMaxFrames)));
}

}  // namespace engine

namespace platform {

std::optional<VideoFileInfo> probe_video_file(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& reason) -> std::optional<VideoFileInfo> {
    if (error != nullptr) *error = "video " + path + ": " + reason;
    return std::nullopt;
  };
  if (path.empty() || path.find('\0') != std::string::npos) return fail("not a file name");
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return fail("no such file");
  const engine::FileVersion version{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};

  engine::ProbeCache& cache = engine::probe_cache();
  const std::lock_guard lock(cache.mutex);
  auto known = cache.by_path.find(path);
  if (known != cache.by_path.end() && known->second.version == version) {
    const engine::Probe& probe = known->second.probe;
    if (!probe.info) return fail(probe.reason);
    return probe.info;
  }
  engine::Probe probe = engine::read_video_file(path);
  if (known != cache.by_path.end()) {
    cache.by_path.erase(known);
  } else if (cache.by_path.size() >= engine::kMaxRemembered) {
    cache.by_path.clear();
  }
  const std::optional<VideoFileInfo> result = probe.info ? probe.info : fail(probe.reason);
  if (engine::settled(version)) cache.by_path.emplace(path, engine::Remembered{version, std::move(probe)});
  return result;
}

}  // namespace platform
