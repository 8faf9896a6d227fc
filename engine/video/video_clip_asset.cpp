// Video clips that ship under assets/: found by path, refused when outside assets/ or not a readable video.
#include <string>

#include "engine/core/asset_cache.h"
#include "engine/core/engine.h"
#include "platform/video.h"
#include "platform/video_file.h"

namespace platform {

std::shared_ptr<VideoClip> load_video_clip(std::string_view asset_path, std::string& error) {
  if (!engine::Engine::has_current()) {
    error = "no engine to load the video clip \"" + std::string(asset_path) + "\" from";
    return nullptr;
  }
  auto file = engine::Engine::current().assets().locate(asset_path, error);
  if (!file) return nullptr;
  std::string why;
  if (!probe_video_file(file->string(), &why)) {
    error = "not a readable video: \"" + std::string(asset_path) + "\": " + why;
    return nullptr;
  }
  auto clip = std::make_shared<VideoClip>();
  clip->name = std::string(asset_path);
  clip->file_path = file->string();
  return clip;
}

}  // namespace platform
