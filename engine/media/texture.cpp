// CPU-side textures and sprites cut from them.
#include <algorithm>
#include <cstddef>

#include "platform/image.h"

namespace platform {
namespace {

// Keeps pixels as tightly packed rows of four bytes each and raises revision_ on every resize,
// accepted assign or handout of writable pixels, so a changed number means the content may differ.
// resize() clamps bad sides, while assign() refuses them.
int clamp_side(int side) { return std::clamp(side, 0, kMaxTextureSide); }

std::size_t byte_count(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

}  // namespace

Texture::Texture(int width, int height) { resize(width, height); }

// Counts the handout, not the writes: take a new span for each batch of edits, and after resize()
// or assign(), which can reallocate.
std::span<std::uint8_t> Texture::mutable_pixels() {
  ++revision_;
  return pixels_;
}

void Texture::resize(int width, int height) {
  width_ = clamp_side(width);
  height_ = clamp_side(height);
  // A zero side means no pixels at all, so empty() and the sides agree.
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  // Overwrites old pixels too; nothing survives a resize, even to the same size.
  pixels_.assign(byte_count(width_, height_), 0);
  ++revision_;
}

bool Texture::assign(int width, int height, std::span<const std::uint8_t> rgba) {
  // All checks precede the first write, so false leaves the texture and its revision untouched. A
  // 2 x 3 picture needs exactly 24 bytes.
  if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) return false;
  if (rgba.size() != byte_count(width, height)) return false;
  width_ = width;
  height_ = height;
  pixels_.assign(rgba.begin(), rgba.end());
  ++revision_;
  return true;
}

std::shared_ptr<Sprite> sprite_from_texture(const Texture& texture) {
  auto sprite = std::make_shared<Sprite>();
  // A copy, so later edits to the argument do not reach the sprite.
  sprite->texture = std::make_shared<const Texture>(texture);
  sprite->rect = Rect{0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height())};
  sprite->name = texture.name;
  return sprite;
}

}  // namespace platform
