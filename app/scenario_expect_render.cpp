// Scenario expectations on the render model: lines, material properties, global textures, GUI controls,
// cube faces rendered.
#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>

#include "app/scenario_refs.h"
#include "app/scenario_kinds.h"
#include "engine/render_model/render_recorder.h"
#include "platform/render.h"

namespace app {

using nlohmann::json;
using platform::GameObject;

namespace {

// Each handler looks up live state through ScenarioRefs or the shared render recorder, writes what
// it saw to `found` and returns whether that matches the expectation. `error` is for references
// that lead to nothing usable; a plain mismatch returns false and leaves its evidence in `found`.
// The handlers read their own key without testing for it, because KindTable::find picks a handler
// by a key that is present. add_render_expectations ties the keys to the handlers.
bool close(double a, double b, double tol) { return std::fabs(a - b) <= tol; }
json vec(platform::Vec3 v) { return json::array({v.x, v.y, v.z}); }

/// A point given as a REF (the object's world position) or [x, y, z].
std::optional<platform::Vec3> point_of(const json& j, ScenarioRefs& refs, std::string& error) {
  if (j.is_string()) {
    GameObject* o = refs.object(j.get<std::string>(), error);
    if (!o) return std::nullopt;
    return o->transform().position();
  }
  if (j.is_array() && j.size() == 3) return platform::Vec3{j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
  error = "a point is a REF or [x, y, z]: " + j.dump();
  return std::nullopt;
}

/// The value of a "Type.field" whose C++ type is V, or nullptr (error set only when the field exists
/// but holds something else).
template <class V>
const V* typed_field(ScenarioRefs& refs, const std::string& ref, std::string& error, bool& is_field) {
  platform::Component* c = nullptr;
  const platform::FieldInfo* f = nullptr;
  int index = -1;
  std::string why;
  // The reason for a failed lookup stays in `why`, because callers may go on to try the same text
  // as an object. An indexed ref such as "Type.list[0]" gives index 0 and so is_field false: only
  // a whole field can be read as a V.
  is_field = ref.find('.') != std::string::npos && refs.field(ref, c, f, index, why) && index < 0;
  // The type must be exactly V, which is what makes the cast below valid. The result points into
  // the component, so it must not be kept longer than the component lives.
  if (!is_field || !f->value_type || !f->address || *f->value_type != typeid(V)) return nullptr;
  return static_cast<const V*>(f->address(*c));
}

/// The material an MREF names: a component field holding one, or the renderer on an object.
platform::Material* material_of(ScenarioRefs& refs, const std::string& ref, std::string& error) {
  bool is_field = false;
  if (auto* m = typed_field<std::shared_ptr<platform::Material>>(refs, ref, error, is_field)) {
    if (!*m) error = ref + " holds no material";
    return m->get();
  }
  // A whole field of another type ends the search, even one that refers to an object.
  // "Type.field/Child" still gets past, since the lookup then asks for a field named
  // "field/Child", and is resolved as an object path.
  if (is_field) {
    error = ref + " is no material field";
    return nullptr;
  }
  GameObject* o = refs.object(ref, error);
  if (!o) return nullptr;
  if (auto* r = o->get_component<platform::MeshRenderer>()) {
    if (r->shared_material()) return r->shared_material();
  }
  if (auto* l = o->get_component<platform::LineRenderer>(); l && l->material) return l->material.get();
  error = ref + " has no renderer with a material";
  return nullptr;
}

/// The texture a "Type.field" holds, whatever kind of texture field it is.
std::optional<platform::TextureRef> texture_field(ScenarioRefs& refs, const std::string& ref, std::string& error) {
  bool is_field = false;
  // typed_field matches exact types, so each way of holding a texture needs its own attempt. A
  // null pointer in a field still gives a result, which check_global_texture tests with empty().
  if (auto* t = typed_field<platform::TextureRef>(refs, ref, error, is_field)) return *t;
  if (auto* t = typed_field<std::shared_ptr<platform::RenderTexture>>(refs, ref, error, is_field))
    return platform::TextureRef(*t);
  if (auto* t = typed_field<std::shared_ptr<platform::Texture>>(refs, ref, error, is_field))
    return platform::TextureRef(std::shared_ptr<const platform::Texture>(*t));
  error = is_field ? ref + " is no texture field" : "no field " + ref;
  return std::nullopt;
}

bool check_line(const json& e, json& found, std::string& error, ScenarioRefs& refs) {
  GameObject* o = refs.object(e["line"].get<std::string>(), error);
  if (!o) return false;
  auto* line = o->get_component<platform::LineRenderer>();
  if (!line) {
    error = "no line renderer on " + e["line"].get<std::string>();
    return false;
  }
  const auto& points = line->positions;
  found = {{"shown", line->shown()}, {"points", points.size()}};
  if (!points.empty()) {
    found["first"] = vec(points.front());
    found["last"] = vec(points.back());
  }
  bool ok = line->shown() == e.value("shown", true);
  const double within = e.value("within", 0.5);
  for (const char* end : {"from", "to"}) {
    if (!e.contains(end)) continue;
    auto want = point_of(e[end], refs, error);
    if (!want) return false;
    // front() and back() need a point. The loop still goes on, so that a bad REF in "to" is
    // reported as well.
    if (points.empty()) {
      ok = false;
      continue;
    }
    const platform::Vec3 p = std::string(end) == "from" ? points.front() : points.back();
    // Distance is taken over x and z only, ignoring height: an end at (3, 9, 4) against a wanted
    // (3, 0, 4.25) is 0.25 away and passes the default 0.5.
    ok = ok && std::hypot(p.x - want->x, p.z - want->z) <= within;
  }
  if (e.contains("points_at_least")) ok = ok && points.size() >= e["points_at_least"].get<std::size_t>();
  return ok;
}

bool check_material(const json& e, json& found, std::string& error, ScenarioRefs& refs) {
  platform::Material* m = material_of(refs, e["material"].get<std::string>(), error);
  if (!m) return false;
  const std::string property = e.value("property", std::string("_Color"));
  bool ok = m->has_property(property);
  found = {{"property", property}, {"set", ok}};
  if (e.contains("is")) {
    const json& want = e["is"];
    if (want.is_array()) {
      const platform::Color c = m->get_color(property);
      found["is"] = json::array({c.r, c.g, c.b, c.a});
      const float got[4] = {c.r, c.g, c.b, c.a};
      ok = ok && want.size() == 4;
      // `ok` is tested before want[i], so an array of the wrong length is not indexed. The
      // tolerance is narrower than an 8-bit colour step: 128/255 is about 0.50196 and does not
      // pass for 0.5.
      for (std::size_t i = 0; ok && i < 4; ++i) ok = close(got[i], want[i].get<double>(), 1e-3);
    } else {
      const float f = m->get_float(property);
      found["is"] = f;
      ok = ok && close(f, want.get<double>(), 1e-4);
    }
  }
  for (const char* key : {"offset", "scale"}) {
    if (!e.contains(key)) continue;
    const platform::Vec2 v = std::string(key) == "offset" ? m->get_texture_offset(property) : m->get_texture_scale(property);
    found[key] = json::array({v.x, v.y});
    ok = ok && close(v.x, e[key].at(0).get<double>(), 1e-4) && close(v.y, e[key].at(1).get<double>(), 1e-4);
  }
  return ok;
}

bool check_global_texture(const json& e, json& found, std::string& error, ScenarioRefs& refs) {
  const std::string name = e["global_texture"].get<std::string>();
  const platform::TextureRef t = engine::render_recorder().global(name);
  found = {{"set", !t.empty()}, {"name", t.name()}, {"is_cube", t.is_cube()}, {"size", t.width()}};
  // An unset global fails whatever else is asked, so "is_cube": false cannot pass just because no
  // texture is there.
  bool ok = !t.empty();
  if (e.contains("same_as")) {
    auto other = texture_field(refs, e["same_as"].get<std::string>(), error);
    if (!other) return false;
    ok = ok && !other->empty() && t.same_as(*other);
  }
  if (e.contains("is_cube")) ok = ok && t.is_cube() == e["is_cube"].get<bool>();
  if (e.contains("size")) ok = ok && t.width() == e["size"].get<int>();
  return ok;
}

bool check_gui(const json& e, json& found) {
  const std::string text = e["gui"].get<std::string>();
  const engine::RenderRecorder& rec = engine::render_recorder();
  const engine::GuiControl* hit = nullptr;
  json drawn = json::array();
  for (std::size_t i = 0; i < rec.last_gui_count(); ++i) {
    const engine::GuiControl& c = rec.last_gui()[i];
    drawn.push_back(c.text);
    if (!hit && c.text == text) hit = &c;
  }
  found = {{"drawn", drawn}};
  if (hit) found["rect"] = json::array({hit->rect.x, hit->rect.y, hit->rect.width, hit->rect.height});
  bool ok = (hit != nullptr) == e.value("shown", true);
  // A rect needs a drawn control, so together with "shown": false it cannot pass: without a hit
  // this part fails, and with one the line above does.
  if (e.contains("rect")) {
    const json& r = e["rect"];
    ok = ok && hit && r.size() == 4 && close(hit->rect.x, r[0].get<double>(), 1e-3) &&
         close(hit->rect.y, r[1].get<double>(), 1e-3) && close(hit->rect.width, r[2].get<double>(), 1e-3) &&
         close(hit->rect.height, r[3].get<double>(), 1e-3);
  }
  return ok;
}

/// Collects the cameras on an object and below it (a component's own render rigs are its children).
void cameras_under(const GameObject& o, std::vector<const platform::Camera*>& out) {
  for (const auto& c : o.components())
    if (auto* cam = dynamic_cast<const platform::Camera*>(c.get())) out.push_back(cam);
  for (std::size_t i = 0; i < o.transform().child_count(); ++i)
    cameras_under(o.transform().child(i)->game_object(), out);
}

/// The cube faces rendered in the last frame by cameras under the REF's object, in order; one face
/// drawn into several cubes in a row counts once.
bool check_faces_rendered(const json& e, json& found, std::string& error, ScenarioRefs& refs) {
  GameObject* o = refs.object(e["faces_rendered"].get<std::string>(), error);
  if (!o) return false;
  std::vector<const platform::Camera*> cameras;
  cameras_under(*o, cameras);
  const engine::RenderRecorder& rec = engine::render_recorder();
  json faces = json::array();
  int last = -1;
  for (const engine::RenderRecord& r : rec.records()) {
    if (r.frame != rec.frame() || r.kind != engine::RenderRecord::Kind::CubeFace) continue;
    if (std::find(cameras.begin(), cameras.end(), r.camera) == cameras.end()) continue;
    // `last` advances only on records that pass both filters, so a draw by another camera does not
    // break a run. Faces 2, 2, 3, 2 give [2, 3, 2]: a face is dropped only when it directly
    // follows itself.
    if (r.face != last) faces.push_back(r.face);
    last = r.face;
  }
  found = {{"last_frame", faces}};
  // Without a list one rendered face is enough; with one, order and length count too, so [0, 1]
  // does not match [1, 0].
  if (!e.contains("last_frame")) return !faces.empty();
  return faces == e["last_frame"];
}

}  // namespace

// None of these is added as also_option, so an expectation holding two of the keys is refused by
// KindTable::find as naming two kinds. The lambdas unpack Check for the handlers and must stay
// free of captures to convert to ExpectFn.
void add_render_expectations(ExpectTable& t) {
  t.add("line", [](Check& c) { return check_line(c.e, c.found, c.error, c.refs); });
  t.add("material", [](Check& c) { return check_material(c.e, c.found, c.error, c.refs); });
  t.add("global_texture", [](Check& c) { return check_global_texture(c.e, c.found, c.error, c.refs); });
  t.add("gui", [](Check& c) { return check_gui(c.e, c.found); });
  t.add("faces_rendered", [](Check& c) { return check_faces_rendered(c.e, c.found, c.error, c.refs); });
}

}  // namespace app
