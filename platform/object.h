// Objects of the scene graph: name, tag, layer, activation, hierarchy, transform, components.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace engine {
struct ObjectAccess;
}

namespace platform {

class Component;
class GameObject;
class Prefab;
struct TypeInfo;

/// Position, rotation and scale of an object, relative to its parent.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  /// The object this transform belongs to.
  GameObject& game_object() const { return *owner_; }

  /// Position relative to the parent.
  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p);
  /// Rotation relative to the parent.
  Quat local_rotation() const { return local_rotation_; }
  void set_local_rotation(Quat q);
  /// Scale relative to the parent.
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s);

  /// World-space position.
  Vec3 position() const;
  void set_position(Vec3 world);
  /// World-space rotation.
  Quat rotation() const;
  void set_rotation(Quat world);
  /// World-space scale, ignoring rotation skew.
  Vec3 lossy_scale() const;
  /// Converts a point from this transform's local space to world space.
  Vec3 transform_point(Vec3 local) const;

  /// The parent's transform, or nullptr at a scene root.
  Transform* parent() const { return parent_; }
  /// Re-parents; with keep_world the world pose stays the same.
  void set_parent(Transform* parent, bool keep_world = true);
  /// Number of direct children.
  std::size_t child_count() const { return children_.size(); }
  /// The direct child at index, in order, or nullptr past the end.
  Transform* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  /// The direct child with that name, or nullptr.
  Transform* find(std::string_view name) const;

 private:
  friend struct engine::ObjectAccess;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 local_position_;
  Quat local_rotation_;
  Vec3 local_scale_{1, 1, 1};
};

/// One object of a scene; owns its components.
class GameObject {
 public:
  explicit GameObject(std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  /// The object's name; paths are made of names.
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  /// The tag find_with_tag looks for.
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  /// The object's layer number.
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  /// The object's own active flag.
  bool active_self() const { return active_self_; }
  /// Active itself and every parent active.
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  /// Activates or deactivates the object and so its subtree (enable/disable and created calls follow).
  void set_active(bool active);

  /// True once destroyed; the object stays readable until its scene goes.
  bool destroyed() const { return destroyed_; }

  /// The object's position, rotation, scale and place in the hierarchy.
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  /// The first component of type T (or derived from it) on this object.
  template <class T>
  T* get_component() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  /// The first component of type T on this object or, depth first, its children (active or not).
  template <class T>
  T* get_component_in_children() const {
    if (T* t = get_component<T>()) return t;
    for (Transform* child : transform_.children_) {
      if (T* t = child->game_object().get_component_in_children<T>()) return t;
    }
    return nullptr;
  }
  /// The first component whose registered type name is type_name.
  Component* get_component(std::string_view type_name) const;
  /// Adds a component of type T; it is created (and enabled) at once when the object is active.
  template <class T>
  T& add_component() {
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  /// Every component on this object, in the order they were added.
  std::span<const std::unique_ptr<Component>> components() const { return components_; }

  /// The name of the scene that holds this object.
  const std::string& scene_name() const;

 private:
  friend struct engine::ObjectAccess;
  void attach(std::unique_ptr<Component> component);

  std::string name_;
  std::string tag_;
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool destroyed_ = false;
  bool destroy_pending_ = false;
  void* scene_ = nullptr;  // the engine's scene record
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
};

/// The first active object with that tag, in scene order, or nullptr.
GameObject* find_with_tag(std::string_view tag);
/// Every active object with that tag, in scene order (appended to out).
void find_all_with_tag(std::string_view tag, std::vector<GameObject*>& out);
/// Creates a new empty object at the root of the active scene.
GameObject& create_object(std::string name);
/// Instantiates a template at its own saved position and rotation.
GameObject* instantiate(const Prefab& prefab);
/// Instantiates a template at a world position and rotation.
GameObject* instantiate(const Prefab& prefab, Vec3 position, Quat rotation);
/// Destroys an object and its subtree at the end of the frame.
void destroy(GameObject* object);
/// Destroys an object and its subtree now.
void destroy_now(GameObject* object);
/// Keeps a root object (and its subtree) alive across scene changes.
void dont_destroy_on_load(GameObject* object);
/// The path of an object from its scene root, e.g. "/Canvas/RevivePanel".
std::string object_path(const GameObject& object);

}  // namespace platform
