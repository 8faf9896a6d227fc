// FreeType glyphs packed into rows of a single-channel atlas.
#include "engine/render/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace engine {

// Rasterises glyphs through FreeType on first request and packs them in rows into one shared atlas
// texture. load has to succeed first, since glyph returns nullptr while no face is open. After
// that the cache, the pen position and the row height carry over from call to call, and space in
// the atlas is never reclaimed. The destructor needs the GL context still current, and it closes
// the face before the library that owns it.
Font::~Font() {
  if (texture_) glDeleteTextures(1, &texture_);
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

bool Font::load(const std::string& path, std::string& error) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    error = "FreeType did not start";
    return false;
  }
  // Stored before the face is opened, so the destructor releases the library even when the font
  // file fails to open.
  library_ = lib;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
    error = "cannot open the font " + path;
    return false;
  }
  face_ = face;
  glyphs_.reserve(4096);
  scratch_.reserve(256 * 256);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Zeroed texels leave the gaps between glyphs empty, so linear filtering at a glyph's edge
  // blends with nothing.
  std::vector<std::uint8_t> blank(static_cast<std::size_t>(kAtlasSide) * kAtlasSide, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSide, kAtlasSide, 0, GL_RED, GL_UNSIGNED_BYTE, blank.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

const Font::Glyph* Font::glyph(char32_t code_point, int pixel_size) {
  if (!face_) return nullptr;
  pixel_size = std::clamp(pixel_size, 4, 255);
  // The clamp above keeps the size within the low 8 bits, so sizes and code points cannot collide:
  // U+0041 at 14 pixels gives 0x410E.
  const std::uint64_t key = (static_cast<std::uint64_t>(code_point) << 8) | static_cast<std::uint64_t>(pixel_size);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

  auto face = static_cast<FT_Face>(face_);
  if (current_size_ != pixel_size) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size));
    current_size_ = pixel_size;
  }
  if (FT_Load_Char(face, code_point, FT_LOAD_RENDER) != 0) return nullptr;
  const FT_Bitmap& bm = face->glyph->bitmap;
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  // The extra 1 reserves an empty texel after the glyph. At width 30, pen 993 still fits (1024),
  // while 994 starts a new row.
  if (pen_x_ + w + 1 > kAtlasSide) {
    pen_x_ = 1;
    pen_y_ += row_height_ + 1;
    row_height_ = 0;
  }
  if (pen_y_ + h + 1 > kAtlasSide) return nullptr;  // full: such text goes undrawn rather than wrong

  Glyph g;
  g.width = w;
  g.height = h;
  g.left = face->glyph->bitmap_left;
  g.top = face->glyph->bitmap_top;
  // FreeType gives the advance in 64ths of a pixel, so 576 means 9 pixels.
  g.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
  g.u0 = static_cast<float>(pen_x_) / kAtlasSide;
  g.v0 = static_cast<float>(pen_y_) / kAtlasSide;
  g.u1 = static_cast<float>(pen_x_ + w) / kAtlasSide;
  g.v1 = static_cast<float>(pen_y_ + h) / kAtlasSide;
  // A blank glyph such as a space uploads nothing but is still cached for its advance.
  if (w > 0 && h > 0) {
    scratch_.resize(static_cast<std::size_t>(w) * h);
    // FreeType's rows may be padded to pitch bytes, so they are copied into a tight buffer, which
    // the unpack alignment of 1 below relies on.
    for (int row = 0; row < h; ++row)
      std::copy_n(bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch, w, scratch_.data() + static_cast<std::size_t>(row) * w);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, pen_x_, pen_y_, w, h, GL_RED, GL_UNSIGNED_BYTE, scratch_.data());
  }
  pen_x_ += w + 1;
  row_height_ = std::max(row_height_, h);
  // Elements of an unordered_map stay put when it grows, so pointers handed out earlier remain
  // valid.
  return &glyphs_.emplace(key, g).first->second;
}

// Needs i < s.size(). The lead byte sets how many continuation bytes follow and which of its bits
// count: E2 82 AC keeps 2, then 0x82, then gives U+20AC. A byte that breaks the sequence is not
// consumed, so the next call starts on it.
char32_t Font::next_code_point(std::string_view s, std::size_t& i) {
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace engine
