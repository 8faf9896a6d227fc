// Cached images are read through the data folder's guarded file access, never by a free path.
#include "crosspromo/cache_image.h"

#include "platform/files.h"
#include "platform/image.h"
#include "platform/log.h"

namespace crosspromo {

std::shared_ptr<platform::Texture> load_cached_image(const std::string& path) {
  std::string folder = platform::persistent_data_path();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) {
    platform::log("SelfCrossPromo: image outside the data folder refused: " + path);
    return nullptr;
  }
  const std::string name = path.substr(folder.size());
  auto bytes = platform::read_file_bytes(name);
  if (!bytes) return nullptr;
  // As an engine texture that starts at 2 x 2 and takes the image's size once loaded.
  auto texture = std::make_shared<platform::Texture>(2, 2);
  texture->name = name;
  std::string error;
  if (!platform::load_image(*texture, *bytes, &error)) {
    platform::log("SelfCrossPromo: cached image " + name + " not loaded: " + error);
    return nullptr;
  }
  return texture;
}

}  // namespace crosspromo
