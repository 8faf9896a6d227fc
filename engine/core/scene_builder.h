// Builds objects from scene and template data, validating every field and reference.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "platform/reflect.h"

namespace engine {

class AssetCache;
class PrefabAsset;

class SceneBuilder {
 public:
  SceneBuilder(World& world, AssetCache& assets, std::string file_name);

  /// Builds the objects of a list (a scene's "objects") as roots of `scene` or children of `parent`.
  /// Nothing runs yet: `finish` resolves fields, and the caller activates.
  void build_list(const nlohmann::json& objects, SceneRecord& scene, platform::Transform* parent,
                  const std::string& path);
  /// Builds one object tree (a template's root).
  platform::GameObject* build_object(const nlohmann::json& object, SceneRecord& scene,
                                     platform::Transform* parent, const std::string& path);
  /// Sets every field now that all objects exist; false (with error()) on the first bad one.
  bool finish();
  /// Destroys what was built (after a failure).
  void discard();

  const std::string& error() const { return error_; }
  const std::vector<platform::GameObject*>& roots() const { return roots_; }

 /// The most objects one scene (or one placed template) may build.
  static constexpr std::uint64_t kMaxObjects = 100000;

 private:
  /// What an entry would build, counted without building it: the objects (saturating just past
  /// kMaxObjects) and the template placed in it that makes the most of them.
  struct Expansion {
    std::uint64_t objects = 0;
    const PrefabAsset* heaviest = nullptr;
  };
  Expansion expansion_of(const nlohmann::json& entry, int depth);
  Expansion expansion_of(const PrefabAsset& prefab, int depth);
  Expansion expansion_of_children(const nlohmann::json& children, int depth);
  /// The templates placing each other down to the heaviest, for a message.
  std::string template_chain(const PrefabAsset& from) const;

  /// A template placed with "prefab": its own data refers to objects from its root, by the root's
  /// name in the template file, whatever the placing entry renamed it to.
  struct TemplateScope {
    platform::GameObject* root;
    std::string root_name;
    std::string file;
  };
  struct PendingComponent {
    platform::Component* component;
    const nlohmann::json* data;
    std::string path;
    const TemplateScope* scope;  // nullptr: the data is this file's own
  };
  bool fail(const std::string& path, const std::string& what);
  bool read_transform(const nlohmann::json& object, platform::GameObject& o, const std::string& path);

  World& world_;
  AssetCache& assets_;
  std::string file_;
  std::string error_;
  std::vector<platform::GameObject*> roots_;
  std::vector<platform::GameObject*> all_;
  std::vector<PendingComponent> pending_;
  // Templates nested in this file keep their data alive here while fields resolve.
  std::deque<nlohmann::json> nested_;
  std::deque<TemplateScope> scopes_;
  std::vector<std::string> placing_;  // templates whose children are being built, outermost first
  // Templates counted so far; a template being counted maps to nothing yet (it places itself).
  std::map<const PrefabAsset*, std::optional<Expansion>> expansions_;
  static constexpr int kMaxDepth = 256;
  int depth_ = 0;  // lists of objects being built, one inside the other
  const TemplateScope* scope_ = nullptr;  // where the entry being built comes from
};

}  // namespace engine
