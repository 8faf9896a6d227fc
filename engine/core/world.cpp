// The scene graph and the component lifecycle: created, enabled, started, disabled, destroyed.
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/object_access.h"
#include "engine/core/scheduler.h"

namespace engine {

using platform::Component;
using platform::GameObject;
using platform::Transform;
using A = ObjectAccess;

// Owns the scenes and their objects and takes components through awake, enable, start, disable and
// destroy. Building, switching, reparenting and destroying objects all go through activate, which
// first updates the hierarchy flags of whole subtrees and then runs hooks on the objects that
// changed. Enabling also puts a component on the per-frame lists and, before its first start, on
// the queue that run_starts works through. Destroy merely queues an object until end_of_frame; a
// destroyed object stays in memory, marked as such, until its scene is unloaded or the world
// cleared.
void HookList::remove(Component* c) {
  auto it = std::find(items_.begin(), items_.end(), c);
  if (it == items_.end()) return;
  // Erasing during a pass would shift the later members and make for_each skip one or run past the
  // end. The entry is blanked instead, and the outermost pass compacts the list when it finishes.
  if (iterating_ > 0) {
    *it = nullptr;
    ++holes_;
  } else {
    items_.erase(it);
  }
}

void HookList::compact() {
  std::erase(items_, nullptr);
  holes_ = 0;
}

World::World(Scheduler& scheduler) : scheduler_(scheduler) {
  start_pending_.reserve(256);
  destroy_pending_.reserve(64);
  updates_.reserve(1024);
  fixed_updates_.reserve(256);
  late_updates_.reserve(256);
  guis_.reserve(64);
}

World::~World() { clear(); }

SceneRecord& World::add_scene(std::string name) {
  auto record = std::make_unique<SceneRecord>();
  record->name = std::move(name);
  // The persistent scene stays last, so scene order lists the loaded scenes first.
  auto pos = std::find_if(scenes_.begin(), scenes_.end(), [](const auto& s) { return s->persistent; });
  // Records are held by pointer, so references to a scene stay valid while others are added or
  // removed.
  return **scenes_.insert(pos, std::move(record));
}

SceneRecord* World::find_scene(std::string_view name) {
  for (auto& s : scenes_)
    if (!s->persistent && s->name == name) return s.get();
  return nullptr;
}

SceneRecord& World::persistent_scene() {
  for (auto& s : scenes_)
    if (s->persistent) return *s;
  auto record = std::make_unique<SceneRecord>();
  record->name = "DontDestroyOnLoad";
  record->persistent = true;
  scenes_.push_back(std::move(record));
  return *scenes_.back();
}

void World::unload_scene(SceneRecord& scene) {
  // Copy: destroying detaches roots from the list.
  std::vector<GameObject*> roots = scene.roots;
  for (GameObject* root : roots) destroy_now(*root);
  // Forget pending destructions before the objects themselves go.
  std::erase_if(destroy_pending_, [&](GameObject* o) { return A::scene(*o) == &scene; });
  // Objects are matched by scene and not through the roots, so those destroyed earlier and already
  // detached are freed too. This waits until every root is destroyed, because hooks may still look
  // at other objects of the scene.
  std::erase_if(objects_, [&](const auto& o) { return A::scene(*o) == &scene; });
  if (active_scene_ == &scene) active_scene_ = nullptr;
  // Frees the record itself, so the caller's reference is dead after this.
  std::erase_if(scenes_, [&](const auto& s) { return s.get() == &scene; });
}

// Asks for the first scene anew each time, which also catches a scene that a destroy hook adds on
// the way.
void World::clear() {
  while (!scenes_.empty()) unload_scene(*scenes_.front());
  objects_.clear();
  start_pending_.clear();
  destroy_pending_.clear();
}

// The scene is taken as given and not from the parent, so callers must pass the parent's own
// scene.
GameObject& World::create(std::string name, SceneRecord& scene, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(std::move(name)));
  GameObject& o = *objects_.back();
  A::scene(o) = &scene;
  if (parent) {
    A::parent(o.transform()) = parent;
    A::children(*parent).push_back(&o.transform());
  } else {
    scene.roots.push_back(&o);
  }
  return o;
}

Component& World::add_component(GameObject& o, std::unique_ptr<Component> c) {
  A::object(*c) = &o;
  A::components(o).push_back(std::move(c));
  Component& ref = *A::components(o).back();
  // On an object that is not active yet the component is merely stored, and its fields can be set
  // before awake. On an active one, awake and on_enable run before this returns.
  if (o.active_in_hierarchy()) component_became_active(ref);
  return ref;
}

void World::activate(GameObject& root) {
  GameObject* one = &root;
  activate(std::span<GameObject* const>(&one, 1));
}

void World::activate(std::span<GameObject* const> roots) {
  // First every flag of the whole change, then the hooks in scene order: a component created
  // at load finds every object of its scene active, wherever it stands in the file.
  if (scratch_depth_ == scratch_.size()) scratch_.emplace_back();
  // Hooks may call activate again, so each nesting level has its own list. A deque keeps this
  // reference valid when a deeper level appends another.
  std::vector<GameObject*>& changed = scratch_[scratch_depth_++];
  changed.clear();
  for (GameObject* root : roots) {
    Transform* parent = root->transform().parent();
    // A root without a parent counts as standing under an active one.
    mark(*root, parent == nullptr || parent->game_object().active_in_hierarchy(), changed);
  }
  // The flag is read again here, since an earlier hook may have switched the object meanwhile. The
  // per-component flags keep a second visit from repeating awake or on_enable.
  for (GameObject* o : changed) {
    auto& comps = A::components(*o);
    // Index loops: a hook may add components to this object.
    if (o->active_in_hierarchy()) {
      for (std::size_t i = 0; i < comps.size(); ++i) component_became_active(*comps[i]);
    } else {
      for (std::size_t i = 0; i < comps.size(); ++i) component_became_inactive(*comps[i]);
      // Routines stop after the on_disable calls, so any that those hooks start on this object are
      // stopped as well.
      scheduler_.stop_routines_of(*o);
    }
  }
  changed.clear();
  --scratch_depth_;
}

// An object is active only if its parent is, its own flag is set and it is not destroyed. Parents
// are listed before children: switching on a parent whose child has its own flag set lists both,
// and the parent's hooks run first.
void World::mark(GameObject& o, bool parent_active, std::vector<GameObject*>& changed) {
  const bool now = parent_active && o.active_self() && !o.destroyed();
  if (now != o.active_in_hierarchy()) {
    A::active_in_hierarchy(o) = now;
    changed.push_back(&o);
  }
  auto& children = A::children(o.transform());
  for (std::size_t i = 0; i < children.size(); ++i) mark(children[i]->game_object(), now, changed);
}

// Awake runs once, when the object first becomes active, even if the component is disabled;
// on_enable waits until it is enabled too.
void World::component_became_active(Component& c) {
  if (!c.game_object().active_in_hierarchy()) return;
  if (!A::awoken(c)) {
    // Set before the call, so an awake that leads back here is not run twice.
    A::awoken(c) = true;
    c.awake();
    // Awake may have switched off or destroyed its own object; enabling it now would leave a dead
    // component on the lists.
    if (!c.game_object().active_in_hierarchy() || A::destroyed(c)) return;
  }
  if (c.enabled() && !A::enabled_called(c)) {
    A::enabled_called(c) = true;
    const auto hooks = c.type().hooks;
    if (hooks & platform::kHookUpdate) updates_.add(&c);
    if (hooks & platform::kHookFixedUpdate) fixed_updates_.add(&c);
    if (hooks & platform::kHookLateUpdate) late_updates_.add(&c);
    if (hooks & platform::kHookGui) guis_.add(&c);
    if (!A::started(c)) start_pending_.push_back(&c);
    c.on_enable();
  }
}

void World::component_became_inactive(Component& c) {
  // Pairs the calls: on_disable runs only after a matching on_enable.
  if (!A::enabled_called(c)) return;
  A::enabled_called(c) = false;
  const auto hooks = c.type().hooks;
  if (hooks & platform::kHookUpdate) updates_.remove(&c);
  if (hooks & platform::kHookFixedUpdate) fixed_updates_.remove(&c);
  if (hooks & platform::kHookLateUpdate) late_updates_.remove(&c);
  if (hooks & platform::kHookGui) guis_.remove(&c);
  c.on_disable();
}

void World::set_active(GameObject& o, bool active) {
  if (o.destroyed() || o.active_self() == active) return;
  A::active_self(o) = active;
  activate(o);
}

void World::set_enabled(Component& c, bool enabled) {
  if (c.enabled() == enabled || A::destroyed(c)) return;
  A::enabled(c) = enabled;
  if (enabled) {
    component_became_active(c);
  } else {
    component_became_inactive(c);
  }
}

// Leaves the object in no list at all, so the caller must place it again or be destroying it.
void World::detach(GameObject& o) {
  Transform* parent = o.transform().parent();
  if (parent) {
    std::erase(A::children(*parent), &o.transform());
    A::parent(o.transform()) = nullptr;
  } else {
    std::erase(scene_of(o).roots, &o);
  }
}

SceneRecord& World::scene_of(GameObject& o) { return *static_cast<SceneRecord*>(A::scene(o)); }

// The parent must not lie inside the child's own subtree, because the scene and activation updates
// recurse down through the children.
void World::set_parent(GameObject& child, GameObject* parent) {
  detach(child);
  if (parent) {
    A::parent(child.transform()) = &parent->transform();
    A::children(parent->transform()).push_back(&child.transform());
    // A child lives in its parent's scene.
    move_to_scene(child, *static_cast<SceneRecord*>(A::scene(*parent)));
  } else {
    scene_of(child).roots.push_back(&child);
  }
  // The new parent may be active where the old one was not, or the reverse, so the flags are
  // worked out again after the links are set.
  activate(child);
}

void World::move_to_scene(GameObject& o, SceneRecord& scene) {
  A::scene(o) = &scene;
  for (Transform* t : A::children(o.transform())) move_to_scene(t->game_object(), scene);
}

void World::destroy(GameObject& o) {
  if (o.destroyed() || A::destroy_pending(o)) return;
  A::destroy_pending(o) = true;
  destroy_pending_.push_back(&o);
}

// If a parent and its child are both queued, destroying the parent takes the child along, and the
// child's own turn ends at this check.
void World::destroy_now(GameObject& o) {
  if (o.destroyed()) return;
  // Disable the whole subtree first, as deactivation would, then destroy bottom-up.
  if (o.active_in_hierarchy()) {
    A::active_self(o) = false;
    activate(o);
  }
  destroy_tree(o);
  // Only the top object is unlinked, and only afterwards, so on_destroy can still reach its
  // parent. Links inside the dead subtree remain.
  detach(o);
}

void World::destroy_tree(GameObject& o) {
  auto& children = A::children(o.transform());
  for (std::size_t i = 0; i < children.size(); ++i) destroy_tree(children[i]->game_object());
  for (auto& c : A::components(o)) {
    if (A::destroyed(*c)) continue;
    A::destroyed(*c) = true;
    scheduler_.forget(*c);
    std::erase(start_pending_, c.get());
    // A component whose object was never active has had no awake, so it gets no on_destroy either.
    if (A::awoken(*c)) c->on_destroy();
    // After on_destroy, which may still read its own slot.
    for (const auto& release : c->type().release_statics) release(*c);
    if (on_target_destroyed) on_target_destroyed(c.get());
  }
  if (on_target_destroyed) on_target_destroyed(&o.transform());
  A::destroyed(o) = true;
}

void World::dont_destroy_on_load(GameObject& o) {
  // Only root objects can be kept; a child is ignored and goes with its parent.
  if (o.transform().parent() || o.destroyed()) return;
  SceneRecord& target = persistent_scene();
  if (A::scene(o) == &target) return;
  std::erase(scene_of(o).roots, &o);
  target.roots.push_back(&o);
  move_to_scene(o, target);
}

void World::run_starts() {
  // start() may activate more objects; those start in this same pass.
  for (std::size_t i = 0; i < start_pending_.size(); ++i) {
    Component* c = start_pending_[i];
    // A component switched off and on before this pass is queued twice; the started flag makes the
    // second entry do nothing.
    if (!c || A::started(*c) || !c->is_active_and_enabled()) continue;
    A::started(*c) = true;
    c->start();
  }
  // Components disabled before their start stay pending until they are enabled again.
  std::erase_if(start_pending_, [](Component* c) { return A::started(*c) || !c->is_active_and_enabled(); });
}

void World::end_of_frame() {
  // The size is read each round, so objects that an on_destroy hook queues are destroyed in this
  // same pass.
  for (std::size_t i = 0; i < destroy_pending_.size(); ++i) destroy_now(*destroy_pending_[i]);
  destroy_pending_.clear();
}

// Returns the first active match in scene order, or null. Loaded scenes come before the persistent
// one, so their objects win when both carry the tag.
GameObject* World::find_with_tag(std::string_view tag) const {
  GameObject* found = nullptr;
  visit([&](GameObject& o) {
    if (o.active_in_hierarchy() && o.tag() == tag) {
      found = &o;
      return false;
    }
    return true;
  });
  return found;
}

}  // namespace engine
