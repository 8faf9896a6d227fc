// Materials, shaders, global textures and render textures.
#include <algorithm>

#include "engine/render_model/render_recorder.h"
#include "platform/material.h"

namespace platform {

// Returns a reference, so the empty case needs a string that outlives the call. A render texture
// takes precedence over an image when both are set.
const std::string& TextureRef::name() const {
  static const std::string kNone;
  return render ? render->name : image ? image->name : kNone;
}

// Each side is clamped on its own: a width of 0 becomes 1, and an oversized side is cut to
// kMaxTextureSide without scaling the other to match.
RenderTexture::RenderTexture(int width, int height, int depth_bits, RenderTextureFormat format)
    : width_(std::clamp(width, 1, kMaxTextureSide)),
      height_(std::clamp(height, 1, kMaxTextureSide)),
      depth_bits_(depth_bits),
      format_(format) {}

std::shared_ptr<RenderTexture> make_cube_render_texture(int size, int depth_bits, RenderTextureFormat format) {
  // The same size goes in for both sides, so they clamp alike and the faces stay square.
  auto cube = std::make_shared<RenderTexture>(size, size, depth_bits, format);
  cube->set_dimension(TextureDimension::Cube);
  return cube;
}

// Goes through the recorder's cache, so repeated lookups of a name within one engine share one
// shader.
std::shared_ptr<const Shader> Shader::find(std::string_view name) { return engine::render_recorder().shader(name); }
void Shader::set_global_texture(std::string_view name, TextureRef texture) {
  engine::render_recorder().set_global(name, std::move(texture));
}
TextureRef Shader::global_texture(std::string_view name) { return engine::render_recorder().global(name); }

// A linear scan by name that ignores the kind; the getters build on it and fall back to their own
// default when it returns null.
const Material::Property* Material::find(std::string_view property) const {
  for (const Property& p : properties_)
    if (p.name == property) return &p;
  return nullptr;
}

// Finds or creates the property and sets its kind. Only the kind changes on an existing one: after
// set_float("x", 2) and then set_color on "x", the kind is Color but get_float("x") still gives 2.
Material::Property& Material::slot(std::string_view property, Kind kind) {
  for (Property& p : properties_) {
    if (p.name == property) {
      p.kind = kind;
      return p;
    }
  }
  Property& p = properties_.emplace_back();
  p.name = std::string(property);
  p.kind = kind;
  return p;
}

// Unlike slot(), leaves an existing property's kind alone. A new one starts as Texture, so an
// offset set first is still there when set_texture follows.
Material::Property& Material::texture_slot(std::string_view property) {
  for (Property& p : properties_)
    if (p.name == property) return p;
  return slot(property, Kind::Texture);
}

Color Material::get_color(std::string_view property) const {
  const Property* p = find(property);
  return p ? p->color : Color{0, 0, 0, 0};
}
void Material::set_color(std::string_view property, Color value) { slot(property, Kind::Color).color = value; }
float Material::get_float(std::string_view property) const {
  const Property* p = find(property);
  return p ? p->value : 0.0f;
}
void Material::set_float(std::string_view property, float value) { slot(property, Kind::Float).value = value; }
TextureRef Material::get_texture(std::string_view property) const {
  const Property* p = find(property);
  return p ? p->texture : TextureRef{};
}
void Material::set_texture(std::string_view property, TextureRef texture) {
  slot(property, Kind::Texture).texture = std::move(texture);
}
Vec2 Material::get_texture_offset(std::string_view property) const {
  const Property* p = find(property);
  return p ? p->offset : Vec2{0, 0};
}
// Offset and scale keep a property's kind: they may be set before or after its texture.
void Material::set_texture_offset(std::string_view property, Vec2 offset) { texture_slot(property).offset = offset; }
Vec2 Material::get_texture_scale(std::string_view property) const {
  const Property* p = find(property);
  // The default is 1, not 0, so a property that was never set leaves texture coordinates unscaled.
  return p ? p->scale : Vec2{1, 1};
}
void Material::set_texture_scale(std::string_view property, Vec2 scale) { texture_slot(property).scale = scale; }

std::shared_ptr<Material> load_material(std::string_view path, std::string& error) {
  return engine::render_recorder().material(path, error);
}

// The JSON type of each value picks the property kind: number for float, array for colour, string
// or object for texture. The keys "name" and "shader" are reserved and never become properties.
// The first error stops the loop and drops the half-built material, so callers get a complete one
// or null.
std::shared_ptr<Material> material_from_data(const Json& data, RefResolver& resolver, std::string& error) {
  if (!data.is_object()) {
    error = detail::type_error("a material object", data);
    return nullptr;
  }
  auto m = std::make_shared<Material>();
  for (const auto& [key, value] : data.items()) {
    std::string why;
    if (key == "name") {
      why = Codec<std::string>::decode(value, m->name, resolver);
    } else if (key == "shader") {
      std::shared_ptr<const Shader> shader;
      why = Codec<std::shared_ptr<const Shader>>::decode(value, shader, resolver);
      m->set_shader(std::move(shader));
    } else if (value.is_number()) {
      float f = 0;
      if (!detail::read_float(value, f)) why = detail::type_error("a float", value);
      // Set even when the read failed; that is harmless because the check at the end of the loop
      // then discards the whole material.
      m->set_float(key, f);
    } else if (value.is_array()) {
      Color c;
      why = Codec<Color>::decode(value, c, resolver);
      m->set_color(key, c);
    } else if (value.is_string() || value.is_object()) {
      // A bare string is the texture reference itself, while an object carries it under "texture".
      // An object without that key yields null, which leaves the reference empty and still allows
      // "offset" and "scale" to be given alone.
      const Json& tex = value.is_object() ? value.value("texture", Json()) : value;
      TextureRef ref;
      if (!tex.is_null()) why = Codec<TextureRef>::decode(tex, ref, resolver);
      // Each later step runs only while why is empty, so a good offset or scale cannot overwrite
      // an earlier error.
      if (why.empty()) m->set_texture(key, std::move(ref));
      Vec2 v;
      if (why.empty() && value.is_object() && value.contains("offset")) {
        why = Codec<Vec2>::decode(value["offset"], v, resolver);
        m->set_texture_offset(key, v);
      }
      if (why.empty() && value.is_object() && value.contains("scale")) {
        why = Codec<Vec2>::decode(value["scale"], v, resolver);
        m->set_texture_scale(key, v);
      }
    } else {
      why = detail::type_error("a colour, float or texture", value);
    }
    if (!why.empty()) {
      // Names the property here, so the decoders need only say what was wrong with the value.
      error = "property \"" + key + "\": " + why;
      return nullptr;
    }
  }
  return m;
}

}  // namespace platform
