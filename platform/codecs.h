// How field types are read from and written to scene data (included by reflect.h).
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/ease.h"
#include "platform/object.h"

namespace platform {

/// Resolves nothing: for operation arguments given as plain values.
class NullResolver final : public RefResolver {
 public:
  // The comma runs fail() first for its error text and then yields null, since fail() returns
  // nothing itself. The reference codecs deal with a JSON null before they ask a resolver, so null
  // still decodes here and only a path is refused.
  GameObject* object(std::string_view ref, std::string& error) override { return fail(ref, error), nullptr; }
  const Prefab* prefab(std::string_view ref, std::string& error) override { return fail(ref, error), nullptr; }
  std::shared_ptr<AudioClip> clip(std::string_view ref, std::string& error) override { return fail(ref, error), nullptr; }
  std::shared_ptr<const Sprite> sprite(std::string_view ref, std::string& error) override {
    return fail(ref, error), nullptr;
  }
  std::shared_ptr<Texture> texture(std::string_view ref, std::string& error) override {
    return fail(ref, error), nullptr;
  }

 private:
  static void fail(std::string_view ref, std::string& error) {
    error = "references are not allowed here: " + std::string(ref);
  }
};

namespace detail {
// For a boolean field given 3 the text is "expected a boolean, got number 3": the value is quoted
// so that the faulty entry can be found in the scene data.
inline std::string type_error(const char* expected, const Json& j) {
  return std::string("expected ") + expected + ", got " + j.type_name() + " " + j.dump();
}
/// A JSON number as a float; false when it is no number or lies beyond a float's range.
inline bool read_float(const Json& j, float& out) {
  if (!j.is_number()) return false;
  const double wide = j.get<double>();
  // The range is tested on the double because converting one beyond a float's range is undefined.
  // 1e39 is refused here, the limit being about 3.4e38, and out keeps its old value.
  if (!std::isfinite(wide) || std::fabs(wide) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(wide);
  return true;
}
// The length must match exactly, which lets callers tell [x, y, z] from [x, y, z, w]. A bad
// element stops the loop with the earlier ones already written: [1, "a"] leaves 1 in out[0].
// Callers therefore read into a local array and copy it only on success.
inline bool read_floats(const Json& j, float* out, std::size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!read_float(j[i], out[i])) return false;
  }
  return true;
}
}  // namespace detail

template <>
struct Codec<bool> {
  // Every codec's decode returns an empty string on success and an error text otherwise. The plain
  // value codecs leave v untouched on an error; the reference codecs may overwrite it, so callers
  // must go by the text and not by v. Numbers are not taken as booleans, not even 0 and 1.
  static std::string decode(const Json& j, bool& v, RefResolver&) {
    if (!j.is_boolean()) return detail::type_error("a boolean", j);
    v = j.get<bool>();
    return {};
  }
  static Json encode(bool v) { return v; }
};

template <>
struct Codec<int> {
  static std::string decode(const Json& j, int& v, RefResolver&) {
    constexpr auto kIntMax = static_cast<unsigned long long>(std::numeric_limits<int>::max());
    // Large unsigned values must be caught before the signed read: 18446744073709551615 taken as a
    // long long would turn into -1 and pass the range test below.
    if (j.is_number_unsigned() && j.get<unsigned long long>() > kIntMax) return "integer out of range: " + j.dump();
    if (j.is_number_integer()) {
      auto wide = j.get<long long>();
      if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return "integer out of range: " + j.dump();
      v = static_cast<int>(wide);
      return {};
    }
    // 3.0 is fine for an int field; 3.5 is not.
    if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() && std::isfinite(j.get<double>())) {
      // A whole number can still be too large, as 3e9 is, and casting such a double to int is
      // undefined, so the range test comes before the cast.
      const double wide = j.get<double>();
      if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        return "integer out of range: " + j.dump();
      v = static_cast<int>(wide);
      return {};
    }
    return detail::type_error("an integer", j);
  }
  static Json encode(int v) { return v; }
};

template <>
struct Codec<float> {
  static std::string decode(const Json& j, float& v, RefResolver&) {
    if (!j.is_number()) return detail::type_error("a number", j);
    // The type was checked above, so a failure here can only mean the range, and the message says
    // so.
    if (!detail::read_float(j, v)) return "number out of range: " + j.dump();
    return {};
  }
  static Json encode(float v) { return v; }
};

template <>
struct Codec<std::string> {
  static std::string decode(const Json& j, std::string& v, RefResolver&) {
    if (!j.is_string()) return detail::type_error("a string", j);
    v = j.get<std::string>();
    return {};
  }
  static Json encode(const std::string& v) { return v; }
};

template <>
struct Codec<Vec2> {
  static std::string decode(const Json& j, Vec2& v, RefResolver&) {
    float f[2];
    if (!detail::read_floats(j, f, 2)) return detail::type_error("[x, y]", j);
    v = {f[0], f[1]};
    return {};
  }
  static Json encode(Vec2 v) { return Json::array({v.x, v.y}); }
};

template <>
struct Codec<Vec3> {
  static std::string decode(const Json& j, Vec3& v, RefResolver&) {
    float f[3];
    if (!detail::read_floats(j, f, 3)) return detail::type_error("[x, y, z]", j);
    v = {f[0], f[1], f[2]};
    return {};
  }
  static Json encode(Vec3 v) { return Json::array({v.x, v.y, v.z}); }
};

/// Rotations are written as Euler angles in degrees [x, y, z], or as a quaternion [x, y, z, w].
template <>
struct Codec<Quat> {
  // The length of the list picks the form. A failed try with three may leave values in f, but a
  // successful try with four overwrites them all. The quaternion is stored as given, without
  // normalising.
  static std::string decode(const Json& j, Quat& v, RefResolver&) {
    float f[4];
    if (detail::read_floats(j, f, 3)) {
      v = Quat::euler(f[0], f[1], f[2]);
      return {};
    }
    if (detail::read_floats(j, f, 4)) {
      v = {f[0], f[1], f[2], f[3]};
      return {};
    }
    return detail::type_error("Euler degrees [x, y, z] or a quaternion [x, y, z, w]", j);
  }
  // Rotations are written with four components, so one read from Euler degrees comes back as a
  // quaternion.
  static Json encode(Quat v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

/// Colours are [r, g, b] or [r, g, b, a] with components from 0 to 1.
template <>
struct Codec<Color> {
  static std::string decode(const Json& j, Color& v, RefResolver&) {
    float f[4] = {1, 1, 1, 1};
    // [1, 0, 0] becomes (1, 0, 0, 1), fully opaque, and encode writes it back with all four
    // components.
    if (!detail::read_floats(j, f, 4) && !detail::read_floats(j, f, 3))
      return detail::type_error("a colour [r, g, b] or [r, g, b, a]", j);
    if (j.size() == 3) f[3] = 1;
    v = {f[0], f[1], f[2], f[3]};
    return {};
  }
  static Json encode(Color v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

/// Enumerations are stored as their integer value.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string decode(const Json& j, E& v, RefResolver& r) {
    int i = 0;
    // Only the int range is checked, not whether an enumerator has that value. Ease has a full
    // specialisation below, which wins over this one and adds that check.
    std::string error = Codec<int>::decode(j, i, r);
    if (error.empty()) v = static_cast<E>(i);
    return error;
  }
  static Json encode(E v) { return static_cast<int>(v); }
};

/// An ease by its enumerator name ("OutBack"), or by its integer value as other enumerations are.
template <>
struct Codec<Ease> {
  static std::string decode(const Json& j, Ease& v, RefResolver& r) {
    if (j.is_string()) {
      const std::optional<Ease> named = ease_from_name(j.get<std::string>());
      if (!named) return "unknown ease " + j.dump();
      v = *named;
      return {};
    }
    int i = 0;
    std::string error = Codec<int>::decode(j, i, r);
    if (!error.empty()) return error;
    // A number without a name is refused, so encode has a name to write for every ease that was
    // decoded.
    if (ease_name(static_cast<Ease>(i)).empty()) return "unknown ease " + j.dump();
    v = static_cast<Ease>(i);
    return {};
  }
  static Json encode(Ease v) { return std::string(ease_name(v)); }
};

/// A reference to an object, written as its path ("/Canvas/Timer"); null for none.
template <>
struct Codec<GameObject*> {
  static std::string decode(const Json& j, GameObject*& v, RefResolver& r) {
    // Null is a valid value that clears the reference, not an error.
    if (j.is_null()) return v = nullptr, std::string{};
    if (!j.is_string()) return detail::type_error("an object path", j);
    std::string error;
    v = r.object(j.get<std::string>(), error);
    return error;
  }
  static Json encode(const GameObject* v) { return v ? Json(object_path(*v)) : Json(nullptr); }
  // The index means nothing for a single reference; it is there so that lists and single
  // references are asked the same way.
  static GameObject* target(GameObject* v, int) { return v; }
};

template <>
struct Codec<Transform*> {
  static std::string decode(const Json& j, Transform*& v, RefResolver& r) {
    GameObject* o = nullptr;
    std::string error = Codec<GameObject*>::decode(j, o, r);
    // o is null both for a null reference and for a path that failed; only the error text tells
    // them apart.
    v = o ? &o->transform() : nullptr;
    return error;
  }
  static Json encode(const Transform* v) { return v ? Json(object_path(v->game_object())) : Json(nullptr); }
  static GameObject* target(Transform* v, int) { return v ? &v->game_object() : nullptr; }
};

/// A reference to a component, written as the path of the object that carries it.
template <class C>
struct Codec<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
  static std::string decode(const Json& j, C*& v, RefResolver& r) {
    GameObject* o = nullptr;
    std::string error = Codec<GameObject*>::decode(j, o, r);
    // One exit serves two cases: a failed path returns its error, and a null reference returns the
    // empty text, which is success. Past this line j is known to be a string, so the message below
    // can read it as one.
    if (!error.empty() || !o) return v = nullptr, error;
    v = o->get_component<C>();
    if (!v) return "object " + j.get<std::string>() + " has no " + C::static_type().name;
    return {};
  }
  static Json encode(const C* v) { return v ? Json(object_path(v->game_object())) : Json(nullptr); }
  static GameObject* target(C* v, int) { return v ? &v->game_object() : nullptr; }
};

template <>
struct Codec<const Prefab*> {
  static std::string decode(const Json& j, const Prefab*& v, RefResolver& r) {
    if (j.is_null()) return v = nullptr, std::string{};
    if (!j.is_string()) return detail::type_error("a prefab path", j);
    std::string error;
    // The field gets a plain pointer: nothing here keeps the prefab alive, unlike the shared clip
    // below.
    v = r.prefab(j.get<std::string>(), error);
    return error;
  }
  static Json encode(const Prefab* v) { return v ? Json(v->path()) : Json(nullptr); }
};

template <>
struct Codec<std::shared_ptr<AudioClip>> {
  static std::string decode(const Json& j, std::shared_ptr<AudioClip>& v, RefResolver& r) {
    if (j.is_null()) return v = nullptr, std::string{};
    if (!j.is_string()) return detail::type_error("an audio clip path", j);
    std::string error;
    v = r.clip(j.get<std::string>(), error);
    return error;
  }
  static Json encode(const std::shared_ptr<AudioClip>& v) { return v ? Json(v->name) : Json(nullptr); }
};

template <class T>
struct Codec<std::vector<T>> {
  static std::string decode(const Json& j, std::vector<T>& v, RefResolver& r) {
    if (!j.is_array()) return detail::type_error("a list", j);
    // Elements are decoded into a new list that replaces v only when all of them succeed, so one
    // bad entry leaves the old list whole. An empty list empties v.
    std::vector<T> out(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      std::string error = Codec<T>::decode(j[i], out[i], r);
      // The index goes in front at each level, so an error in a list of lists reads "[1]: [2]:
      // expected ...".
      if (!error.empty()) return "[" + std::to_string(i) + "]: " + error;
    }
    v = std::move(out);
    return {};
  }
  static Json encode(const std::vector<T>& v) {
    Json out = Json::array();
    for (const auto& e : v) out.push_back(Codec<T>::encode(e));
    return out;
  }
  // This exists only when the element's codec has a target, so a list of numbers or clips offers
  // none, and code can test for it just as this clause does.
  static GameObject* target(const std::vector<T>& v, int index)
    requires requires(const T& e) { Codec<T>::target(e, 0); }
  {
    if (index < 0 || static_cast<std::size_t>(index) >= v.size()) return nullptr;
    // The index is used up at this level, so -1 is passed on: single references ignore it, and a
    // nested list answers null.
    return Codec<T>::target(v[static_cast<std::size_t>(index)], -1);
  }
};

}  // namespace platform
