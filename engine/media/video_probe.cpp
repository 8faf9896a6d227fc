// Reading a video file's length and frame count with libavformat (the engine side of platform/video_file.h).
#include "engine/media/video_probe.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/media/libav_quiet.h"
#include "platform/video_file.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace engine {
namespace {

// Containers a game video may come in. Without this list libav would also open playlists (which pull
// in other files), text files (as ANSI art) and still images, and report them as videos.
constexpr const char* kVideoContainers = "mov,mp4,matroska,webm,avi,mpegts";

// Far beyond any real video; keeps the rounding below in range for corrupt headers.
constexpr std::int64_t kMaxFrames = 1'000'000'000'000;

struct FormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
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

double stream_frame_rate(AVFormatContext& context, AVStream& stream) {
  AVRational rate = stream.avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = av_guess_frame_rate(&context, &stream, nullptr);
  if (rate.num <= 0 || rate.den <= 0) return 0;
  return av_q2d(rate);
}

}  // namespace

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
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fail("no such file");

  engine::quiet_libav_log();
  // "file:" and the protocol list make libav read the path as a local file, never as a URL or a
  // special protocol (concat:, pipe:, http:) spelled into the name.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", engine::kVideoContainers, 0);
  const std::string url = "file:" + path;
  AVFormatContext* opened = nullptr;
  const int open_result = avformat_open_input(&opened, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (open_result < 0) {
    return fail("not a video in a container we read (mp4, mov, mkv, webm, avi, ts): " +
                engine::libav_error_text(open_result));
  }
  engine::FormatContext context(opened);

  const int info_result = avformat_find_stream_info(context.get(), nullptr);
  if (info_result < 0) return fail("unreadable streams (" + engine::libav_error_text(info_result) + ")");
  const int index = av_find_best_stream(context.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return fail("no video stream");
  AVStream& stream = *context->streams[index];
  if ((stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) return fail("only a cover picture");

  VideoFileInfo info;
  info.duration_s = engine::stream_duration_s(*context, stream);
  info.frame_rate = engine::stream_frame_rate(*context, stream);
  info.frame_count = engine::frame_count_of_stream(stream.nb_frames, info.duration_s, info.frame_rate);
  info.width = stream.codecpar->width;
  info.height = stream.codecpar->height;
  if (info.frame_count <= 0 || info.duration_s <= 0) return fail("length unknown");
  if (info.width <= 0 || info.height <= 0) return fail("picture size unknown");
  return info;
}

}  // namespace platform
