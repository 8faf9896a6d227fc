// Writes small real MP4 files (a moving gradient) for tests that need videos of a known length.
#include "engine/media/video_writer.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/media/libav_api.h"
#include "engine/media/libav_handles.h"

namespace engine {
namespace {

struct OutputFree {
  void operator()(AVFormatContext* output) const {
    const LibavApi& av = *libav();
    if (output->pb != nullptr) av.avio_closep(&output->pb);
    av.avformat_free_context(output);
  }
};

// A diagonal luma ramp that slides a few pixels per frame, with slowly shifting colour, so every
// frame differs and the encoder produces real motion.
void paint_frame(AVFrame& frame, int index) {
  for (int y = 0; y < frame.height; ++y) {
    std::uint8_t* row = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
    for (int x = 0; x < frame.width; ++x) row[x] = static_cast<std::uint8_t>((x + y + index * 4) & 0xff);
  }
  for (int y = 0; y < frame.height / 2; ++y) {
    std::uint8_t* u = frame.data[1] + static_cast<std::ptrdiff_t>(y) * frame.linesize[1];
    std::uint8_t* v = frame.data[2] + static_cast<std::ptrdiff_t>(y) * frame.linesize[2];
    for (int x = 0; x < frame.width / 2; ++x) {
      u[x] = static_cast<std::uint8_t>((128 + y + index * 2) & 0xff);
      v[x] = static_cast<std::uint8_t>((64 + x + index * 3) & 0xff);
    }
  }
}

// Moves every packet the encoder has ready into the file. 0 or an AVERROR.
int write_ready_packets(const LibavApi& av, AVCodecContext& codec, AVFormatContext& output, AVStream& stream,
                        AVPacket& packet) {
  for (;;) {
    int result = av.avcodec_receive_packet(&codec, &packet);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
    if (result < 0) return result;
    // Without a duration the muxer cannot tell how long the last frame lasts and the file comes out
    // one frame short.
    if (packet.duration <= 0) packet.duration = 1;
    av.av_packet_rescale_ts(&packet, codec.time_base, stream.time_base);
    packet.stream_index = stream.index;
    result = av.av_interleaved_write_frame(&output, &packet);
    if (result < 0) return result;
  }
}

struct Failure {
  std::string what;
};

// Encodes the whole video into file_name. Empty what on success.
Failure encode_video(const LibavApi& av, const std::string& file_name, long frame_count, int fps, int width,
                     int height) {
  auto failed = [](const char* stage, int code) { return Failure{std::string(stage) + ": " + libav_error_text(code)}; };

  AVFormatContext* allocated = nullptr;
  int result = av.avformat_alloc_output_context2(&allocated, nullptr, "mp4", nullptr);
  if (result < 0 || allocated == nullptr) return failed("no mp4 muxer", result);
  std::unique_ptr<AVFormatContext, OutputFree> output(allocated);

  const AVCodec* encoder = av.avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (encoder == nullptr) return Failure{"no mpeg4 encoder in this libavcodec"};
  CodecHandle codec(av.avcodec_alloc_context3(encoder));
  if (!codec) return Failure{"out of memory"};
  codec->width = width;
  codec->height = height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = AVRational{1, fps};
  codec->framerate = AVRational{fps, 1};
  codec->gop_size = 12;
  codec->max_b_frames = 0;
  codec->bit_rate = 400'000;
  if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  result = av.avcodec_open2(codec.get(), encoder, nullptr);
  if (result < 0) return failed("encoder refused the settings", result);

  AVStream* stream = av.avformat_new_stream(output.get(), nullptr);
  if (stream == nullptr) return Failure{"out of memory"};
  stream->time_base = codec->time_base;
  stream->avg_frame_rate = codec->framerate;
  result = av.avcodec_parameters_from_context(stream->codecpar, codec.get());
  if (result < 0) return failed("stream parameters", result);

  // Opened as a plain local file, whatever the name looks like.
  AVDictionary* options = nullptr;
  av.av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + file_name;
  result = av.avio_open2(&output->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
  av.av_dict_free(&options);
  if (result < 0) return failed("cannot create the file", result);
  result = av.avformat_write_header(output.get(), nullptr);
  if (result < 0) return failed("cannot write the header", result);

  FrameHandle frame(av.av_frame_alloc());
  PacketHandle packet(av.av_packet_alloc());
  if (!frame || !packet) return Failure{"out of memory"};
  frame->format = codec->pix_fmt;
  frame->width = width;
  frame->height = height;
  result = av.av_frame_get_buffer(frame.get(), 0);
  if (result < 0) return failed("frame buffer", result);

  for (long index = 0; index < frame_count; ++index) {
    // The encoder may still hold a reference to the previous picture.
    result = av.av_frame_make_writable(frame.get());
    if (result < 0) return failed("frame buffer", result);
    paint_frame(*frame, static_cast<int>(index));
    frame->pts = index;
    result = av.avcodec_send_frame(codec.get(), frame.get());
    if (result < 0) return failed("encoding", result);
    result = write_ready_packets(av, *codec, *output, *stream, *packet);
    if (result < 0) return failed("writing", result);
  }
  // Flush: the encoder hands out what it still holds, then the trailer writes the index.
  result = av.avcodec_send_frame(codec.get(), nullptr);
  if (result < 0) return failed("encoding", result);
  result = write_ready_packets(av, *codec, *output, *stream, *packet);
  if (result < 0) return failed("writing", result);
  result = av.av_write_trailer(output.get());
  if (result < 0) return failed("cannot write the trailer", result);
  result = av.avio_closep(&output->pb);
  if (result < 0) return failed("cannot close the file", result);
  return Failure{};
}

}  // namespace

bool write_test_video(const std::string& path, double seconds, int fps, int width, int height, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error != nullptr) *error = "test video " + path + ": " + reason;
    return false;
  };
  if (path.empty() || path.find('\0') != std::string::npos) return fail("not a file name");
  if (fps < 1 || fps > 120) return fail("frame rate out of range");
  if (width < 16 || width > 1920 || height < 16 || height > 1080 || width % 2 != 0 || height % 2 != 0) {
    return fail("picture size out of range (even sides, 16..1920 x 16..1080)");
  }
  const double frames = seconds * fps;
  if (!(frames >= 0.5) || frames > 120.0 * 3600) return fail("length out of range");

  std::string why;
  const LibavApi* av = libav(&why);
  if (av == nullptr) return fail(why);
  // Written under a temporary name and renamed, so a failure never leaves a half file at path.
  const std::string part = path + ".part";
  const Failure failure = encode_video(*av, part, std::lround(frames), fps, width, height);
  std::error_code ec;
  if (!failure.what.empty()) {
    std::filesystem::remove(part, ec);
    return fail(failure.what);
  }
  std::filesystem::rename(part, path, ec);
  if (ec) {
    const std::string reason = "cannot rename into place: " + ec.message();
    std::filesystem::remove(part, ec);
    return fail(reason);
  }
  return true;
}

}  // namespace engine
