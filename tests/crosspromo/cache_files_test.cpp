// Cache file names and paths, and decoding cached images only from inside the data folder.
#include <gtest/gtest.h>

#include "crosspromo/self_cross_promo_utils.h"
#include "crosspromo/video_cross_promo_utils.h"
#include "platform/files.h"
#include "platform/image.h"
#include "tests/crosspromo/crosspromo_test_support.h"

namespace {

using crosspromo::SelfCrossPromoUtils;
using crosspromo::VideoCrossPromoUtils;
using ImageType = VideoCrossPromoUtils::ImageType;
using crosspromo_test::Game;
using crosspromo_test::TempDir;

// The cache helpers are static and take no folder, so a Game on a temporary data folder has to
// exist before they are called. The first test pins the exact file name for each kind and index,
// and what an unknown image type gives. The second writes real and false images under those names
// and checks that only a decodable one comes back as a texture, then turns it into a sprite.
TEST(CacheFiles, names_lie_directly_in_the_data_folder) {
  TempDir data;
  Game game(data.path(), "Empty");
  const std::string dir = data.path().string() + "/";
  EXPECT_EQ(SelfCrossPromoUtils::GetSettingsFilePath(), dir + "Tarn415_SelfCrossPromo.json");
  EXPECT_EQ(SelfCrossPromoUtils::GetImagePath(12), dir + "SelfCrossPromo_12.png");
  EXPECT_EQ(VideoCrossPromoUtils::GetSettingsFilePath(), dir + "VideoCrossPromotion.json");
  EXPECT_EQ(VideoCrossPromoUtils::GetVideoPath(0), dir + "VideoCrossPromo_0.mp4");
  EXPECT_EQ(VideoCrossPromoUtils::GetImagesPath(3, ImageType::Icon), dir + "Icon_3.png");
  EXPECT_EQ(VideoCrossPromoUtils::GetImagesPath(3, ImageType::Promo), dir + "Promo_3.png");
  // Casting 2 or -1 yields a value that is neither Icon nor Promo, so there is no file name to
  // build and the result is empty.
  EXPECT_FALSE(VideoCrossPromoUtils::GetImagesPath(3, static_cast<ImageType>(2)).has_value());
  EXPECT_EQ(VideoCrossPromoUtils::GetTexture(3, static_cast<ImageType>(-1)), nullptr);
  EXPECT_FALSE(SelfCrossPromoUtils::ConfigFileExists());
  // The bare name lands in the data folder, where the config check then finds it.
  ASSERT_TRUE(platform::write_file_atomic("VideoCrossPromotion.json", "{}"));
  EXPECT_TRUE(VideoCrossPromoUtils::ConfigFileExists());
}

TEST(CacheFiles, cached_images_decode_and_anything_else_is_none) {
  TempDir data;
  Game game(data.path(), "Empty");
  crosspromo_test::LogLines log;
  // Unequal sides would show up a swapped width and height.
  platform::Texture red(3, 2);
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(platform::encode_png(red, png));
  ASSERT_TRUE(platform::write_file_atomic("Icon_0.png", png));
  ASSERT_TRUE(platform::write_file_atomic("Promo_0.png", "<html>not an image</html>"));

  auto icon = VideoCrossPromoUtils::GetTexture(0, ImageType::Icon);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 3);
  EXPECT_EQ(icon->height(), 2);
  // Here the file exists but holds HTML; the next two have no file at all. Callers get null in
  // both situations.
  EXPECT_EQ(VideoCrossPromoUtils::GetTexture(0, ImageType::Promo), nullptr);
  EXPECT_EQ(VideoCrossPromoUtils::GetTexture(1, ImageType::Icon), nullptr);
  EXPECT_EQ(SelfCrossPromoUtils::GetSprite(0), nullptr);
  EXPECT_EQ(SelfCrossPromoUtils::LoadPNG("/etc/passwd"), nullptr);
  EXPECT_EQ(SelfCrossPromoUtils::LoadPNG(data.path().string() + "/../outside.png"), nullptr);

  auto sprite = SelfCrossPromoUtils::SpriteFromTex2d(icon);
  ASSERT_TRUE(sprite);
  EXPECT_NE(sprite->texture.get(), icon.get());  // a copy
  EXPECT_EQ(sprite->rect.width, 3);
  EXPECT_EQ(sprite->pivot.x, 0.5f);
  EXPECT_EQ(SelfCrossPromoUtils::SpriteFromTex2d(nullptr), nullptr);
}

}  // namespace
