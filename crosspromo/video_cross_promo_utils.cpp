// The video promotion cache: file names by index in the data folder, images decoded on demand.
#include "crosspromo/video_cross_promo_utils.h"

#include "crosspromo/cache_image.h"
#include "platform/files.h"

namespace crosspromo {

// Turns an app's index into the names and full paths of its cached video, icon and still image,
// and loads the two pictures as textures. Paths and textures are built from the same name
// functions, so a file saved under a name is found again by index. An ImageType outside the enum
// gives nullopt for a name or path and null for a texture.
std::string VideoCrossPromoUtils::VideoFileName(int index) {
  return "VideoCrossPromo_" + std::to_string(index) + ".mp4";
}

std::optional<std::string> VideoCrossPromoUtils::ImageFileName(int index, ImageType type) {
  switch (type) {
    case ImageType::Icon:
      return "Icon_" + std::to_string(index) + ".png";
    case ImageType::Promo:
      return "Promo_" + std::to_string(index) + ".png";
  }
  // Reached only by a number cast to ImageType, since both named values return inside the switch.
  return std::nullopt;
}

std::string VideoCrossPromoUtils::GetSettingsFilePath() { return platform::data_file_path(MORE_APPS_FILENAME); }

bool VideoCrossPromoUtils::ConfigFileExists() { return platform::file_exists(MORE_APPS_FILENAME); }

std::shared_ptr<platform::Texture> VideoCrossPromoUtils::LoadPNG(const std::string& path) {
  return load_cached_image(path);
}

std::string VideoCrossPromoUtils::GetVideoPath(int index) { return platform::data_file_path(VideoFileName(index)); }

std::optional<std::string> VideoCrossPromoUtils::GetImagesPath(int index, ImageType type) {
  auto name = ImageFileName(index, type);
  if (!name) return std::nullopt;
  return platform::data_file_path(*name);
}

std::shared_ptr<platform::Texture> VideoCrossPromoUtils::GetTexture(int index, ImageType type) {
  auto name = ImageFileName(index, type);
  // The name is tested first because the file check dereferences it.
  if (!name || !platform::file_exists(*name)) return nullptr;
  return LoadPNG(platform::data_file_path(*name));
}

}  // namespace crosspromo
