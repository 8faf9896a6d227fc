// Component registration: each type lists its fields and operations by name, once.
// The scene loader, the scenario runner, button bindings and delayed calls all read it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"

namespace platform {

using Json = nlohmann::json;

struct Sprite;
class Texture;

/// Turns references in scene data into objects and assets; the engine implements it.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  /// An object by path ("/Canvas/Timer"); nullptr with error set when there is none.
  virtual GameObject* object(std::string_view ref, std::string& error) = 0;
  /// A template by its path under assets/; nullptr with error set when there is none.
  virtual const Prefab* prefab(std::string_view path, std::string& error) = 0;
  /// An audio clip by its path under assets/; nullptr with error set when there is none.
  virtual std::shared_ptr<AudioClip> clip(std::string_view path, std::string& error) = 0;
  /// A sprite by its image's path under assets/; nullptr with error set when there is none.
  virtual std::shared_ptr<const Sprite> sprite(std::string_view path, std::string& error) = 0;
  /// A texture by its image's path under assets/; nullptr with error set when there is none.
  virtual std::shared_ptr<Texture> texture(std::string_view path, std::string& error) = 0;
};

/// Reads and writes a field type from and to scene data. Specialised per type below.
template <class T, class Enable = void>
struct Codec;

struct FieldInfo {
  std::string name;
  /// Sets the field from data; returns an error text, empty on success.
  std::function<std::string(Component&, const Json&, RefResolver&)> set;
  std::function<Json(const Component&)> get;
  /// For reference fields: the object referred to (index for list elements, -1 for the field).
  std::function<GameObject*(const Component&, int index)> target;
  /// Written through the class's setter, which keeps its rule (a clamp, listeners). Scene data sets
  /// these after every plain field, so the setter sees the limits and targets of the whole scene.
  bool through_setter = false;
  /// The field's C++ type and its address in a component, for checks that need the value itself.
  const std::type_info* value_type = nullptr;
  std::function<const void*(const Component&)> address;
};

struct OpInfo {
  std::string name;
  int arity = 0;
  /// Calls the operation with arguments from data; returns an error text, empty on success.
  std::function<std::string(Component&, std::span<const Json>, RefResolver*)> call;
  /// Reads arguments from data without calling, so a loader can refuse bad ones early; "" when they fit.
  std::function<std::string(std::span<const Json>)> check;
};

/// Which lifecycle hooks a type overrides, so the engine only calls those.
enum Hook : std::uint32_t {
  kHookUpdate = 1u << 0,
  kHookFixedUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookGui = 1u << 3,
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<std::function<void()>> reset_statics;
  /// Empties the static slots that hold this component, as it is destroyed.
  std::vector<std::function<void(const Component&)>> release_statics;
  std::uint32_t hooks = 0;

  /// The field registered under that name, or nullptr.
  const FieldInfo* field(std::string_view n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  /// The operation registered under that name, or nullptr.
  const OpInfo* op(std::string_view n) const {
    for (const auto& o : ops)
      if (o.name == n) return &o;
    return nullptr;
  }
  /// The operation's place in ops, or -1.
  int op_index(std::string_view n) const {
    for (std::size_t i = 0; i < ops.size(); ++i)
      if (ops[i].name == n) return static_cast<int>(i);
    return -1;
  }
};

/// Every registered component type.
class TypeRegistry {
 public:
  /// Registers a type (once; AMB_REGISTER_COMPONENT does it).
  static void add(const TypeInfo& type);
  /// The type registered under that name, or nullptr.
  static const TypeInfo* find(std::string_view name);
  static std::span<const TypeInfo* const> all();
  /// Clears every registered static (instance slots, run-once flags), as at a fresh start of the app.
  static void reset_statics();
};

namespace detail {
template <class T, class H>
constexpr bool overrides(H T::*, H Component::*) {
  return true;
}
template <class H>
constexpr bool overrides(H Component::*, H Component::*) {
  return false;
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// Registers a field under its scene-data name.
  template <class M, class B>
    requires std::is_base_of_v<B, T>
  TypeBuilder& field(std::string name, M B::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.set = [member](Component& c, const Json& j, RefResolver& r) {
      return Codec<M>::decode(j, static_cast<T&>(c).*member, r);
    };
    f.get = [member](const Component& c) { return Codec<M>::encode(static_cast<const T&>(c).*member); };
    f.value_type = &typeid(M);
    f.address = [member](const Component& c) -> const void* { return &(static_cast<const T&>(c).*member); };
    if constexpr (requires(const M& m) { Codec<M>::target(m, 0); }) {
      f.target = [member](const Component& c, int index) {
        return Codec<M>::target(static_cast<const T&>(c).*member, index);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// Registers a field whose writes keep a rule of the class: data is read into a copy of the
  /// field, then handed to the setter (`field("value", &Slider::value, &Slider::set_value)`).
  template <class M, class B, class S, class V>
    requires std::is_base_of_v<B, T> && std::is_base_of_v<S, T> && std::is_convertible_v<const M&, V>
  TypeBuilder& field(std::string name, M B::*member, void (S::*setter)(V)) {
    field(std::move(name), member);
    FieldInfo& f = info_.fields.back();
    f.through_setter = true;
    f.set = [member, setter](Component& c, const Json& j, RefResolver& r) {
      T& self = static_cast<T&>(c);
      M value = self.*member;
      std::string error = Codec<M>::decode(j, value, r);
      if (error.empty()) (self.*setter)(value);
      return error;
    };
    return *this;
  }

  /// Registers an operation (a member function taking values that scene data can hold).
  template <class R, class... A>
  TypeBuilder& op(std::string name, R (T::*fn)(A...)) {
    OpInfo o;
    o.name = std::move(name);
    o.arity = sizeof...(A);
    o.call = [fn](Component& c, std::span<const Json> args, RefResolver* r) -> std::string {
      if (args.size() != sizeof...(A)) {
        return "expects " + std::to_string(sizeof...(A)) + " argument(s), got " + std::to_string(args.size());
      }
      return call_with(static_cast<T&>(c), fn, args, r, std::index_sequence_for<A...>{});
    };
    o.check = [](std::span<const Json> args) -> std::string {
      if (args.size() != sizeof...(A)) {
        return "expects " + std::to_string(sizeof...(A)) + " argument(s), got " + std::to_string(args.size());
      }
      return check_args<A...>(args, std::index_sequence_for<A...>{});
    };
    info_.ops.push_back(std::move(o));
    return *this;
  }

  /// Registers a static to reset when the app starts again (instance slots, run-once flags).
  /// A slot that holds a component (an `instance`) is emptied when that component is destroyed,
  /// so it never outlives its scene.
  template <class S>
  TypeBuilder& static_field(S* slot) {
    info_.reset_statics.push_back([slot] { *slot = S{}; });
    if constexpr (std::is_pointer_v<S> && std::is_convertible_v<S, const Component*>) {
      info_.release_statics.push_back([slot](const Component& c) {
        if (*slot && static_cast<const Component*>(*slot) == &c) *slot = nullptr;
      });
    }
    return *this;
  }

 private:
  template <class R, class... A, std::size_t... I>
  static std::string call_with(T& self, R (T::*fn)(A...), std::span<const Json> args, RefResolver* r,
                               std::index_sequence<I...>);
  template <class... A, std::size_t... I>
  static std::string check_args(std::span<const Json> args, std::index_sequence<I...> indices);
  template <class... A, std::size_t... I>
  static std::string decode_args(std::tuple<std::decay_t<A>...>& values, std::span<const Json> args,
                                 RefResolver& r, std::index_sequence<I...>);

  TypeInfo& info_;
};

/// Builds the TypeInfo of T from its bind function; used by AMB_REGISTER_COMPONENT.
template <class T>
TypeInfo make_type_info(const char* name, void (*bind)(TypeBuilder<T>&)) {
  TypeInfo info;
  info.name = name;
  if constexpr (!std::is_abstract_v<T>) {
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  }
  if (detail::overrides(&T::update, &Component::update)) info.hooks |= kHookUpdate;
  if (detail::overrides(&T::fixed_update, &Component::fixed_update)) info.hooks |= kHookFixedUpdate;
  if (detail::overrides(&T::late_update, &Component::late_update)) info.hooks |= kHookLateUpdate;
  if (detail::overrides(&T::on_gui, &Component::on_gui)) info.hooks |= kHookGui;
  TypeBuilder<T> builder(info);
  bind(builder);
  return info;
}

}  // namespace platform

/// In a component's class body: declares its registered type.
#define AMB_COMPONENT(T)                                                      \
 public:                                                                      \
  static const ::platform::TypeInfo& static_type();                           \
  const ::platform::TypeInfo& type() const override { return static_type(); } \
                                                                              \
 private:

/// In the component's .cpp: the one place that lists its fields and operations.
/// Usage: AMB_REGISTER_COMPONENT(LevelHandler) { b.field("Levels", &LevelHandler::Levels); }
#define AMB_REGISTER_COMPONENT(T)                                                           \
  static void amb_bind_##T(::platform::TypeBuilder<T>& b);                                  \
  const ::platform::TypeInfo& T::static_type() {                                            \
    static const ::platform::TypeInfo info = ::platform::make_type_info<T>(#T, &amb_bind_##T); \
    return info;                                                                            \
  }                                                                                         \
  [[maybe_unused]] static const bool amb_registered_##T =                                   \
      (::platform::TypeRegistry::add(T::static_type()), true);                              \
  static void amb_bind_##T([[maybe_unused]] ::platform::TypeBuilder<T>& b)

#include "platform/codecs.h"

template <class T>
template <class... A, std::size_t... I>
std::string platform::TypeBuilder<T>::decode_args([[maybe_unused]] std::tuple<std::decay_t<A>...>& values,
                                                  [[maybe_unused]] std::span<const Json> args,
                                                  [[maybe_unused]] RefResolver& r, std::index_sequence<I...>) {
  std::string error;
  ((error.empty() ? (error = Codec<std::decay_t<A>>::decode(args[I], std::get<I>(values), r), 0) : 0), ...);
  return error;
}

template <class T>
template <class... A, std::size_t... I>
std::string platform::TypeBuilder<T>::check_args(std::span<const Json> args, std::index_sequence<I...> indices) {
  std::tuple<std::decay_t<A>...> values;
  NullResolver none;
  return decode_args<A...>(values, args, none, indices);
}

template <class T>
template <class R, class... A, std::size_t... I>
std::string platform::TypeBuilder<T>::call_with(T& self, R (T::*fn)(A...), std::span<const Json> args,
                                                RefResolver* r, std::index_sequence<I...> indices) {
  std::tuple<std::decay_t<A>...> values;
  NullResolver null_resolver;
  RefResolver& resolver = r ? *r : null_resolver;
  std::string error = decode_args<A...>(values, args, resolver, indices);
  if (!error.empty()) return error;
  (self.*fn)(std::get<I>(values)...);
  return {};
}
