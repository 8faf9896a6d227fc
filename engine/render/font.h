// A TrueType font through FreeType: glyphs rasterised on first use into one atlas texture.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/gl.h"

namespace engine {

class Font {
 public:
  struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the atlas
    int width = 0, height = 0;              // pixels
    int left = 0, top = 0;                  // from the pen position to the bitmap's top left (y up)
    float advance = 0;                      // pixels
  };
  static constexpr int kAtlasSide = 1024;

  Font() = default;
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Opens the font file and makes the atlas texture (needs a GL context); false with a reason.
  bool load(const std::string& path, std::string& error);
  /// The glyph of a code point at a pixel size; nullptr when the atlas has no room left.
  const Glyph* glyph(char32_t code_point, int pixel_size);
  /// Distance between two baselines, and from the top of a line to its baseline, in pixels.
  float line_height(int pixel_size) const { return pixel_size * 1.17f; }
  float ascent(int pixel_size) const { return pixel_size * 0.93f; }
  GLuint texture() const { return texture_; }

  /// The next code point of UTF-8 text at i (advanced past it); U+FFFD for a broken sequence.
  static char32_t next_code_point(std::string_view text, std::size_t& i);

 private:
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  GLuint texture_ = 0;
  int pen_x_ = 1, pen_y_ = 1, row_height_ = 0;
  int current_size_ = 0;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace engine
