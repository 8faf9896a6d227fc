// Assets that scene files name by path under assets/: templates, clips, sprites, textures.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/assets.h"

namespace platform {
struct Sprite;
class Texture;
}  // namespace platform

namespace engine {

/// A parsed template file; instantiating builds objects from it.
class PrefabAsset final : public platform::Prefab {
 public:
  PrefabAsset(std::string path, nlohmann::json root) : path_(std::move(path)), root_(std::move(root)) {}
  const std::string& path() const override { return path_; }
  const nlohmann::json& root() const { return root_; }

 private:
  std::string path_;
  nlohmann::json root_;
};

class AssetCache {
 public:
  /// Files are looked up under `overlay` first (when given), then under `root`.
  explicit AssetCache(std::filesystem::path root, std::filesystem::path overlay = {});
  const std::filesystem::path& root() const { return root_; }

  /// Reads and parses a JSON file under assets/; nullopt with error set on failure.
  std::optional<nlohmann::json> read_json(std::string_view path, std::string& error) const;
  const PrefabAsset* prefab(std::string_view path, std::string& error);
  std::shared_ptr<platform::AudioClip> clip(std::string_view path, std::string& error);
  std::shared_ptr<const platform::Sprite> sprite(std::string_view path, std::string& error);
  std::shared_ptr<platform::Texture> texture(std::string_view path, std::string& error);

  /// The file of an asset path, or an error when the path leaves assets/ or does not exist.
  std::optional<std::filesystem::path> locate(std::string_view path, std::string& error) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path overlay_;
  std::map<std::string, std::unique_ptr<PrefabAsset>, std::less<>> prefabs_;
  std::map<std::string, std::shared_ptr<platform::AudioClip>, std::less<>> clips_;
  std::map<std::string, std::shared_ptr<const platform::Sprite>, std::less<>> sprites_;
  std::map<std::string, std::shared_ptr<platform::Texture>, std::less<>> textures_;
};

}  // namespace engine
