/*
 * Loads clips through the mixer on first request and keeps the result by path, failures included,
 * until clear() frees them.
 */
#include "engine/audio/clip_bank.h"

#include "engine/audio/mixer_api.h"

#include "engine/core/asset_cache.h"
#include "platform/log.h"

namespace engine::audio {

ClipBank::~ClipBank() { clear(); }

Mix_Chunk* ClipBank::get(std::string_view path) {
  if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
  std::string error;
  Mix_Chunk* chunk = nullptr;
  if (auto file = assets_.locate(path, error)) {
    ++decodes_;
    chunk = mix().Mix_LoadWAV(file->string().c_str());
    if (!chunk) error = "cannot decode \"" + std::string(path) + "\": " + mix().SDL_GetError();
  }
  if (!chunk) platform::log("audio: " + error);
  // A null is stored too, so the lookup above answers later requests for a bad clip without
  // touching the disk or logging again.
  chunks_.emplace(std::string(path), chunk);
  return chunk;
}

void ClipBank::clear() {
  for (auto& [path, chunk] : chunks_) {
    if (chunk) mix().Mix_FreeChunk(chunk);
  }
  chunks_.clear();
}

}  // namespace engine::audio
