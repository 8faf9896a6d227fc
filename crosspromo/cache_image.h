// Decoding a cached image file of the data folder into a texture, shared by both promotion caches.
#pragma once

#include <memory>
#include <string>

namespace platform {
class Texture;
}

namespace crosspromo {

/// The decoded PNG (or JPEG) at a full path inside the data folder; nullptr when the file is missing,
/// lies outside the folder or does not decode (logged).
std::shared_ptr<platform::Texture> load_cached_image(const std::string& path);

}  // namespace crosspromo
