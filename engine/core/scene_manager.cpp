// Scene switching. A switch replaces every loaded scene but the persistent one.
#include "engine/core/scene_manager.h"

#include <algorithm>

#include "engine/core/asset_cache.h"
#include "engine/core/engine.h"
#include "engine/core/scene_builder.h"
#include "platform/log.h"

namespace engine {

using nlohmann::json;

// Queues scene requests and carries them out at fixed points of the frame. A plain or background
// load only records what was asked; advance moves each background load towards 0.9 and, once
// activation is allowed, makes it the one pending switch. end_of_frame handles the unloads first
// and then gives the pending name to switch_to, which reads the file, builds the objects and
// replaces the old scenes. load_now goes straight to switch_to, and instantiate uses the same
// builder to add one template to the active scene.
class SceneManager::Load final : public platform::SceneLoad {
 public:
  Load(std::string name, bool allow) : name_(std::move(name)), allow_(allow) {}
  bool is_done() const override { return done_; }
  float progress() const override { return done_ ? 1.0f : progress_; }
  bool allow_scene_activation() const override { return allow_; }
  void set_allow_scene_activation(bool allow) override { allow_ = allow; }
  const std::string& scene_name() const override { return name_; }

  std::string name_;
  bool allow_;
  float progress_ = 0;
  bool done_ = false;
  bool switching_ = false;
  bool reported_ready_ = false;
};

namespace {
// Names carry no folder: "menu" leads to scenes/menu.json, while "ui/menu" and ".." are refused
// before a path is built.
bool valid_scene_name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name != "." && name != "..";
}
}  // namespace

SceneManager::SceneManager(Engine& engine) : engine_(engine) { loads_.reserve(4); }
SceneManager::~SceneManager() = default;

const std::string& SceneManager::active_name() const {
  static const std::string none;
  SceneRecord* s = engine_.world().active_scene();
  return s ? s->name : none;
}

// There is a single slot, so when several requests arrive before the frame ends, the last name
// wins.
void SceneManager::load(std::string_view name) { pending_switch_ = std::string(name); }

std::shared_ptr<platform::SceneLoad> SceneManager::load_async(std::string_view name, bool allow_activation) {
  auto load = std::make_shared<Load>(std::string(name), allow_activation);
  loads_.push_back(load);
  return load;
}

void SceneManager::unload(std::string_view name) {
  pending_unloads_.emplace_back(name);
  // A load held back at 90 % that is unloaded will never be entered: it ends here.
  for (auto& load : loads_)
    if (load->name_ == name && !load->switching_) load->done_ = true;
  // This drops only the manager's share: a caller still holding the pointer from load_async reads
  // is_done as true. A load already switching stays, because its switch is pending.
  std::erase_if(loads_, [](const auto& l) { return l->done_; });
}

void SceneManager::advance() {
  // Progress climbs to 0.9 over a few frames and holds there until activation is allowed.
  for (auto& load : loads_) {
    if (load->done_ || load->switching_) continue;
    // Three calls reach the cap: 0.3, 0.6, 0.9. The steps count frames, not bytes; the file is
    // read in switch_to.
    load->progress_ = std::min(0.9f, load->progress_ + 0.3f);
    if (load->progress_ >= 0.9f) {
      // A load that is held back comes through here every frame, and the flag keeps the observer
      // from being told more than once.
      if (!load->reported_ready_) {
        load->reported_ready_ = true;
        if (EngineObserver* o = engine_.observer()) o->on_scene_loaded(load->name_);
      }
      if (load->allow_) {
        load->switching_ = true;
        pending_switch_ = load->name_;
      }
    }
  }
}

void SceneManager::end_of_frame() {
  for (const std::string& name : pending_unloads_) {
    if (SceneRecord* s = engine_.world().find_scene(name)) {
      // A request that names the active scene is dropped, like one that names no loaded scene.
      if (s != engine_.world().active_scene()) engine_.world().unload_scene(*s);
    }
  }
  pending_unloads_.clear();
  if (!pending_switch_) return;
  // The name is taken out and the slot cleared before switching, because activation runs the new
  // objects' lifecycle and a load requested there has to stay pending for the next frame.
  std::string name = std::move(*pending_switch_);
  pending_switch_.reset();
  // A background load said "loaded" when it reached 90 %; entering it only activates it.
  bool reported = false;
  for (auto& load : loads_)
    if (load->switching_ && load->name_ == name && load->reported_ready_) reported = true;
  bool ok = switch_to(name, !reported);
  for (auto& load : loads_) {
    if (load->switching_ && load->name_ == name) {
      load->done_ = true;
      load->switching_ = false;
    }
  }
  std::erase_if(loads_, [](const auto& l) { return l->done_; });
  // Unlike the loop above, this also ends loads of the same name that are still climbing or held
  // back.
  if (!ok) {
    // A load that failed is done; waiting routines go on and the current scene stays.
    for (auto& load : loads_)
      if (load->name_ == name) load->done_ = true;
    std::erase_if(loads_, [](const auto& l) { return l->done_; });
  }
}

bool SceneManager::load_now(std::string_view name) { return switch_to(std::string(name), true); }

bool SceneManager::switch_to(const std::string& name, bool report_loaded) {
  auto report = [&](const std::string& message) {
    last_error_ = message;
    platform::log(message);
    if (EngineObserver* o = engine_.observer()) o->on_scene_error(message);
    return false;
  };
  if (!valid_scene_name(name)) return report("Scene: not a scene name: \"" + name + "\"");
  const std::string file = "scenes/" + name + ".json";
  std::string error;
  auto data = engine_.assets().read_json(file, error);
  if (!data) return report("Scene \"" + name + "\" could not be loaded: " + error);
  if (!data->is_object() || !data->contains("objects"))
    return report("Scene \"" + name + "\" could not be loaded: " + file + ": a scene file holds \"objects\"");

  World& world = engine_.world();
  SceneRecord& scene = world.add_scene(name);
  // The builder keeps pointers into the JSON until finish has resolved the fields, so data must
  // stay alive at least that long.
  SceneBuilder builder(world, engine_.assets(), file);
  builder.build_list((*data)["objects"], scene, nullptr, "");
  // Up to this point the old scenes are untouched and still active, so a bad file costs only the
  // half-built scene.
  if (!builder.finish()) {
    builder.discard();
    world.unload_scene(scene);
    return report("Scene \"" + name + "\" could not be loaded: " + builder.error());
  }

  // The old scenes go before the new one wakes up, as players' engines do it.
  std::vector<SceneRecord*> old;
  // Scenes are compared by address, not by name, so reloading the current scene unloads its old
  // copy and keeps the new one. They are collected first so that nothing is unloaded while the
  // list is being walked.
  for (const auto& s : world.scenes())
    if (!s->persistent && s.get() != &scene) old.push_back(s.get());
  for (SceneRecord* s : old) world.unload_scene(*s);
  // The new scene becomes active before its objects wake, so their hooks already see its name in
  // active_name.
  world.set_active_scene(&scene);
  if (EngineObserver* o = engine_.observer(); o && report_loaded) o->on_scene_loaded(name);
  // Activation works on a copy, as hooks that create or destroy objects may change the scene's own
  // list.
  std::vector<platform::GameObject*> roots = scene.roots;
  world.activate(roots);
  if (EngineObserver* o = engine_.observer()) o->on_scene_activated(name);
  return true;
}

platform::GameObject* SceneManager::instantiate(const platform::Prefab& prefab, const platform::Vec3* position,
                                                const platform::Quat* rotation) {
  // The cast is unchecked: the prefab passed in has to be a PrefabAsset.
  const auto& asset = static_cast<const PrefabAsset&>(prefab);
  World& world = engine_.world();
  SceneRecord* scene = world.active_scene();
  if (!scene) {
    scene = &world.add_scene("Untitled");
    world.set_active_scene(scene);
  }
  SceneBuilder builder(world, engine_.assets(), asset.path());
  platform::GameObject* root = builder.build_object(asset.root(), *scene, nullptr, "");
  if (!root || !builder.finish()) {
    builder.discard();
    platform::log("Instantiate failed: " + builder.error());
    return nullptr;
  }
  // Placement comes after finish, which sets the fields, and before activation, so hooks see the
  // final position. A null pointer keeps the template's own value.
  if (position) root->transform().set_position(*position);
  if (rotation) root->transform().set_rotation(*rotation);
  world.activate(*root);
  return root;
}

}  // namespace engine
