// Textures a renderer draws from: images, render textures (2D and cube), and references to either.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/image.h"

namespace platform {

/// Pixel format of a render texture.
enum class RenderTextureFormat { Default = 0, RGBA8 = 1, RGBAHalf = 2 };
/// A flat image or the six faces of a cube.
enum class TextureDimension { Tex2D = 0, Cube = 1 };

/// Cube faces in the engine's order; render calls address face n by the bit 1 << n.
enum class CubeFace { PositiveX = 0, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };
inline constexpr int kAllCubeFaces = 0x3F;

/// An image the GPU draws into. Headless runs keep only its description.
class RenderTexture {
 public:
  /// A 2D render texture; sides are clamped to 1..kMaxTextureSide.
  RenderTexture(int width, int height, int depth_bits, RenderTextureFormat format = RenderTextureFormat::Default);

  int width() const { return width_; }
  int height() const { return height_; }
  /// Bits of the depth buffer (0, 16 or 24).
  int depth_bits() const { return depth_bits_; }
  RenderTextureFormat format() const { return format_; }
  TextureDimension dimension() const { return dimension_; }
  bool is_cube() const { return dimension_ == TextureDimension::Cube; }
  /// Makes it a cube texture (before it is created).
  void set_dimension(TextureDimension d) { dimension_ = d; }
  /// Asks for power-of-two sides on devices that would otherwise round them.
  bool power_of_two = false;
  /// Hidden from the scene and never saved (created by code at run time).
  bool hide_and_dont_save = false;
  std::string name;

  /// Allocates it on the device (the window's renderer does; headless only marks it).
  void create() { created_ = true; released_ = false; }
  /// Frees it on the device; a released texture draws nothing until created again.
  void release() { created_ = false; released_ = true; }
  bool created() const { return created_; }
  bool released() const { return released_; }
  /// Grows every time something renders into it, so a renderer can tell fresh contents.
  std::uint64_t revision() const { return revision_; }
  void mark_rendered() { ++revision_; }

 private:
  int width_, height_, depth_bits_;
  RenderTextureFormat format_;
  TextureDimension dimension_ = TextureDimension::Tex2D;
  bool created_ = false;
  bool released_ = false;
  std::uint64_t revision_ = 0;
};

/// A cube render texture of `size` pixels a side, faces addressed by bit mask.
std::shared_ptr<RenderTexture> make_cube_render_texture(int size, int depth_bits,
                                                        RenderTextureFormat format = RenderTextureFormat::Default);

/// What a material or a global slot holds: an image texture or a render texture (or nothing).
struct TextureRef {
  std::shared_ptr<const Texture> image;
  std::shared_ptr<RenderTexture> render;

  TextureRef() = default;
  TextureRef(std::shared_ptr<const Texture> i) : image(std::move(i)) {}  // NOLINT: either kind converts
  TextureRef(std::shared_ptr<RenderTexture> r) : render(std::move(r)) {}  // NOLINT

  bool empty() const { return !image && !render; }
  /// Identity of the texture held, for "is this the same texture" checks.
  const void* id() const { return render ? static_cast<const void*>(render.get()) : image.get(); }
  bool same_as(const TextureRef& other) const { return id() == other.id(); }
  int width() const { return render ? render->width() : image ? image->width() : 0; }
  int height() const { return render ? render->height() : image ? image->height() : 0; }
  bool is_cube() const { return render && render->is_cube(); }
  const std::string& name() const;
};

}  // namespace platform
