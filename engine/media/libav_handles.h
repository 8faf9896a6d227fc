// Owning handles for libav's codec objects, so every early return frees what was allocated.
#pragma once

#include <memory>

#include "engine/media/libav_api.h"

namespace engine {

// A handle only ever holds an object the opened libraries made, so libav() is there to free it.
struct CodecFree {
  void operator()(AVCodecContext* codec) const { libav()->avcodec_free_context(&codec); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { libav()->av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { libav()->av_packet_free(&packet); }
};

using CodecHandle = std::unique_ptr<AVCodecContext, CodecFree>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFree>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFree>;

}  // namespace engine
