// Cache files of the more-apps promotion: the descriptor and one image per app, and decoding them.
#pragma once

#include <memory>
#include <string>

namespace platform {
class Texture;
struct Sprite;
}  // namespace platform

namespace crosspromo {

class SelfCrossPromoUtils {
 public:
  static constexpr const char* MORE_APPS_FILENAME = "Tarn415_SelfCrossPromo.json";

  /// Name of the image file of an app inside the data folder ("SelfCrossPromo_3.png").
  static std::string ImageFileName(int index);

  static std::string GetSettingsFilePath();
  static bool ConfigFileExists();
  static std::string GetImagePath(int index);
  /// The decoded image at a path in the data folder; nullptr when missing, outside the folder or not an image.
  static std::shared_ptr<platform::Texture> LoadPNG(const std::string& path);
  /// A sprite over a copy of the texture (pivot at the centre); nullptr for no texture.
  static std::shared_ptr<const platform::Sprite> SpriteFromTex2d(const std::shared_ptr<platform::Texture>& texture);
  static std::shared_ptr<const platform::Sprite> GetSprite(int index);
};

}  // namespace crosspromo
