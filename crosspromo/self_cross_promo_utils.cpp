// The more-apps cache: file names by index in the data folder, images decoded on demand.
#include "crosspromo/self_cross_promo_utils.h"

#include "crosspromo/cache_image.h"
#include "platform/files.h"
#include "platform/image.h"

namespace crosspromo {

// Ties an app's index in the descriptor to one image file in the data folder and turns that file
// into a sprite, texture first. A missing or broken image travels through these steps as null
// instead of an error.
std::string SelfCrossPromoUtils::ImageFileName(int index) { return "SelfCrossPromo_" + std::to_string(index) + ".png"; }

std::string SelfCrossPromoUtils::GetSettingsFilePath() { return platform::data_file_path(MORE_APPS_FILENAME); }

bool SelfCrossPromoUtils::ConfigFileExists() { return platform::file_exists(MORE_APPS_FILENAME); }

std::string SelfCrossPromoUtils::GetImagePath(int index) { return platform::data_file_path(ImageFileName(index)); }

std::shared_ptr<platform::Texture> SelfCrossPromoUtils::LoadPNG(const std::string& path) {
  return load_cached_image(path);
}

std::shared_ptr<const platform::Sprite> SelfCrossPromoUtils::SpriteFromTex2d(
    const std::shared_ptr<platform::Texture>& texture) {
  // LoadPNG gives null for an unusable file, so this check lets GetSprite chain the calls without
  // one of its own.
  if (!texture) return nullptr;
  return platform::sprite_from_texture(*texture);
}

std::shared_ptr<const platform::Sprite> SelfCrossPromoUtils::GetSprite(int index) {
  return SpriteFromTex2d(LoadPNG(GetImagePath(index)));
}

}  // namespace crosspromo
