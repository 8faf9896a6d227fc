// Images for the game: CPU-side RGBA textures, sprites cut from them, PNG/JPEG decoding.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/math.h"

namespace platform {

/// Largest side a texture may have; decoded images beyond it are refused as corrupt.
inline constexpr int kMaxTextureSide = 8192;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(Rect, Rect) = default;
};

/// A CPU-side RGBA8 texture; the windowed renderer uploads it when drawn.
class Texture {
 public:
  /// An empty texture (0 x 0): load_image or resize gives it pixels. Drawing it draws nothing.
  Texture() = default;
  /// A transparent black texture; each side is clamped to [0, kMaxTextureSide].
  Texture(int width, int height);

  /// Width in pixels.
  int width() const { return width_; }
  /// Height in pixels.
  int height() const { return height_; }
  /// True when the texture has no pixels.
  bool empty() const { return pixels_.empty(); }
  /// width * height * 4 bytes (R, G, B, A), rows top to bottom.
  std::span<const std::uint8_t> pixels() const { return pixels_; }
  /// Writable pixels, same layout; asking for them counts as a change (see revision()).
  std::span<std::uint8_t> mutable_pixels();
  /// Changes the size; contents become transparent black. Sides are clamped as in the constructor.
  void resize(int width, int height);
  /// Replaces size and contents at once; false (texture unchanged) when rgba is not width * height * 4
  /// bytes or a side is out of range.
  bool assign(int width, int height, std::span<const std::uint8_t> rgba);
  /// Grows with every change, so the renderer knows when to upload the texture again.
  std::uint64_t revision() const { return revision_; }

  std::string name;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t revision_ = 0;
};

/// Decodes PNG or JPEG bytes into texture, resizing it to the image (its name is kept). False, with
/// texture unchanged and the reason in *error when given, when the bytes are not a decodable image
/// or a side exceeds kMaxTextureSide.
bool load_image(Texture& texture, std::span<const std::uint8_t> bytes, std::string* error = nullptr);

/// Encodes texture as PNG bytes into out (replacing its contents). False for an empty texture.
bool encode_png(const Texture& texture, std::vector<std::uint8_t>& out);

/// A sprite: a rectangle of a texture (in pixels, origin top left) with a pivot (0..1 of the rect).
struct Sprite {
  std::shared_ptr<const Texture> texture;
  Rect rect;
  Vec2 pivot{0.5f, 0.5f};
  std::string name;
};

/// A sprite covering the whole of a copy of texture (later changes to texture do not show in it).
std::shared_ptr<Sprite> sprite_from_texture(const Texture& texture);

}  // namespace platform
