// The decoded samples of the clips the mixer plays: each file is decoded once, at its first play.
#pragma once

#include <map>
#include <string>
#include <string_view>

struct Mix_Chunk;

namespace engine {

class AssetCache;

namespace audio {

class ClipBank {
 public:
  explicit ClipBank(AssetCache& assets) : assets_(assets) {}
  ~ClipBank();
  ClipBank(const ClipBank&) = delete;
  ClipBank& operator=(const ClipBank&) = delete;

  /// The samples of the clip at `path` under assets/ (WAV or OGG), or null when it cannot be
  /// read; a file that fails is logged once and not tried again.
  Mix_Chunk* get(std::string_view path);
  /// How many files were decoded (each at most once).
  int decodes() const { return decodes_; }
  /// Frees every decoded clip; the mixer must have halted the channels playing them.
  void clear();

 private:
  AssetCache& assets_;
  std::map<std::string, Mix_Chunk*, std::less<>> chunks_;  // null: the file failed
  int decodes_ = 0;
};

}  // namespace audio
}  // namespace engine
