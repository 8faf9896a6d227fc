// Video clips that ship under assets/: found by path and refused when outside assets/ or missing.
// The file is read when a player prepares the clip, not when a scene names it: a scene that never
// plays its clip never opens the media libraries.
#include <string>

#include "engine/core/asset_cache.h"
#include "engine/core/engine.h"
#include "platform/video.h"

namespace platform {

std::shared_ptr<VideoClip> load_video_clip(std::string_view asset_path, std::string& error) {
  if (!engine::Engine::has_current()) {
    error = "no engine to load the video clip \"" + std::string(asset_path) + "\" from";
    return nullptr;
  }
  auto file = engine::Engine::current().assets().locate(asset_path, error);
  if (!file) return nullptr;  // also when it is not a file
  auto clip = std::make_shared<VideoClip>();
  clip->name = std::string(asset_path);
  clip->file_path = file->string();
  return clip;
}

}  // namespace platform
