// The media libraries (libavformat, libavcodec, libavutil), opened the first time an image or video
// needs them. Linking them would have the loader map them and the hundred-odd libraries they depend
// on before main, on every start, for a game that may never decode a frame.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

// Every libav function the engine calls, by library. Adding a call means adding its name here.
#define AMB_LIBAVUTIL_FUNCTIONS(X)                                                                    \
  X(av_log_set_level) X(av_strerror) X(av_dict_set) X(av_dict_free) X(av_frame_alloc) X(av_frame_free) \
  X(av_frame_get_buffer) X(av_frame_make_writable) X(av_pix_fmt_desc_get)
#define AMB_LIBAVCODEC_FUNCTIONS(X)                                                                      \
  X(avcodec_find_decoder) X(avcodec_find_encoder) X(avcodec_alloc_context3) X(avcodec_free_context)      \
  X(avcodec_open2) X(avcodec_send_packet) X(avcodec_receive_frame) X(avcodec_send_frame)                 \
  X(avcodec_receive_packet) X(avcodec_parameters_from_context) X(av_packet_alloc) X(av_packet_free)      \
  X(av_new_packet) X(av_packet_rescale_ts)
#define AMB_LIBAVFORMAT_FUNCTIONS(X)                                                                    \
  X(avformat_open_input) X(avformat_close_input) X(avformat_find_stream_info) X(av_find_best_stream)    \
  X(av_guess_frame_rate) X(avformat_alloc_output_context2) X(avformat_new_stream) X(avformat_free_context) \
  X(avformat_write_header) X(av_interleaved_write_frame) X(av_write_trailer) X(avio_open2) X(avio_closep)

namespace engine {

/// Entry points of the media libraries, resolved once when they are opened.
struct LibavApi {
#define AMB_LIBAV_POINTER(name) decltype(&::name) name = nullptr;
  AMB_LIBAVUTIL_FUNCTIONS(AMB_LIBAV_POINTER)
  AMB_LIBAVCODEC_FUNCTIONS(AMB_LIBAV_POINTER)
  AMB_LIBAVFORMAT_FUNCTIONS(AMB_LIBAV_POINTER)
#undef AMB_LIBAV_POINTER
};

/// The media libraries, opened (and their logging silenced) on the first call from any thread.
/// nullptr when they cannot be opened, with the reason in *error; later calls give the same answer.
const LibavApi* libav(std::string* error = nullptr);

/// Whether the media libraries have been opened in this process (they are only on first use).
bool libav_loaded();

/// libav's text for an error code (AVERROR), for messages; needs the libraries opened.
std::string libav_error_text(int code);

}  // namespace engine
