// Scene data to objects. Errors name the file, the object path and the field.
#include "engine/core/scene_builder.h"

#include <algorithm>

#include "engine/core/asset_cache.h"
#include "engine/core/object_access.h"
#include "platform/image.h"

namespace engine {

using nlohmann::json;
using platform::GameObject;
using A = ObjectAccess;

namespace {

/// Resolves references inside one file: object paths from its roots (or from the root of a
/// template placed in it), assets through the cache.
class FileResolver final : public platform::RefResolver {
 public:
  // Keeps references to both, so the root list and the cache must outlive the resolver.
  FileResolver(const std::vector<GameObject*>& roots, AssetCache& assets) : roots_(roots), assets_(assets) {}
  /// Paths of the data that follows start at this template's root; nullptr: at the file's roots.
  void set_root(GameObject* root, std::string_view root_name) {
    root_ = root;
    // Only a view is kept, so the string behind it must live as long as this root is in use;
    // finish() passes names held by the template scopes.
    root_name_ = root_name;
  }

  // Walks the path one name at a time. For "/Car/Wheel" (10 characters) pos 1 gives "Car", pos 5
  // gives "Wheel", and pos 11 ends the loop. With <= in the loop condition, "/" and a trailing '/'
  // yield an empty last name, which no built object has, so they end in an error and not in a
  // partial match.
  GameObject* object(std::string_view ref, std::string& error) override {
    if (ref.empty() || ref[0] != '/') {
      error = "object paths start with '/': \"" + std::string(ref) + "\"";
      return nullptr;
    }
    GameObject* current = nullptr;
    std::size_t pos = 1;
    while (pos <= ref.size()) {
      std::size_t end = ref.find('/', pos);
      if (end == std::string_view::npos) end = ref.size();
      std::string_view part = ref.substr(pos, end - pos);
      GameObject* next = nullptr;
      if (current) {
        if (platform::Transform* t = current->transform().find(part)) next = &t->game_object();
      } else if (root_) {
        // Compared with the name the template file gives its root, not the object's current one. A
        // template root "Car" placed under the name "Ambulance" is still reached by its own
        // "/Car/..." paths.
        if (part == root_name_) next = root_;
      } else {
        for (GameObject* r : roots_)
          if (r->name() == part) {
            next = r;
            break;
          }
      }
      if (!next) {
        error = "no object at \"" + std::string(ref) + "\"";
        return nullptr;
      }
      current = next;
      pos = end + 1;
    }
    return current;
  }
  const platform::Prefab* prefab(std::string_view path, std::string& error) override {
    return assets_.prefab(path, error);
  }
  std::shared_ptr<platform::AudioClip> clip(std::string_view path, std::string& error) override {
    return assets_.clip(path, error);
  }
  std::shared_ptr<const platform::Sprite> sprite(std::string_view path, std::string& error) override {
    return assets_.sprite(path, error);
  }
  std::shared_ptr<platform::Texture> texture(std::string_view path, std::string& error) override {
    return assets_.texture(path, error);
  }

 private:
  const std::vector<GameObject*>& roots_;
  AssetCache& assets_;
  GameObject* root_ = nullptr;
  std::string_view root_name_;
};

}  // namespace

SceneBuilder::SceneBuilder(World& world, AssetCache& assets, std::string file_name)
    : world_(world), assets_(assets), file_(std::move(file_name)) {
}

namespace {
std::uint64_t capped_sum(std::uint64_t a, std::uint64_t b) {
  return std::min(a + b, SceneBuilder::kMaxObjects + 1);  // both are at most the cap + 1: no overflow
}
}  // namespace

// Adds up the objects of all entries and remembers the template behind the largest single one, for
// the error message. Data that is not a list counts as nothing, as build_list reports it.
SceneBuilder::Expansion SceneBuilder::expansion_of_children(const json& children, int depth) {
  Expansion total;
  if (!children.is_array()) return total;
  std::uint64_t heaviest_objects = 0;
  for (const json& child : children) {
    const Expansion e = expansion_of(child, depth + 1);
    total.objects = capped_sum(total.objects, e.objects);
    // Strictly greater, so the first of equally large entries is kept. Entries without a template
    // add to the total but never become the heaviest.
    if (e.heaviest != nullptr && e.objects > heaviest_objects) {
      heaviest_objects = e.objects;
      total.heaviest = e.heaviest;
    }
    // The sum is already over the limit, and counting more could not change the verdict.
    if (total.objects > kMaxObjects) break;
  }
  return total;
}

SceneBuilder::Expansion SceneBuilder::expansion_of(const PrefabAsset& prefab, int depth) {
  // The entry goes in without a value first, which marks the template as being counted; a finished
  // count replaces it. Later placements of the same template then cost one lookup.
  auto [it, added] = expansions_.try_emplace(&prefab);
  // A template met again while counting it places itself: the build says so, the count stops here.
  if (!added) return it->second.value_or(Expansion{1, &prefab});
  const json& root = prefab.root();
  Expansion e{1, nullptr};
  if (root.contains("children")) {
    const Expansion children = expansion_of_children(root["children"], depth);
    e.objects = capped_sum(1, children.objects);
    e.heaviest = children.heaviest;
  }
  // Looked up afresh and not written through the iterator, since counting the children may have
  // added other templates to the map.
  expansions_[&prefab] = e;
  return e;
}

// Follows the build's override rule: an entry's own "children" replace the template's, so only
// those are counted. Otherwise an entry placing a template with three plain children counts 1 + 3
// = 4.
SceneBuilder::Expansion SceneBuilder::expansion_of(const json& entry, int depth) {
  // Entries the build will refuse anyway count as one object.
  if (!entry.is_object() || depth > kMaxDepth) return {1, nullptr};
  const PrefabAsset* prefab = nullptr;
  if (auto it = entry.find("prefab"); it != entry.end() && it->is_string()) {
    std::string ignored;
    // The message is dropped because build_object loads the same path again and reports the
    // failure with its place in the file.
    prefab = assets_.prefab(it->get_ref<const std::string&>(), ignored);
  }
  if (entry.contains("children")) {
    const Expansion children = expansion_of_children(entry["children"], depth);
    return {capped_sum(1, children.objects), children.heaviest};
  }
  if (!prefab) return {1, nullptr};
  const Expansion e = expansion_of(*prefab, depth);
  // Names the placed template itself as the heaviest, so that template_chain can go on from its
  // own count.
  return {e.objects, prefab};
}

// Lists the templates being placed right now, then follows the heaviest link from one template to
// the next, giving text such as "a > b > c".
std::string SceneBuilder::template_chain(const PrefabAsset& from) const {
  std::string chain;
  for (const std::string& outer : placing_) chain += outer + " > ";
  const PrefabAsset* at = &from;
  for (int n = 0; at != nullptr; ++n) {
    // Templates that place each other in a ring link back to one another, so the walk needs a
    // limit of its own.
    if (n == kMaxDepth) return chain + "...";
    chain += at->path();
    auto it = expansions_.find(at);
    const PrefabAsset* next = it != expansions_.end() && it->second ? it->second->heaviest : nullptr;
    // A template placing itself directly has itself as the heaviest; naming it once is enough.
    if (next == at) break;
    at = next;
    if (at) chain += " > ";
  }
  return chain;
}

// Keeps the first error only, since later ones tend to follow from it. Returns false so that
// callers can report and leave in one statement; those returning a pointer add ", nullptr".
bool SceneBuilder::fail(const std::string& path, const std::string& what) {
  if (error_.empty()) error_ = file_ + ": " + (path.empty() ? "" : path + ": ") + what;
  return false;
}

void SceneBuilder::build_list(const json& objects, SceneRecord& scene, platform::Transform* parent,
                              const std::string& path) {
  if (!objects.is_array()) {
    fail(path, "\"objects\" and \"children\" are lists of objects");
    return;
  }
  // Each level of nesting costs stack; no real scene comes near this, a hostile file would crash.
  if (depth_ == kMaxDepth) {
    fail(path, "objects nested more than " + std::to_string(kMaxDepth) + " levels deep");
    return;
  }
  ++depth_;
  for (const json& o : objects) {
    // One failure stops the remaining siblings at every level, as each enclosing list makes the
    // same check.
    if (!error_.empty()) break;
    build_object(o, scene, parent, path);
  }
  --depth_;
}

// Starts from the current local values, so a missing key leaves its part as it was. All three are
// decoded before any is stored, and a bad value therefore changes nothing on the object.
bool SceneBuilder::read_transform(const json& object, GameObject& o, const std::string& path) {
  platform::NullResolver none;
  platform::Vec3 p = o.transform().local_position();
  platform::Quat r = o.transform().local_rotation();
  platform::Vec3 s = o.transform().local_scale();
  // The untyped pointer lets vectors and the quaternion share one table; each decode function must
  // cast back to the type its out really points to.
  struct Part {
    const char* key;
    std::string (*decode)(const json&, void*, platform::RefResolver&);
    void* out;
  } parts[] = {
      {"position", [](const json& j, void* v, platform::RefResolver& res) {
         return platform::Codec<platform::Vec3>::decode(j, *static_cast<platform::Vec3*>(v), res);
       }, &p},
      {"rotation", [](const json& j, void* v, platform::RefResolver& res) {
         return platform::Codec<platform::Quat>::decode(j, *static_cast<platform::Quat*>(v), res);
       }, &r},
      {"scale", [](const json& j, void* v, platform::RefResolver& res) {
         return platform::Codec<platform::Vec3>::decode(j, *static_cast<platform::Vec3*>(v), res);
       }, &s},
  };
  for (const Part& part : parts) {
    if (!object.contains(part.key)) continue;
    std::string e = part.decode(object[part.key], part.out, none);
    if (!e.empty()) return fail(path, std::string(part.key) + ": " + e);
  }
  A::set_local(o.transform(), p, r, s);
  return true;
}

// Creates one object and, through build_list, everything below it. Component fields are only
// queued for finish(). On failure it returns nullptr but leaves what was already created in the
// world, recorded for discard() to remove.
GameObject* SceneBuilder::build_object(const json& object, SceneRecord& scene, platform::Transform* parent,
                                       const std::string& parent_path) {
  if (!object.is_object()) return fail(parent_path, "an object entry must be a JSON object"), nullptr;
  static const char* const kKeys[] = {"name", "tag", "layer", "active", "position", "rotation",
                                      "scale", "components", "children", "prefab"};
  // Refusing unknown keys turns a misspelt "positon" into an error; otherwise the object would
  // quietly stay at its default place.
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* k : kKeys) known = known || key == k;
    if (!known) return fail(parent_path, "unknown object key \"" + key + "\""), nullptr;
  }

  // An entry with "prefab" instantiates that template here; its own keys override the root's.
  const json* data = &object;
  const PrefabAsset* prefab = nullptr;
  if (object.contains("prefab")) {
    if (!object["prefab"].is_string()) return fail(parent_path, "\"prefab\" must be a path"), nullptr;
    std::string e;
    prefab = assets_.prefab(object["prefab"].get<std::string>(), e);
    if (!prefab) return fail(parent_path, e), nullptr;
    // A template that places itself, directly or through others, would never end.
    if (std::find(placing_.begin(), placing_.end(), prefab->path()) != placing_.end()) {
      const bool named = object.contains("name") && object["name"].is_string();
      const std::string entry = named ? parent_path + "/" + object["name"].get<std::string>() : parent_path;
      return fail(entry, "template \"" + prefab->path() + "\" places itself"), nullptr;
    }
    // Counted before anything is built: templates placing each other a few times each multiply
    // beyond any memory, and the count costs one visit per template.
    const Expansion grows = expansion_of(object, depth_);
    // The count includes this entry itself, so a placement that brings the scene to exactly
    // kMaxObjects still passes.
    if (capped_sum(all_.size(), grows.objects) > kMaxObjects) {
      const bool named = object.contains("name") && object["name"].is_string();
      const std::string entry = named ? parent_path + "/" + object["name"].get<std::string>() : parent_path;
      return fail(entry, "placing template \"" + prefab->path() + "\" here would make the scene more than " +
                             std::to_string(kMaxObjects) + " objects; templates placing each other: " +
                             template_chain(object.contains("children") && grows.heaviest ? *grows.heaviest
                                                                                           : *prefab)),
             nullptr;
    }
    // Overrides work on whole keys, without merging inside them: an entry with one component
    // replaces a template's list of three.
    json merged = prefab->root();
    for (const auto& [key, value] : object.items())
      if (key != "prefab") merged[key] = value;
    // The merged data must outlive this call and keep its address while nested templates add more,
    // because pending_ holds pointers to its component entries until finish().
    nested_.push_back(std::move(merged));
    data = &nested_.back();
  }
  const json& d = *data;

  // Checked on the merged data, so an entry placing a template may leave the name to the template.
  if (!d.contains("name") || !d["name"].is_string()) return fail(parent_path, "every object needs a \"name\""), nullptr;
  if (const std::string& name = d["name"].get_ref<const std::string&>(); name.empty() || name.find('/') != std::string::npos)
    return fail(parent_path, "object name \"" + name + "\": a name is not empty and holds no '/', so a path can reach it"),
           nullptr;
  const std::string path = parent_path + "/" + d["name"].get<std::string>();
  // The earlier count runs only for templates; this check also stops plain objects at the limit.
  if (all_.size() >= kMaxObjects)
    return fail(path, "the scene holds more than " + std::to_string(kMaxObjects) + " objects"), nullptr;
  GameObject& o = world_.create(d["name"].get<std::string>(), scene, parent);
  all_.push_back(&o);
  if (!parent) roots_.push_back(&o);

  // The template's own components and children refer to objects inside it; what the placing
  // entry overrides is data of the file being built.
  const TemplateScope* outer = scope_;
  const TemplateScope* inner = outer;
  if (prefab) {
    const json& root = prefab->root();
    const bool named = root.contains("name") && root["name"].is_string();
    // Takes the name from the template and not from the merged data, where the placing entry may
    // have renamed the root.
    scopes_.push_back({&o, named ? root["name"].get<std::string>() : std::string(), prefab->path()});
    inner = &scopes_.back();
  }
  // Components and children are decided separately. If the entry lists its own components but no
  // children, the components' paths start in the surrounding scope and the children's inside the
  // template.
  const TemplateScope* components_scope = object.contains("components") ? outer : inner;
  const TemplateScope* children_scope = object.contains("children") ? outer : inner;

  if (d.contains("tag")) {
    if (!d["tag"].is_string()) return fail(path, "tag: expected a string"), nullptr;
    o.set_tag(d["tag"].get<std::string>());
  }
  if (d.contains("layer")) {
    int layer = 0;
    platform::NullResolver none;
    if (std::string e = platform::Codec<int>::decode(d["layer"], layer, none); !e.empty())
      return fail(path, "layer: " + e), nullptr;
    o.set_layer(layer);
  }
  if (d.contains("active")) {
    if (!d["active"].is_boolean()) return fail(path, "active: expected a boolean"), nullptr;
    // Written straight to the flag; set_active would go through the world while the object is
    // still half built.
    A::active_self(o) = d["active"].get<bool>();
  }
  if (!read_transform(d, o, path)) return nullptr;

  if (d.contains("components")) {
    const json& comps = d["components"];
    if (!comps.is_array()) return fail(path, "\"components\" must be a list"), nullptr;
    for (const json& entry : comps) {
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
        return fail(path, "a component entry needs a \"type\""), nullptr;
      const std::string type_name = entry["type"].get<std::string>();
      const platform::TypeInfo* type = platform::TypeRegistry::find(type_name);
      if (!type || !type->create) return fail(path, "unknown component \"" + type_name + "\""), nullptr;
      auto component = type->create();
      if (entry.contains("enabled")) {
        if (!entry["enabled"].is_boolean()) return fail(path, type_name + ".enabled: expected a boolean"), nullptr;
        A::enabled(*component) = entry["enabled"].get<bool>();
      }
      platform::Component& c = world_.add_component(o, std::move(component));
      // Fields wait until every object exists, since a component may refer to an object that comes
      // later in the file.
      pending_.push_back({&c, &entry, path, components_scope});
    }
  }
  if (d.contains("children")) {
    scope_ = children_scope;
    // Marks the template as open only while its children are built, as nesting is the way it could
    // meet itself. Placing it twice side by side is therefore allowed.
    if (prefab) placing_.push_back(prefab->path());
    build_list(d["children"], scene, &o.transform(), path);
    if (prefab) placing_.pop_back();
    scope_ = outer;
  }
  // A failure further down shows up only in error_, so it is checked here before the object is
  // handed back.
  return error_.empty() ? &o : nullptr;
}

// Fills in the queued component fields, to be called once all lists are built. It stops at the
// first fault and returns false, with the fields set so far left as they are.
bool SceneBuilder::finish() {
  if (!error_.empty()) return false;
  FileResolver resolver(roots_, assets_);
  world_.begin_building();
  // Closes the building phase on every way out, including the early returns below.
  struct EndBuilding {
    World& world;
    ~EndBuilding() { world.end_building(); }
  } end_building{world_};
  // Plain fields of every component first, then those written through setters: a slider's value
  // is clamped to limits that are already set.
  for (const bool setters : {false, true}) {
    for (const PendingComponent& p : pending_) {
      const platform::TypeInfo& type = p.component->type();
      // Set anew for each component, because neighbours in the queue may come from different
      // templates or from the file itself.
      if (p.scope) {
        resolver.set_root(p.scope->root, p.scope->root_name);
      } else {
        resolver.set_root(nullptr, {});
      }
      // A fault in a placed template's own data names the template file too.
      const std::string where = p.scope ? " (in " + p.scope->file + ")" : std::string();
      for (const auto& [key, value] : p.data->items()) {
        // build_object has already used these two; they are not fields of the component.
        if (key == "type" || key == "enabled") continue;
        const platform::FieldInfo* field = type.field(key);
        // Tested before the setter filter, so the first pass already catches every unknown field.
        if (!field) return fail(p.path, type.name + "." + key + ": unknown field" + where);
        if (field->through_setter != setters) continue;
        std::string e = field->set(*p.component, value, resolver);
        if (!e.empty()) return fail(p.path, type.name + "." + key + ": " + e + where);
      }
    }
  }
  return true;
}

// Destroys the roots last to first, then empties the lists, whose pointers would otherwise refer
// to destroyed objects. The error text stays available.
void SceneBuilder::discard() {
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) world_.destroy_now(**it);
  roots_.clear();
  all_.clear();
  pending_.clear();
}

}  // namespace engine
