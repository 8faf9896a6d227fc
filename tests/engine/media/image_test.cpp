// Decoding PNG/JPEG bytes into textures, refusing bad bytes, and sprites as texture snapshots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
  // The values run 11, 48, 85, 122 and so on modulo 256. As 37 is odd, none repeats within 256
  // bytes.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return texture;
}

Bytes png_of(const Texture& texture) {
  Bytes bytes;
  // An ASSERT macro needs a function returning void, so a failure here is recorded and the caller
  // carries on with whatever bytes there are.
  EXPECT_TRUE(platform::encode_png(texture, bytes));
  return bytes;
}

// A smooth two-way ramp: JPEG keeps it close, and a flipped or mirrored decode is far off.
Bytes ramp_pixels(int width, int height, int channels) {
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Both sides must be at least 2, or the division is by zero. For width 48, x = 0 gives 0 and
      // x = 47 gives 255.
      const std::uint8_t ramp[3] = {static_cast<std::uint8_t>(x * 255 / (width - 1)),
                                    static_cast<std::uint8_t>(y * 255 / (height - 1)), 96};
      // Only the first channels values are copied, so a one-channel image keeps just the
      // horizontal ramp.
      pixels.insert(pixels.end(), ramp, ramp + channels);
    }
  }
  return pixels;
}

Bytes jpeg_of(const Bytes& pixels, int width, int height, int channels, int quality) {
  Bytes out;
  // The lambda captures nothing, so it converts to the plain function pointer stb takes; the
  // output vector travels through the context pointer instead.
  auto append = [](void* context, void* data, int size) {
    if (size <= 0) return;
    auto* bytes = static_cast<const std::uint8_t*>(data);
    auto* sink = static_cast<Bytes*>(context);
    // resize and copy rather than insert: GCC 12 at -O2 warns falsely on the inlined insert.
    const std::size_t old_size = sink->size();
    // stb hands over the file in pieces, so each call appends after what is already there.
    sink->resize(old_size + static_cast<std::size_t>(size));
    std::memcpy(sink->data() + old_size, bytes, static_cast<std::size_t>(size));
  };
  EXPECT_NE(stbi_write_jpg_to_func(append, &out, width, height, channels, pixels.data(), quality), 0);
  return out;
}

// Big-endian width in the PNG's header chunk; stb does not check chunk checksums, so the patch is read.
void set_png_width(Bytes& png, std::uint32_t width) {
  // The width sits at bytes 16 to 19, after the 8-byte signature, the chunk length and the chunk
  // type; the height ends at byte 23. A width of 300 is stored as 0, 0, 1, 44.
  ASSERT_GE(png.size(), 24u);
  for (int i = 0; i < 4; ++i) png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
}

TEST(LoadImage, png_round_trip_restores_size_and_pixels_into_an_existing_texture) {
  const Texture source = patterned(5, 3);
  // The starting size differs from the source in both directions, so the load has to replace the
  // size as well as the pixels.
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

TEST(LoadImage, jpeg_decodes_close_to_its_source_opaque) {
  struct Case {
    const char* name;
    // The tolerance is the largest difference allowed in any single colour value, not an average.
    int channels, quality, tolerance;
  };
  // stb writes full-resolution colour above quality 90 and halves the colour resolution below.
  const Case cases[] = {
      {"grey", 1, 95, 4},
      {"colour_full_chroma", 3, 95, 6},
      {"colour_half_chroma", 3, 60, 20},
  };
  constexpr int kWidth = 48, kHeight = 32;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes source = ramp_pixels(kWidth, kHeight, c.channels);
    Texture target;
    std::string error;
    ASSERT_TRUE(platform::load_image(target, jpeg_of(source, kWidth, kHeight, c.channels, c.quality), &error))
        << error;
    ASSERT_EQ(target.width(), kWidth);
    ASSERT_EQ(target.height(), kHeight);
    const auto pixels = target.pixels();
    int worst = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
      for (int channel = 0; channel < 3; ++channel) {
        // A grey source has one value per pixel, compared with red, green and blue alike: pixel 10
        // uses source[10]. With three channels, blue of pixel 10 is source[32].
        const int want = source[static_cast<std::size_t>(i * c.channels + (c.channels == 1 ? 0 : channel))];
        worst = std::max(worst, std::abs(pixels[static_cast<std::size_t>(i * 4 + channel)] - want));
      }
      // JPEG stores no alpha, so the loader has to fill it with 255.
      ASSERT_EQ(pixels[static_cast<std::size_t>(i * 4 + 3)], 255);
    }
    EXPECT_LE(worst, c.tolerance);
  }
}

// An empty data chunk before the image data is legal PNG; Debian's stb mishandles it unless the
// loader drops it first.
TEST(LoadImage, png_with_empty_data_chunk_before_the_image_data_decodes) {
  const Texture source = patterned(4, 3);
  Bytes png = png_of(source);
  // That is 33 bytes: 8 of signature, 12 for the chunk's length, type and checksum, and 13 of
  // header data.
  const std::size_t first_chunk_end = 8 + 12 + 13;  // signature, then IHDR
  // A complete chunk of 12 bytes: length 0, the type, no data, then the four checksum bytes.
  const Bytes empty_idat = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
  png.insert(png.begin() + first_chunk_end, empty_idat.begin(), empty_idat.end());
  Texture target;
  std::string error;
  ASSERT_TRUE(platform::load_image(target, png, &error)) << error;
  EXPECT_THAT(target.pixels(), testing::ElementsAreArray(source.pixels()));
}

TEST(LoadImage, largest_allowed_side_decodes) {
  Texture target;
  // One row is enough to reach the limit on width while keeping the image small.
  ASSERT_TRUE(platform::load_image(target, png_of(Texture(platform::kMaxTextureSide, 1))));
  EXPECT_EQ(target.width(), platform::kMaxTextureSide);
}

TEST(LoadImage, refused_bytes_leave_texture_unchanged_with_a_reason) {
  const Bytes png = png_of(patterned(16, 16));
  const Bytes jpeg = jpeg_of(ramp_pixels(32, 32, 3), 32, 32, 3, 80);
  Bytes too_wide = png_of(Texture(4, 1));
  // Only the header changes; the image data still describes a picture 4 pixels wide.
  set_png_width(too_wide, platform::kMaxTextureSide + 1);
  const std::string text = "<html>not found</html>";
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The cut points follow the PNG layout: the header checksum fills bytes 29 to 32, so a cut at 30
  // splits it and a cut at 33 falls just after it. The closing chunk has no data and takes 12
  // bytes, so dropping them leaves all the image data present.
  const Case cases[] = {
      {"empty", {}},
      {"text", Bytes(text.begin(), text.end())},
      {"png_signature_only", Bytes(png.begin(), png.begin() + 8)},
      {"png_cut_in_half", Bytes(png.begin(), png.begin() + png.size() / 2)},
      {"png_cut_in_the_header_checksum", Bytes(png.begin(), png.begin() + 30)},
      {"png_cut_after_the_header", Bytes(png.begin(), png.begin() + 33)},
      {"png_without_last_chunk", Bytes(png.begin(), png.end() - 12)},
      {"png_too_wide", too_wide},
      {"jpeg_start_marker_only", Bytes{0xFF, 0xD8, 0xFF}},
      {"jpeg_cut_in_half", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new patterned target for every case, so one that was wrongly changed cannot affect the
    // next.
    Texture target = patterned(3, 2);
    const Bytes before(target.pixels().begin(), target.pixels().end());
    const auto revision = target.revision();
    std::string error;
    EXPECT_FALSE(platform::load_image(target, c.bytes, &error));
    EXPECT_FALSE(error.empty());
    // The error must be longer than the fixed prefix, so a bare "image refused: " does not count
    // as a reason.
    EXPECT_GT(error.size(), std::string("image refused: ").size()) << "no reason given: " << error;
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
  const Bytes originals[] = {png_of(patterned(24, 17)), jpeg_of(ramp_pixels(24, 17, 3), 24, 17, 3, 80),
                            jpeg_of(ramp_pixels(24, 17, 1), 24, 17, 1, 95)};
  // The fixed seed repeats the same damage on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(7);
  for (const Bytes& original : originals) {
    for (int round = 0; round < 300; ++round) {
      Bytes damaged = original;
      std::uniform_int_distribution<std::size_t> position(0, damaged.size() - 1);
      // Between 1 and 8 bytes are overwritten: round 7 gives 8, round 8 starts again at 1.
      // Positions may coincide, so fewer bytes may really change.
      const int flips = 1 + round % 8;
      for (int i = 0; i < flips; ++i) damaged[position(random)] = static_cast<std::uint8_t>(random());
      // Every third round also cuts the file to between 0 and size - 1 bytes, so empty input can
      // occur.
      if (round % 3 == 0) damaged.resize(position(random));
      Texture target(1, 1);
      // Either result is accepted, since damage may still leave a readable image. Success must
      // give a size within limits and a matching pixel buffer; failure must leave the 1x1 target's
      // width alone.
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
  // Starts with content to show that a failed encode clears the output rather than leaving old
  // bytes in it.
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
    // Comparing the width alone suffices, because a side of zero or less turns both sides to 0:
    // 7x0 becomes 0x0.
    EXPECT_EQ(texture.empty(), c.want_width == 0);
  }
}

TEST(Texture, assign_refuses_bytes_that_do_not_fit_the_size) {
  Texture texture = patterned(2, 2);
  // A 2x3 texture needs 24 bytes at 4 per pixel; this has 23.
  const Bytes short_by_one(2 * 3 * 4 - 1, 9);
  EXPECT_FALSE(texture.assign(2, 3, short_by_one));
  EXPECT_EQ(texture.height(), 2);
  // No bytes is exactly what 0x3 would need, so a length check alone would let this through; the
  // zero side itself must be refused.
  EXPECT_FALSE(texture.assign(0, 3, {}));
}

TEST(SpriteFromTexture, sprite_is_a_snapshot_covering_the_whole_texture) {
  Texture texture = patterned(6, 4);
  texture.name = "banner";
  const Bytes before(texture.pixels().begin(), texture.pixels().end());
  const auto sprite = platform::sprite_from_texture(texture);

  // Flipping all bits is certain to change the byte. With the resize after it, a sprite that
  // shared the texture would show both a wrong size and wrong pixels.
  texture.mutable_pixels()[0] ^= 0xFF;
  texture.resize(1, 1);

  ASSERT_TRUE(sprite->texture);
  EXPECT_EQ(sprite->texture->width(), 6);
  EXPECT_THAT(sprite->texture->pixels(), testing::ElementsAreArray(before));
  // The rectangle is in pixels and the pivot is a fraction of it, so 0.5, 0.5 is the centre.
  EXPECT_EQ(sprite->rect, (platform::Rect{0, 0, 6, 4}));
  EXPECT_EQ(sprite->pivot, (platform::Vec2{0.5f, 0.5f}));
  EXPECT_EQ(sprite->name, "banner");
}

}  // namespace
