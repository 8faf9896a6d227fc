// Shaders and materials: named colour, float and texture properties a renderer feeds its shaders.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect.h"
#include "platform/texture.h"

namespace platform {

/// A shader by name with its number of passes; the window's renderer maps names to programs.
class Shader {
 public:
  Shader(std::string name, int passes) : name_(std::move(name)), passes_(passes < 1 ? 1 : passes) {}
  const std::string& name() const { return name_; }
  int pass_count() const { return passes_; }

  /// The shader of that name, made once per run (a name the renderer does not know draws unlit).
  static std::shared_ptr<const Shader> find(std::string_view name);
  /// Publishes a texture under a name every material may sample ("_Cube").
  static void set_global_texture(std::string_view name, TextureRef texture);
  /// The texture published under that name, or an empty reference.
  static TextureRef global_texture(std::string_view name);

 private:
  std::string name_;
  int passes_;
};

/// A shader with values for its properties. Copies are independent (a renderer's own material).
class Material {
 public:
  explicit Material(std::shared_ptr<const Shader> shader = nullptr) : shader_(std::move(shader)) {}

  std::string name;
  const std::shared_ptr<const Shader>& shader() const { return shader_; }
  void set_shader(std::shared_ptr<const Shader> shader) { shader_ = std::move(shader); }
  /// Passes of its shader (1 without one).
  int pass_count() const { return shader_ ? shader_->pass_count() : 1; }

  /// True once any value was set under that name.
  bool has_property(std::string_view property) const { return find(property) != nullptr; }
  /// The colour under that name; transparent black when none was set.
  Color get_color(std::string_view property) const;
  void set_color(std::string_view property, Color value);
  /// The float under that name; 0 when none was set.
  float get_float(std::string_view property) const;
  void set_float(std::string_view property, float value);
  /// The texture under that name; empty when none was set.
  TextureRef get_texture(std::string_view property) const;
  void set_texture(std::string_view property, TextureRef texture);
  /// Texture-coordinate offset of a texture property (0, 0 by default).
  Vec2 get_texture_offset(std::string_view property) const;
  void set_texture_offset(std::string_view property, Vec2 offset);
  /// Texture-coordinate scale of a texture property (1, 1 by default).
  Vec2 get_texture_scale(std::string_view property) const;
  void set_texture_scale(std::string_view property, Vec2 scale);

  /// "_Color", the main colour most shaders read.
  Color color() const { return get_color("_Color"); }
  void set_color(Color value) { set_color("_Color", value); }
  /// "_MainTex", the main texture.
  TextureRef main_texture() const { return get_texture("_MainTex"); }

  enum class Kind { Color, Float, Texture };
  struct Property {
    std::string name;
    Kind kind = Kind::Color;
    Color color{0, 0, 0, 0};
    float value = 0;
    TextureRef texture;
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
  };
  /// Every property set so far, in the order first set (what a renderer uploads).
  const std::vector<Property>& properties() const { return properties_; }

 private:
  const Property* find(std::string_view property) const;
  Property& slot(std::string_view property, Kind kind);
  Property& texture_slot(std::string_view property);

  std::shared_ptr<const Shader> shader_;
  std::vector<Property> properties_;
};

/// The material file under assets/ ("materials/carpaint.json"), shared by all who name it.
std::shared_ptr<Material> load_material(std::string_view path, std::string& error);
/// A material from scene data: {"shader": NAME, "name": ..., "_Color": [r,g,b,a], "_IllumAmount": 1.8,
/// "_MainTex": "sprites/x.png" or {"texture": PATH, "offset": [u,v], "scale": [u,v]}}.
std::shared_ptr<Material> material_from_data(const Json& data, RefResolver& resolver, std::string& error);

/// A shared material by path, or an inline material object; null for none.
template <>
struct Codec<std::shared_ptr<Material>> {
  static std::string decode(const Json& j, std::shared_ptr<Material>& v, RefResolver& r) {
    if (j.is_null()) return v = nullptr, std::string{};
    std::string error;
    if (j.is_string()) {
      v = load_material(j.get<std::string>(), error);
    } else if (j.is_object()) {
      v = material_from_data(j, r, error);
    } else {
      return detail::type_error("a material path or object", j);
    }
    return error;
  }
  static Json encode(const std::shared_ptr<Material>& v) { return v ? Json(v->name) : Json(nullptr); }
};

/// A shader by name ("Hidden/Blur"), or {"name": NAME, "passes": N}; null for none.
template <>
struct Codec<std::shared_ptr<const Shader>> {
  static std::string decode(const Json& j, std::shared_ptr<const Shader>& v, RefResolver&) {
    if (j.is_null()) return v = nullptr, std::string{};
    if (j.is_string()) return v = Shader::find(j.get<std::string>()), std::string{};
    if (j.is_object() && j.contains("name") && j["name"].is_string()) {
      const int passes = j.contains("passes") && j["passes"].is_number_integer() ? j["passes"].get<int>() : 1;
      v = std::make_shared<const Shader>(j["name"].get<std::string>(), passes);
      return {};
    }
    return detail::type_error("a shader name or {\"name\", \"passes\"}", j);
  }
  static Json encode(const std::shared_ptr<const Shader>& v) { return v ? Json(v->name()) : Json(nullptr); }
};

/// An image texture by its path under assets/; null for none.
template <>
struct Codec<TextureRef> {
  static std::string decode(const Json& j, TextureRef& v, RefResolver& r) {
    if (j.is_null()) return v = {}, std::string{};
    if (!j.is_string()) return detail::type_error("a texture path", j);
    std::string error;
    v = TextureRef(std::shared_ptr<const Texture>(r.texture(j.get<std::string>(), error)));
    return error;
  }
  static Json encode(const TextureRef& v) { return v.empty() ? Json(nullptr) : Json(v.name()); }
};

/// Render textures are made by code at run time; scene data can only leave the field empty.
template <>
struct Codec<std::shared_ptr<RenderTexture>> {
  static std::string decode(const Json& j, std::shared_ptr<RenderTexture>& v, RefResolver&) {
    if (j.is_null()) return v = nullptr, std::string{};
    return detail::type_error("null (render textures are made at run time)", j);
  }
  static Json encode(const std::shared_ptr<RenderTexture>& v) { return v ? Json(v->name) : Json(nullptr); }
};

}  // namespace platform
