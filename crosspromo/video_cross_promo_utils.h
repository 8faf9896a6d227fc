// Cache files of the video promotions: the descriptor, one video per app, its icon and its still image.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Texture;
}

namespace crosspromo {

class VideoCrossPromoUtils {
 public:
  enum class ImageType { Icon = 0, Promo = 1 };

  static constexpr const char* MORE_APPS_FILENAME = "VideoCrossPromotion.json";

  /// File names inside the data folder ("VideoCrossPromo_0.mp4", "Icon_0.png", "Promo_0.png").
  static std::string VideoFileName(int index);
  /// nullopt for a value that is not an ImageType.
  static std::optional<std::string> ImageFileName(int index, ImageType type);

  static std::string GetSettingsFilePath();
  static bool ConfigFileExists();
  static std::shared_ptr<platform::Texture> LoadPNG(const std::string& path);
  static std::string GetVideoPath(int index);
  /// Full path of the icon or the still image; nullopt for any other ImageType value.
  static std::optional<std::string> GetImagesPath(int index, ImageType type);
  /// The decoded icon or still image; nullptr when the file is missing or does not decode.
  static std::shared_ptr<platform::Texture> GetTexture(int index, ImageType type);
};

}  // namespace crosspromo
