// The scene graph: scenes, objects, the component lifecycle and the per-frame lists.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "platform/reflect.h"

namespace engine {

class Scheduler;

/// One loaded scene: its name and its root objects in order.
struct SceneRecord {
  std::string name;
  std::vector<platform::GameObject*> roots;
  bool persistent = false;  // holds the objects kept across scene changes
};

/// Components that want a per-frame hook, kept in activation order.
class HookList {
 public:
  void reserve(std::size_t n) { items_.reserve(n); }
  void add(platform::Component* c) { items_.push_back(c); }
  void remove(platform::Component* c);
  /// Calls fn for every member; members removed meanwhile are skipped, added ones wait for the next pass.
  template <class Fn>
  void for_each(Fn&& fn) {
    ++iterating_;
    const std::size_t n = items_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (platform::Component* c = items_[i]) fn(*c);
    }
    if (--iterating_ == 0 && holes_ > 0) compact();
  }
  std::size_t size() const { return items_.size() - holes_; }

 private:
  void compact();
  std::vector<platform::Component*> items_;
  int iterating_ = 0;
  std::size_t holes_ = 0;
};

class World {
 public:
  explicit World(Scheduler& scheduler);
  ~World();

  /// A new scene record, added after the loaded ones.
  SceneRecord& add_scene(std::string name);
  SceneRecord* find_scene(std::string_view name);
  SceneRecord& persistent_scene();
  SceneRecord* active_scene() const { return active_scene_; }
  void set_active_scene(SceneRecord* scene) { active_scene_ = scene; }
  /// Destroys every object of a scene now and forgets it.
  void unload_scene(SceneRecord& scene);
  /// Destroys every scene (the persistent one too), as when the app ends.
  void clear();
  const std::vector<std::unique_ptr<SceneRecord>>& scenes() const { return scenes_; }

  /// Creates an inactive-in-hierarchy object with no lifecycle calls yet; `activate` runs them.
  platform::GameObject& create(std::string name, SceneRecord& scene, platform::Transform* parent);
  /// Adds a component to an object without lifecycle calls (the loader sets fields first).
  platform::Component& add_component(platform::GameObject& o, std::unique_ptr<platform::Component> c);
  /// Computes the hierarchy flags of a freshly built subtree and runs created/enabled in scene order.
  void activate(platform::GameObject& root);
  /// The same for several roots at once (a whole scene): every flag first, then the hooks.
  void activate(std::span<platform::GameObject* const> roots);

  void set_active(platform::GameObject& o, bool active);
  void set_enabled(platform::Component& c, bool enabled);
  void set_parent(platform::GameObject& child, platform::GameObject* parent);
  void destroy(platform::GameObject& o);
  void destroy_now(platform::GameObject& o);
  void dont_destroy_on_load(platform::GameObject& o);

  /// Runs start() for components that became active since the last call.
  void run_starts();
  /// Destroys what was destroyed during the frame.
  void end_of_frame();

  HookList& updates() { return updates_; }
  HookList& fixed_updates() { return fixed_updates_; }
  HookList& late_updates() { return late_updates_; }
  HookList& guis() { return guis_; }

  /// Visits every live object depth first in scene order; fn returns false to stop.
  template <class Fn>
  bool visit(Fn&& fn) const {
    for (const auto& scene : scenes_) {
      for (platform::GameObject* root : scene->roots) {
        if (!visit_tree(*root, fn)) return false;
      }
    }
    return true;
  }

  platform::GameObject* find_with_tag(std::string_view tag) const;

  /// True while scene data is written into new objects: listeners stay quiet then, since the
  /// objects they would reach are not awake yet and a value read from a file is no change.
  bool building_scene() const { return building_ > 0; }
  void begin_building() { ++building_; }
  void end_building() { --building_; }

  /// Told of every component and transform that goes, so services holding them (tweens) let go.
  std::function<void(const void*)> on_target_destroyed;
  std::size_t object_count() const { return objects_.size(); }

 private:
  template <class Fn>
  static bool visit_tree(platform::GameObject& o, Fn& fn) {
    if (!fn(o)) return false;
    const auto& t = o.transform();
    for (std::size_t i = 0; i < t.child_count(); ++i) {
      if (!visit_tree(t.child(i)->game_object(), fn)) return false;
    }
    return true;
  }
  void mark(platform::GameObject& o, bool parent_active, std::vector<platform::GameObject*>& changed);
  void component_became_active(platform::Component& c);
  void component_became_inactive(platform::Component& c);
  void destroy_tree(platform::GameObject& o);
  void detach(platform::GameObject& o);
  void move_to_scene(platform::GameObject& o, SceneRecord& scene);
  SceneRecord& scene_of(platform::GameObject& o);

  Scheduler& scheduler_;
  std::vector<std::unique_ptr<SceneRecord>> scenes_;
  SceneRecord* active_scene_ = nullptr;
  std::vector<std::unique_ptr<platform::GameObject>> objects_;
  std::vector<platform::Component*> start_pending_;
  std::vector<platform::GameObject*> destroy_pending_;
  // Reused lists of objects whose activation changed; one per nesting level of activate().
  std::deque<std::vector<platform::GameObject*>> scratch_;
  std::size_t scratch_depth_ = 0;
  int building_ = 0;
  HookList updates_, fixed_updates_, late_updates_, guis_;
};

}  // namespace engine
