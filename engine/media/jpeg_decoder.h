// JPEG decoding to RGBA on libavcodec's MJPEG decoder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4, rows top to bottom
};

/// Decodes a JPEG (baseline or progressive; grey, YCbCr or RGB) into image. False, with the reason in
/// *error when given, for damaged data, other colour layouts, or a side over max_side.
///
/// libavcodec rather than stb_image, whose JPEG reader in Debian 12 (2.27) overruns its Huffman
/// tables and reads undefined ones on corrupt files; its PNG reader is fine and stays in use.
bool decode_jpeg(std::span<const std::uint8_t> bytes, int max_side, RgbaImage& image, std::string* error);

}  // namespace engine
