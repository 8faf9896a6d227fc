// The platform's object, transform, component and time calls, routed to the current engine.
#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/object_access.h"
#include "engine/core/scene_manager.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace platform {

using engine::Engine;
using A = engine::ObjectAccess;

// ---- Transform ----

void Transform::set_local_position(Vec3 p) { local_position_ = p; }
void Transform::set_local_rotation(Quat q) { local_rotation_ = q; }
void Transform::set_local_scale(Vec3 s) { local_scale_ = s; }

// World poses are worked out from the root down in one pass, with the very operations (in the same
// order) of the definitions: a point's position is its parent's transform_point of its local position,
// its rotation the parent's times its own, its scale the parent's times its own. Asking each ancestor
// again, as the definitions read, would cost a walk up the hierarchy per level.
namespace {
constexpr int kPoseChainMax = 64;  // deeper hierarchies take the definitions as they read

// t's ancestors from its parent up to the root, into chain; -1 when there are more than it holds.
int ancestors(const Transform& t, const Transform* (&chain)[kPoseChainMax]) {
  // The list runs from the nearest ancestor to the root, so chain[0] is the parent and chain[n -
  // 1] the root. Callers return early when there is no parent, which makes n at least 1 and the
  // root entry valid.
  int n = 0;
  for (const Transform* a = t.parent(); a != nullptr; a = a->parent()) {
    // Exactly 64 ancestors still fit; it is the 65th that gives -1. The test must come before the
    // write, or that one would land past the end of the array.
    if (n == kPoseChainMax) return -1;
    chain[n++] = a;
  }
  return n;
}
}  // namespace

// Carries position, rotation and scale from the root down to the parent, then applies this
// transform's local position last. Example without rotation: a root at x = 10 with scale 2 and a
// child at local x = 1 give 10 + 1 * 2 = 12.
Vec3 Transform::position() const {
  if (!parent_) return local_position_;
  const Transform* chain[kPoseChainMax];
  const int n = ancestors(*this, chain);
  // The fallback asks the parent, which has one ancestor fewer, so the recursion ends at the
  // latest once a transform has 64 or fewer above it.
  if (n < 0) return parent_->transform_point(local_position_);
  const Transform& root = *chain[n - 1];
  Vec3 p = root.local_position_, s = root.local_scale_;
  Quat r = root.local_rotation_;
  for (int i = n - 2; i >= 0; --i) {
    const Transform& c = *chain[i];
    // r and s still describe the levels above c here, as a local position is measured in its
    // parent's space. Updating either of them before p would apply c's own rotation or scale to
    // its own offset.
    p = p + r.rotate(c.local_position_ * s);
    r = r * c.local_rotation_;
    s = s * c.local_scale_;
  }
  return p + r.rotate(local_position_ * s);
}

// Scale first, then rotation, then translation. position() relies on the same order, so a change
// here must be made there too, or shallow and deep hierarchies would disagree.
Vec3 Transform::transform_point(Vec3 local) const {
  return position() + rotation().rotate(local * lossy_scale());
}

Quat Transform::rotation() const {
  if (!parent_) return local_rotation_;
  const Transform* chain[kPoseChainMax];
  const int n = ancestors(*this, chain);
  if (n < 0) return parent_->rotation() * local_rotation_;
  Quat r = chain[n - 1]->local_rotation_;
  // Each child's rotation is multiplied on the right. Quaternion products do not commute, so the
  // walk has to go from the root down.
  for (int i = n - 2; i >= 0; --i) r = r * chain[i]->local_rotation_;
  return r * local_rotation_;
}

// Multiplies the scales axis by axis and leaves rotation out, so for a rotated child under an
// unevenly scaled parent the result is not the exact world-space stretch.
Vec3 Transform::lossy_scale() const {
  if (!parent_) return local_scale_;
  const Transform* chain[kPoseChainMax];
  const int n = ancestors(*this, chain);
  if (n < 0) return parent_->lossy_scale() * local_scale_;
  Vec3 s = chain[n - 1]->local_scale_;
  for (int i = n - 2; i >= 0; --i) s = s * chain[i]->local_scale_;
  return s * local_scale_;
}

void Transform::set_position(Vec3 world) {
  if (!parent_) {
    local_position_ = world;
    return;
  }
  // Undoes transform_point in reverse: take off the parent's position, turn back by its rotation,
  // then divide by its scale. Example: parent at x = 10 with scale 2 and no rotation, world x =
  // 14: rel is 4 and the local x becomes 2.
  Vec3 rel = parent_->rotation().inverse().rotate(world - parent_->position());
  Vec3 s = parent_->lossy_scale();
  // An axis the parent scales to 0 has no inverse; its local coordinate becomes 0 instead of
  // infinity or NaN.
  local_position_ = {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0};
}

// World rotation is parent times local, so the local one is the parent's inverse times the world
// one, with the inverse on the left.
void Transform::set_rotation(Quat world) {
  local_rotation_ = parent_ ? parent_->rotation().inverse() * world : world;
}

void Transform::set_parent(Transform* parent, bool keep_world) {
  // Both are read before the world changes the parent, because they are computed through the
  // current parent chain.
  Vec3 p = position();
  Quat r = rotation();
  Engine::current().world().set_parent(*owner_, parent ? &parent->game_object() : nullptr);
  if (keep_world) {
    // The setters now convert through the new parent. Position and rotation are the parts put
    // back; the scale is not among them.
    set_position(p);
    set_rotation(r);
  }
}

// Looks at direct children only and takes the name whole, so a '/' in it does not descend. Among
// children of the same name the first one wins.
Transform* Transform::find(std::string_view name) const {
  for (Transform* c : children_)
    if (c->game_object().name() == name) return c;
  return nullptr;
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() = default;

void GameObject::set_active(bool active) { Engine::current().world().set_active(*this, active); }

// Matches the exact type name, passing over components already marked destroyed but still in the
// list. The object keeps ownership of what is returned.
Component* GameObject::get_component(std::string_view type_name) const {
  for (const auto& c : components_)
    if (!A::destroyed(*c) && c->type().name == type_name) return c.get();
  return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> component) {
  Engine::current().world().add_component(*this, std::move(component));
}

const std::string& GameObject::scene_name() const {
  // An object without a scene needs a string that outlives the call, since the result is a
  // reference.
  static const std::string none;
  return scene_ ? static_cast<engine::SceneRecord*>(scene_)->name : none;
}

GameObject* find_with_tag(std::string_view tag) { return Engine::current().world().find_with_tag(tag); }

// Appends to out without clearing it, so a caller reusing a vector must empty it first. Inactive
// objects, including those under an inactive parent, are left out.
void find_all_with_tag(std::string_view tag, std::vector<GameObject*>& out) {
  Engine::current().world().visit([&](GameObject& o) {
    if (o.active_in_hierarchy() && o.tag() == tag) out.push_back(&o);
    return true;
  });
}

GameObject& create_object(std::string name) {
  auto& world = Engine::current().world();
  engine::SceneRecord* scene = world.active_scene();
  if (!scene) scene = &world.add_scene("Untitled");
  // Asked again after a scene may have been added, so the scene is made active only if there still
  // is none.
  if (!world.active_scene()) world.set_active_scene(scene);
  GameObject& o = world.create(std::move(name), *scene, nullptr);
  world.activate(o);
  return o;
}

GameObject* instantiate(const Prefab& prefab) { return Engine::current().scenes().instantiate(prefab, nullptr, nullptr); }

// The addresses are those of this call's own parameters, so they hold only until the call returns.
// The overload above passes null for both, meaning that no pose was given.
GameObject* instantiate(const Prefab& prefab, Vec3 position, Quat rotation) {
  return Engine::current().scenes().instantiate(prefab, &position, &rotation);
}

void destroy(GameObject* object) {
  if (object) Engine::current().world().destroy(*object);
}

void destroy_now(GameObject* object) {
  if (object) Engine::current().world().destroy_now(*object);
}

void dont_destroy_on_load(GameObject* object) {
  if (object) Engine::current().world().dont_destroy_on_load(*object);
}

// Climbs from the object to the root, putting each name in front: "/Wheel", then "/Car/Wheel".
std::string object_path(const GameObject& object) {
  std::string path;
  for (const Transform* t = &object.transform(); t; t = t->parent()) path.insert(0, "/" + t->game_object().name());
  return path;
}

// ---- Component ----

void Component::set_enabled(bool enabled) {
  // A component not yet attached to an object has nothing in the world to notify, so only its flag
  // is set.
  if (object_) {
    Engine::current().world().set_enabled(*this, enabled);
  } else {
    enabled_ = enabled;
  }
}

void Component::invoke(std::string_view op, float delay) {
  Engine::current().scheduler().invoke(*this, op, delay, 0, false);
}
void Component::invoke_repeating(std::string_view op, float delay, float rate) {
  Engine::current().scheduler().invoke(*this, op, delay, rate, true);
}
void Component::cancel_invoke(std::string_view op) { Engine::current().scheduler().cancel(*this, op); }
void Component::cancel_invoke() { Engine::current().scheduler().cancel_all(*this); }
bool Component::is_invoking(std::string_view op) const { return Engine::current().scheduler().is_invoking(*this, op); }

RoutineId Component::start_routine(Routine routine) {
  // As in the engines players know: a routine cannot start on an inactive object.
  if (!object_ || !object_->active_in_hierarchy() || destroyed_) return {};
  return Engine::current().scheduler().start(*this, std::move(routine));
}
void Component::stop_routine(RoutineId id) { Engine::current().scheduler().stop(id); }
void Component::stop_all_routines() { Engine::current().scheduler().stop_all(*this); }

// ---- Registry ----

namespace {
// Built on first use, so a type registered from another file's static initializer finds the list
// ready whatever the initialization order.
std::vector<const TypeInfo*>& registry() {
  static std::vector<const TypeInfo*> types;
  return types;
}
}  // namespace

// Duplicates are told apart by address, not by name. Two different types sharing a name both go
// in, and find() returns the one registered first.
void TypeRegistry::add(const TypeInfo& type) {
  auto& types = registry();
  if (std::find(types.begin(), types.end(), &type) == types.end()) types.push_back(&type);
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
  for (const TypeInfo* t : registry())
    if (t->name == name) return t;
  return nullptr;
}

// The span views the live list; a later add() may move the storage and leave the span dangling.
std::span<const TypeInfo* const> TypeRegistry::all() { return registry(); }

void TypeRegistry::reset_statics() {
  for (const TypeInfo* t : registry())
    for (const auto& reset : t->reset_statics) reset();
}

// ---- Time ----

float Time::time_scale() { return Engine::current().clock().time_scale; }
// Negative scales become 0, so -1 stops game time and cannot run it backwards.
void Time::set_time_scale(float scale) { Engine::current().clock().time_scale = std::max(0.0f, scale); }
// Inside a physics step the step is the delta, as code written for fixed_update expects.
float Time::delta_time() {
  const engine::Clock& clock = Engine::current().clock();
  return clock.in_physics_step ? engine::Clock::kFixedStep : clock.delta;
}
float Time::unscaled_delta_time() { return Engine::current().clock().unscaled_delta; }
float Time::time() { return static_cast<float>(Engine::current().clock().time); }
float Time::unscaled_time() { return static_cast<float>(Engine::current().clock().unscaled_time); }
float Time::fixed_delta_time() { return engine::Clock::kFixedStep; }
long Time::frame_count() { return Engine::current().clock().frame; }

// ---- Input ----

bool Input::key(Key k) { return Engine::current().input().held(k); }
bool Input::key_down(Key k) { return Engine::current().input().pressed(k); }
bool Input::key_up(Key k) { return Engine::current().input().released(k); }
std::span<const Touch> Input::touches() { return Engine::current().input().touches(); }
Vec2 Input::mouse_delta() { return Engine::current().input().mouse_delta(); }
float Input::mouse_wheel() { return Engine::current().input().wheel(); }
bool Input::mouse_button(int button) { return Engine::current().input().button(button); }
InputDevice Input::last_device() { return Engine::current().input().last_device(); }
const GamepadState& Input::gamepad() { return Engine::current().input().gamepad(); }
const Tilt& Input::tilt() { return Engine::current().input().tilt(); }

// Tries the long names, then single letters and digits. When nothing matches it returns false and
// leaves out untouched.
bool Input::key_from_name(std::string_view name, Key& out) {
  // SDL's key names; like SDL, letters in either case.
  static constexpr std::pair<std::string_view, Key> kNames[] = {
      {"Escape", Key::Escape},         {"Back", Key::Back},          {"AC Back", Key::Back},
      {"Space", Key::Space},           {"Return", Key::Return},      {"Up", Key::Up},
      {"Down", Key::Down},             {"Left", Key::Left},          {"Right", Key::Right},
      {"Tab", Key::Tab},               {"Backspace", Key::Backspace}, {"Left Shift", Key::LeftShift},
      {"Right Shift", Key::RightShift}, {"Left Ctrl", Key::LeftCtrl}, {"Right Ctrl", Key::RightCtrl},
      {"Left Alt", Key::LeftAlt},      {"Right Alt", Key::RightAlt},
  };
  for (const auto& [n, k] : kNames) {
    // The lengths must agree first: std::equal reads as many characters from name as n has, which
    // would run past a shorter name.
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          // Passing a negative char to tolower is undefined, hence the casts for bytes above 127.
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      out = k;
      return true;
    }
  }
  if (name.size() != 1) return false;
  // Folds 'a' to 'A' to suit the table; digits come through unchanged.
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  static constexpr std::pair<char, Key> kSingle[] = {
      {'A', Key::A}, {'B', Key::B}, {'C', Key::C}, {'D', Key::D}, {'E', Key::E}, {'F', Key::F}, {'G', Key::G},
      {'H', Key::H}, {'I', Key::I}, {'J', Key::J}, {'K', Key::K}, {'L', Key::L}, {'M', Key::M}, {'N', Key::N},
      {'O', Key::O}, {'P', Key::P}, {'Q', Key::Q}, {'R', Key::R}, {'S', Key::S}, {'T', Key::T}, {'U', Key::U},
      {'V', Key::V}, {'W', Key::W}, {'X', Key::X}, {'Y', Key::Y}, {'Z', Key::Z}, {'0', Key::Num0}, {'1', Key::Num1},
      {'2', Key::Num2}, {'3', Key::Num3}, {'4', Key::Num4}, {'5', Key::Num5}, {'6', Key::Num6}, {'7', Key::Num7},
      {'8', Key::Num8}, {'9', Key::Num9},
  };
  for (const auto& [ch, k] : kSingle) {
    if (ch == c) {
      out = k;
      return true;
    }
  }
  return false;
}

// ---- Scenes ----

void load_scene(std::string_view name) { Engine::current().scenes().load(name); }
std::shared_ptr<SceneLoad> load_scene_async(std::string_view name, bool allow_activation) {
  return Engine::current().scenes().load_async(name, allow_activation);
}
void unload_scene_async(std::string_view name) { Engine::current().scenes().unload(name); }
const std::string& active_scene_name() { return Engine::current().scenes().active_name(); }
void quit_application() { Engine::current().request_quit(); }

}  // namespace platform
