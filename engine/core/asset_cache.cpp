// Loads assets once and keeps them for the life of the engine.
#include "engine/core/asset_cache.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/image.h"

namespace engine {

namespace fs = std::filesystem;

// Turns relative asset paths into files and loaded objects, and keeps each loaded object in a map
// under its path so that later requests share it. Every loader reaches the disk through locate,
// which checks the path and prefers the overlay folder to the root. Templates are built on
// read_json, and sprites on the cached textures. A failure fills in the error text, returns null
// and is not remembered, so the next request tries the disk again.
AssetCache::AssetCache(fs::path root, fs::path overlay) : root_(std::move(root)), overlay_(std::move(overlay)) {}

std::optional<fs::path> AssetCache::locate(std::string_view path, std::string& error) const {
  fs::path rel(path);
  // Joining an absolute path to a folder would replace the folder, and an empty one would name the
  // folder itself.
  if (path.empty() || rel.is_absolute()) {
    error = "asset path must be relative to assets/: \"" + std::string(path) + "\"";
    return std::nullopt;
  }
  for (const auto& part : rel) {
    // Compares whole path parts: "a/../b.json" is refused even though it would stay inside, while
    // "a..b.json" passes.
    if (part == "..") {
      error = "asset path leaves assets/: \"" + std::string(path) + "\"";
      return std::nullopt;
    }
  }
  // With an error code, is_regular_file reports trouble as false instead of throwing, and the file
  // counts as absent.
  std::error_code ec;
  if (!overlay_.empty()) {
    fs::path over = overlay_ / rel;
    // A file absent from the overlay falls through to the root, so the overlay needs to hold only
    // the files it replaces.
    if (fs::is_regular_file(over, ec)) return over;
  }
  fs::path full = root_ / rel;
  if (!fs::is_regular_file(full, ec)) {
    error = "no such asset: \"" + std::string(path) + "\"";
    return std::nullopt;
  }
  return full;
}

// Nothing is cached here: each call reads and parses the file again.
std::optional<nlohmann::json> AssetCache::read_json(std::string_view path, std::string& error) const {
  auto file = locate(path, error);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Scene data is outside input: a parse error is a message with its position, never a throw out of here.
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::exception& e) {
    // Parse errors, and numbers too large for a double (out_of_range).
    error = std::string(path) + ": malformed JSON: " + e.what();
    return std::nullopt;
  }
  return parsed;
}

const PrefabAsset* AssetCache::prefab(std::string_view path, std::string& error) {
  if (auto it = prefabs_.find(path); it != prefabs_.end()) return it->second.get();
  auto json = read_json(path, error);
  if (!json) return nullptr;
  // A template is a file of one root object, or of "objects" with exactly one.
  nlohmann::json root;
  // The "objects" key decides the form: {"objects": [{...}]} yields the inner object, and an
  // object without that key is itself the root. An empty list or two entries is an error.
  if (json->is_object() && json->contains("objects")) {
    const auto& objects = (*json)["objects"];
    if (!objects.is_array() || objects.size() != 1 || !objects[0].is_object()) {
      error = std::string(path) + ": a template holds exactly one root object";
      return nullptr;
    }
    root = objects[0];
  } else if (json->is_object()) {
    root = *json;
  } else {
    error = std::string(path) + ": a template is a JSON object";
    return nullptr;
  }
  auto asset = std::make_unique<PrefabAsset>(std::string(path), std::move(root));
  // Taken before the move below. The map owns the asset on the heap, so the returned pointer stays
  // valid while other templates are added, for as long as the cache keeps its entry.
  const PrefabAsset* raw = asset.get();
  prefabs_.emplace(std::string(path), std::move(asset));
  return raw;
}

namespace {
// Reads the play length of a PCM WAV file; 1 s when the header says nothing useful.
float wav_length(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[44];
  // A file shorter than the 44-byte header fails the read and gets the 1 s default, like one with
  // the wrong marks.
  if (!in.read(header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
    return 1.0f;
  std::uint32_t byte_rate = 0, data_size = 0;
  std::memcpy(&byte_rate, header + 28, 4);
  std::memcpy(&data_size, header + 40, 4);
  // Data bytes over bytes per second: 88200 / 44100 gives 2 s. A zero rate would divide by zero,
  // so it takes the default too.
  return byte_rate > 0 ? static_cast<float>(data_size) / static_cast<float>(byte_rate) : 1.0f;
}
}  // namespace

std::shared_ptr<platform::AudioClip> AssetCache::clip(std::string_view path, std::string& error) {
  if (auto it = clips_.find(path); it != clips_.end()) return it->second;
  auto file = locate(path, error);
  if (!file) return nullptr;
  auto clip = std::make_shared<platform::AudioClip>();
  clip->name = std::string(path);
  // Only the name and the length are filled in here; the sound data is not read. An unusable
  // header does not fail the request, it only gives the default length.
  clip->length_s = wav_length(*file);
  clips_.emplace(std::string(path), clip);
  return clip;
}

std::shared_ptr<platform::Texture> AssetCache::texture(std::string_view path, std::string& error) {
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  auto file = locate(path, error);
  if (!file) return nullptr;
  std::ifstream in(*file, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto texture = std::make_shared<platform::Texture>();
  // Decoding comes before the map insert, so a broken image never becomes a cached texture.
  if (!platform::load_image(*texture, bytes)) {
    error = "not a readable image: \"" + std::string(path) + "\"";
    return nullptr;
  }
  texture->name = std::string(path);
  textures_.emplace(std::string(path), texture);
  return texture;
}

std::shared_ptr<const platform::Sprite> AssetCache::sprite(std::string_view path, std::string& error) {
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
  // Goes through the texture cache under the same path, so asking for both the sprite and the
  // texture decodes the image once. An error from there is passed on unchanged.
  auto tex = texture(path, error);
  if (!tex) return nullptr;
  std::shared_ptr<platform::Sprite> sprite = platform::sprite_from_texture(*tex);
  sprite->name = std::string(path);
  sprites_.emplace(std::string(path), sprite);
  return sprite;
}

}  // namespace engine
