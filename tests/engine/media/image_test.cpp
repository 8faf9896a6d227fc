// Decoding PNG/JPEG bytes into textures, refusing bad bytes, and sprites as texture snapshots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/image.h"

// The test makes its own JPEGs; static, so it cannot clash with the engine's copy of stb.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

using platform::Texture;
using Bytes = std::vector<std::uint8_t>;

// Every byte differs from its neighbours, alpha included, so a swapped channel or row shows.
Texture patterned(int width, int height) {
  Texture texture(width, height);
  auto pixels = texture.mutable_pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return texture;
}

Bytes png_of(const Texture& texture) {
  Bytes bytes;
  EXPECT_TRUE(platform::encode_png(texture, bytes));
  return bytes;
}

Bytes solid_jpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Bytes rgb;
  for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
  Bytes out;
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<const std::uint8_t*>(data);
    static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
  };
  EXPECT_NE(stbi_write_jpg_to_func(append, &out, width, height, 3, rgb.data(), 95), 0);
  return out;
}

// Big-endian width in the PNG's header chunk; stb does not check chunk checksums, so the patch is read.
void set_png_width(Bytes& png, std::uint32_t width) {
  ASSERT_GE(png.size(), 24u);
  for (int i = 0; i < 4; ++i) png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
}

TEST(LoadImage, png_round_trip_restores_size_and_pixels_into_an_existing_texture) {
  const Texture source = patterned(5, 3);
  Texture target(2, 2);
  target.name = "promo";
  const auto revision = target.revision();
  std::string error;
  ASSERT_TRUE(platform::load_image(target, png_of(source), &error)) << error;
  EXPECT_EQ(target.width(), 5);
  EXPECT_EQ(target.height(), 3);
  EXPECT_THAT(target.pixels(), testing::ElementsAreArray(source.pixels()));
  EXPECT_EQ(target.name, "promo");
  EXPECT_GT(target.revision(), revision);
}

TEST(LoadImage, jpeg_decodes_to_its_size_and_colour_opaque) {
  Texture target;
  std::string error;
  ASSERT_TRUE(platform::load_image(target, solid_jpeg(16, 8, 200, 40, 90), &error)) << error;
  ASSERT_EQ(target.width(), 16);
  ASSERT_EQ(target.height(), 8);
  const auto pixels = target.pixels();
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    ASSERT_NEAR(pixels[i], 200, 6);
    ASSERT_NEAR(pixels[i + 1], 40, 6);
    ASSERT_NEAR(pixels[i + 2], 90, 6);
    ASSERT_EQ(pixels[i + 3], 255);
  }
}

TEST(LoadImage, largest_allowed_side_decodes) {
  Texture target;
  ASSERT_TRUE(platform::load_image(target, png_of(Texture(platform::kMaxTextureSide, 1))));
  EXPECT_EQ(target.width(), platform::kMaxTextureSide);
}

TEST(LoadImage, refused_bytes_leave_texture_unchanged_with_a_reason) {
  const Bytes png = png_of(patterned(16, 16));
  Bytes too_wide = png_of(Texture(4, 1));
  set_png_width(too_wide, platform::kMaxTextureSide + 1);
  const std::string text = "<html>not found</html>";
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"text", Bytes(text.begin(), text.end())},
      {"png_signature_only", Bytes(png.begin(), png.begin() + 8)},
      {"png_cut_in_half", Bytes(png.begin(), png.begin() + png.size() / 2)},
      {"png_without_last_chunk", Bytes(png.begin(), png.end() - 12)},
      {"png_too_wide", too_wide},
      {"jpeg_start_marker_only", Bytes{0xFF, 0xD8, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture target = patterned(3, 2);
    const Bytes before(target.pixels().begin(), target.pixels().end());
    const auto revision = target.revision();
    std::string error;
    EXPECT_FALSE(platform::load_image(target, c.bytes, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(target.width(), 3);
    EXPECT_EQ(target.height(), 2);
    EXPECT_THAT(target.pixels(), testing::ElementsAreArray(before));
    EXPECT_EQ(target.revision(), revision);
  }
}

TEST(LoadImage, too_wide_image_is_refused_as_too_large) {
  Bytes png = png_of(Texture(4, 1));
  set_png_width(png, platform::kMaxTextureSide + 1);
  Texture target;
  std::string error;
  EXPECT_FALSE(platform::load_image(target, png, &error));
  EXPECT_THAT(error, testing::HasSubstr("too large"));
}

// Downloaded images can be damaged anywhere; under the sanitizers this shows stb stays in bounds.
TEST(LoadImage, damaged_images_never_crash) {
  const Bytes originals[] = {png_of(patterned(24, 17)), solid_jpeg(24, 17, 10, 150, 250)};
  std::mt19937 random(7);
  for (const Bytes& original : originals) {
    for (int round = 0; round < 300; ++round) {
      Bytes damaged = original;
      std::uniform_int_distribution<std::size_t> position(0, damaged.size() - 1);
      const int flips = 1 + round % 8;
      for (int i = 0; i < flips; ++i) damaged[position(random)] = static_cast<std::uint8_t>(random());
      if (round % 3 == 0) damaged.resize(position(random));
      Texture target(1, 1);
      if (platform::load_image(target, damaged)) {
        ASSERT_GT(target.width(), 0);
        ASSERT_LE(target.width(), platform::kMaxTextureSide);
        ASSERT_EQ(target.pixels().size(), static_cast<std::size_t>(target.width()) * target.height() * 4);
      } else {
        ASSERT_EQ(target.width(), 1);
      }
    }
  }
}

TEST(EncodePng, empty_texture_gives_no_bytes) {
  Bytes out{1, 2, 3};
  EXPECT_FALSE(platform::encode_png(Texture(), out));
  EXPECT_TRUE(out.empty());
}

TEST(Texture, resize_clears_to_transparent_black) {
  Texture texture = patterned(4, 4);
  texture.resize(3, 2);
  EXPECT_EQ(texture.width(), 3);
  EXPECT_EQ(texture.height(), 2);
  EXPECT_THAT(texture.pixels(), testing::Each(0));
  EXPECT_EQ(texture.pixels().size(), 3u * 2u * 4u);
}

TEST(Texture, sides_are_clamped_and_a_zero_side_means_empty) {
  struct Case {
    int width, height, want_width, want_height;
  };
  const Case cases[] = {
      {-5, 4, 0, 0},
      {7, 0, 0, 0},
      {platform::kMaxTextureSide + 100, 1, platform::kMaxTextureSide, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    Texture texture(c.width, c.height);
    EXPECT_EQ(texture.width(), c.want_width);
    EXPECT_EQ(texture.height(), c.want_height);
    EXPECT_EQ(texture.pixels().size(), static_cast<std::size_t>(c.want_width) * c.want_height * 4);
    EXPECT_EQ(texture.empty(), c.want_width == 0);
  }
}

TEST(Texture, assign_refuses_bytes_that_do_not_fit_the_size) {
  Texture texture = patterned(2, 2);
  const Bytes short_by_one(2 * 3 * 4 - 1, 9);
  EXPECT_FALSE(texture.assign(2, 3, short_by_one));
  EXPECT_EQ(texture.height(), 2);
  EXPECT_FALSE(texture.assign(0, 3, {}));
}

TEST(SpriteFromTexture, sprite_is_a_snapshot_covering_the_whole_texture) {
  Texture texture = patterned(6, 4);
  texture.name = "banner";
  const Bytes before(texture.pixels().begin(), texture.pixels().end());
  const auto sprite = platform::sprite_from_texture(texture);

  texture.mutable_pixels()[0] ^= 0xFF;
  texture.resize(1, 1);

  ASSERT_TRUE(sprite->texture);
  EXPECT_EQ(sprite->texture->width(), 6);
  EXPECT_THAT(sprite->texture->pixels(), testing::ElementsAreArray(before));
  EXPECT_EQ(sprite->rect, (platform::Rect{0, 0, 6, 4}));
  EXPECT_EQ(sprite->pivot, (platform::Vec2{0.5f, 0.5f}));
  EXPECT_EQ(sprite->name, "banner");
}

}  // namespace
