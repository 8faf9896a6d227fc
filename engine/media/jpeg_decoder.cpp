// JPEG decoding to RGBA on libavcodec's MJPEG decoder.
#include "engine/media/jpeg_decoder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "engine/media/libav_api.h"
#include "engine/media/libav_handles.h"

namespace engine {
namespace {

// Returns false so that a caller can store its reason and leave in one statement.
bool fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return false;
}

std::uint8_t clamp_byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// How the decoded planes map to RGB.
enum class Layout { kGrey, kYCbCr, kGbr, kUnsupported };

// Accepts just the layouts the two converters below can index. Planar 4:2:0 has three 8-bit
// components with step 1 and becomes kYCbCr; a format with interleaved chroma has step 2 there and
// is refused.
Layout layout_of(const AVPixFmtDescriptor& format) {
  if ((format.flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_ALPHA)) != 0) return Layout::kUnsupported;
  for (int i = 0; i < format.nb_components; ++i) {
    // Step 1 means neighbouring samples are one byte apart, which the converters rely on when they
    // index a row by x.
    if (format.comp[i].depth != 8 || format.comp[i].step != 1) return Layout::kUnsupported;
  }
  const bool planar = (format.flags & AV_PIX_FMT_FLAG_PLANAR) != 0;
  if (format.nb_components == 1) return Layout::kGrey;
  if (format.nb_components != 3 || !planar) return Layout::kUnsupported;
  if ((format.flags & AV_PIX_FMT_FLAG_RGB) != 0) return Layout::kGbr;
  return Layout::kYCbCr;
}

// Full-range BT.601 (what JFIF files hold) in 16.16 fixed point; chroma taken from the sample covering
// each pixel.
void ycbcr_to_rgba(const AVFrame& frame, const AVPixFmtDescriptor& format, bool full_range, std::uint8_t* out) {
  // These are shifts, not divisors. With 4:2:0 both are 1, so the pixel at x 5, y 3 takes its
  // chroma from column 2, row 1.
  const int shift_x = format.log2_chroma_w;
  const int shift_y = format.log2_chroma_h;
  for (int y = 0; y < frame.height; ++y) {
    // Rows are stepped by linesize, as libav may pad them beyond the width. The cast widens the
    // product before it can overflow an int.
    const std::uint8_t* luma = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
    const std::uint8_t* cb = frame.data[1] + static_cast<std::ptrdiff_t>(y >> shift_y) * frame.linesize[1];
    const std::uint8_t* cr = frame.data[2] + static_cast<std::ptrdiff_t>(y >> shift_y) * frame.linesize[2];
    for (int x = 0; x < frame.width; ++x, out += 4) {
      int l = luma[x], u = cb[x >> shift_x] - 128, v = cr[x >> shift_x] - 128;
      if (!full_range) {  // studio range 16..235 / 16..240 stretched to 0..255
        // Luma 16 gives 0 and 235 gives 255. Samples outside the studio range land below 0 or
        // above 255 and are left to clamp_byte.
        l = (l - 16) * 255 / 219;
        u = u * 255 / 224;
        v = v * 255 / 224;
      }
      // 32768 is one half in 16.16, so the shifts below round to nearest. With l 100 and v 50, red
      // is (6553600 + 32768 + 91881 * 50) >> 16 = 170.
      const int scaled = l * 65536 + 32768;
      out[0] = clamp_byte((scaled + 91881 * v) >> 16);
      out[1] = clamp_byte((scaled - 22554 * u - 46802 * v) >> 16);
      out[2] = clamp_byte((scaled + 116130 * u) >> 16);
      out[3] = 255;
    }
  }
}

// For grey all three pointers name plane 0, so each sample is repeated as red, green and blue.
void planes_to_rgba(const AVFrame& frame, Layout layout, std::uint8_t* out) {
  for (int y = 0; y < frame.height; ++y) {
    auto row = [&](int plane) { return frame.data[plane] + static_cast<std::ptrdiff_t>(y) * frame.linesize[plane]; };
    const std::uint8_t* first = row(0);
    // Planar RGB comes as G, B, R.
    const std::uint8_t* blue = layout == Layout::kGbr ? row(1) : first;
    const std::uint8_t* red = layout == Layout::kGbr ? row(2) : first;
    for (int x = 0; x < frame.width; ++x, out += 4) {
      out[0] = red[x];
      out[1] = first[x];
      out[2] = blue[x];
      out[3] = 255;
    }
  }
}

}  // namespace

bool decode_jpeg(std::span<const std::uint8_t> bytes, int max_side, RgbaImage& image, std::string* error) {
  // The size is passed on as an int and libav adds its padding to it, so room for both is kept
  // below INT_MAX.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX) - AV_INPUT_BUFFER_PADDING_SIZE) {
    return fail(error, "bad JPEG size");
  }
  const LibavApi* api = libav(error);
  // libav() has already written the reason to *error.
  if (api == nullptr) return false;
  const LibavApi& av = *api;
  const AVCodec* decoder = av.avcodec_find_decoder(AV_CODEC_ID_MJPEG);
  if (decoder == nullptr) return fail(error, "no JPEG decoder in this libavcodec");
  CodecHandle codec(av.avcodec_alloc_context3(decoder));
  PacketHandle packet(av.av_packet_alloc());
  FrameHandle frame(av.av_frame_alloc());
  if (!codec || !packet || !frame) return fail(error, "out of memory");
  // Refuse the picture before its memory is taken, and refuse damaged data instead of concealing it.
  codec->max_pixels = static_cast<std::int64_t>(max_side) * max_side;
  codec->err_recognition = AV_EF_EXPLODE | AV_EF_BUFFER;
  codec->thread_count = 1;
  if (av.avcodec_open2(codec.get(), decoder, nullptr) < 0) return fail(error, "JPEG decoder does not start");

  if (av.av_new_packet(packet.get(), static_cast<int>(bytes.size())) < 0) return fail(error, "out of memory");
  // The packet gets its own copy because the decoder may read past the end of its input;
  // av_new_packet allocates the padding for that, which the caller's span does not promise.
  std::memcpy(packet->data, bytes.data(), bytes.size());
  int result = av.avcodec_send_packet(codec.get(), packet.get());
  // The null packet starts draining, so the decoder hands over its picture instead of asking for
  // more data.
  if (result >= 0) result = av.avcodec_send_packet(codec.get(), nullptr);  // one picture: no more input
  if (result < 0 && result != AVERROR_EOF) return fail(error, "damaged JPEG (" + libav_error_text(result) + ")");
  result = av.avcodec_receive_frame(codec.get(), frame.get());
  if (result < 0) return fail(error, "damaged JPEG (" + libav_error_text(result) + ")");
  // A decoder can return a frame and still mark it as damaged, so a successful receive is not
  // enough.
  if ((frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 || frame->decode_error_flags != 0) {
    return fail(error, "damaged JPEG");
  }
  // max_pixels bounds the area, not each side: with max_side 8192, a picture of 16384 x 4096 has
  // exactly the permitted area and is stopped here.
  if (frame->width <= 0 || frame->height <= 0 || frame->width > max_side || frame->height > max_side) {
    return fail(error, "too large");
  }

  const AVPixFmtDescriptor* format = av.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
  const Layout layout = format != nullptr ? layout_of(*format) : Layout::kUnsupported;
  if (layout == Layout::kUnsupported) return fail(error, "unsupported JPEG colour layout");

  // The refusals all lie above, so returning false leaves the caller's image as it was.
  image.width = frame->width;
  image.height = frame->height;
  // Both converters advance through this buffer without a bounds check, so it must hold four bytes
  // for every pixel of the frame.
  image.pixels.resize(static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height) * 4);
  if (layout == Layout::kYCbCr) {
    const auto pixel_format = static_cast<AVPixelFormat>(frame->format);
    // The yuvj formats are full range whatever the frame says.
    const bool full_range = frame->color_range == AVCOL_RANGE_JPEG || pixel_format == AV_PIX_FMT_YUVJ420P ||
                            pixel_format == AV_PIX_FMT_YUVJ422P || pixel_format == AV_PIX_FMT_YUVJ444P ||
                            pixel_format == AV_PIX_FMT_YUVJ440P || pixel_format == AV_PIX_FMT_YUVJ411P;
    ycbcr_to_rgba(*frame, *format, full_range, image.pixels.data());
  } else {
    planes_to_rgba(*frame, layout, image.pixels.data());
  }
  return true;
}

}  // namespace engine
