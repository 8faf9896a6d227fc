// The expectations of scenario scripts that look at objects of the running scenes: activity,
// widgets, fields, transforms, cameras and audio sources.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/scenario_kinds.h"
#include "platform/audio.h"
#include "platform/image.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace app {

using nlohmann::json;
using platform::GameObject;

namespace {

// The bound itself counts, and a NaN on either side compares false and so fails.
bool close(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

// Compares two JSON values with a tolerance for the numbers at any depth of nested arrays. With
// tol 1e-5, [1, 2.000001] is near [1, 2], and [1, 2] is not near [1, 2, 0].
bool near_json(const json& a, const json& b, double tol) {
  // Covers an integer against a float as well, so a script may write 1 for a field that holds 1.0.
  if (a.is_number() && b.is_number()) return close(a.get<double>(), b.get<double>(), tol);
  if (a.is_array() && b.is_array() && a.size() == b.size()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!near_json(a[i], b[i], tol)) return false;
    return true;
  }
  // Strings, booleans, null and objects must be equal, and numbers inside an object get no
  // tolerance. Arrays of different lengths also arrive here and compare unequal.
  return a == b;
}

// The first of text, image and raw image decides, and the result is nullptr when the object has
// none of them.
const platform::Graphic* graphic_of(const GameObject& o) {
  if (auto* t = o.get_component<platform::Text>()) return t;
  if (auto* i = o.get_component<platform::Image>()) return i;
  return o.get_component<platform::RawImage>();
}

// The component of type C on the object under `key`; nullptr with error set.
template <class C>
C* on_object(Check& c, const char* key, const char* what) {
  // c.object has already set the error when this is nullptr.
  GameObject* o = c.object(key);
  if (!o) return nullptr;
  C* component = o->get_component<C>();
  // A missing component describes the game and not the script, so error is set without marking the
  // check malformed.
  if (!component) c.error = std::string("no ") + what + " on " + platform::object_path(*o);
  return component;
}

// The value a "Type.field" or "Type.list[i]" names.
bool field_value(Check& c, const std::string& ref, json& out) {
  platform::Component* component = nullptr;
  const platform::FieldInfo* f = nullptr;
  // Stays -1 when the reference has no index, which tells a plain field from an element of a list.
  int index = -1;
  if (!c.refs.field(ref, component, f, index, c.error)) return false;
  out = f->get(*component);
  // An index past the end, or one on a value that is no list, gives null and no error: in a list
  // of three, index 3 reads as null. The caller's comparison then decides.
  if (index >= 0) out = out.is_array() && static_cast<std::size_t>(index) < out.size() ? out[index] : json();
  return true;
}

// A clip's name as scripts give it: its file name without folder or extension ("siren").
std::string clip_name(const platform::AudioClip* clip) {
  // "audio/siren.ogg" gives "siren", and a null clip gives an empty string.
  return clip ? std::filesystem::path(clip->name).stem().string() : std::string();
}

// ---- Objects ----

bool check_active(Check& c) {
  std::string ignored;  // an object that does not exist counts as not active
  GameObject* o = c.refs.object(c.e["active"].get<std::string>(), ignored);
  // An object must be found, active through its parents and not destroyed. The null test comes
  // first because the others dereference it.
  c.found = o && o->active_in_hierarchy() && !o->destroyed();
  return c.found == c.want_flag();
}

// Unlike "active", an object that cannot be found fails here with an error, whatever value is
// wanted.
bool check_active_self(Check& c) {
  GameObject* o = c.object("active_self");
  if (!o) return false;
  c.found = o->active_self();
  return c.found == c.want_flag();
}

bool check_exists(Check& c) {
  std::string ignored;
  GameObject* o = c.refs.object(c.e["exists"].get<std::string>(), ignored);
  // An object that is still found but already destroyed counts as gone.
  c.found = o != nullptr && !o->destroyed();
  return c.found == c.want_flag();
}

bool check_same(Check& c) {
  GameObject* a = c.object("same");
  // The second reference is resolved only when the first was, so the error of the first is not
  // overwritten.
  GameObject* b = a ? c.object("as") : nullptr;
  c.found = b ? json(platform::object_path(*a)) : json(nullptr);
  // Compares the objects themselves and not their paths, since two objects can share one path.
  return a && b && a == b;
}

bool check_enabled(Check& c) {
  GameObject* o = c.object("on");
  if (!o) return false;
  // "enabled" carries the name of the component type and "on" the object, as in {"enabled":
  // "Image", "on": REF}.
  platform::Component* component = o->get_component(c.e["enabled"].get<std::string>());
  if (!component) {
    c.error = "no " + c.e["enabled"].get<std::string>() + " on " + platform::object_path(*o);
    return false;
  }
  c.found = component->enabled();
  return c.found == c.want_flag();
}

bool check_field(Check& c) {
  if (!c.needs({"is", "near"})) return false;
  if (!field_value(c, c.e["field"].get<std::string>(), c.found)) return false;
  // "near" wins when both are given, and "tol" is read with it alone.
  if (c.e.contains("near")) return near_json(c.found, c.e["near"], c.e.value("tol", 1e-5));
  // Numbers (alone, or in vectors and lists) within 1e-5: a float field holds 0.1 as 0.100000001.
  return near_json(c.found, c.want(), 1e-5);
}

// ---- Widgets ----

bool check_text(Check& c) {
  // When several of these are given the order is "in", then "contains", then "is", and the later
  // ones are not looked at.
  if (!c.needs({"is", "in", "contains"})) return false;
  auto* t = on_object<platform::Text>(c, "text", "text");
  if (!t) return false;
  c.found = t->text;
  // Holds when the whole text equals one of the options; an empty list fails.
  if (c.e.contains("in")) {
    for (const json& option : c.e["in"])
      if (option == c.found) return true;
    return false;
  }
  if (c.e.contains("contains")) return t->text.find(c.e["contains"].get<std::string>()) != std::string::npos;
  return c.found == c.want();
}

bool check_fill(Check& c) {
  auto* i = on_object<platform::Image>(c, "fill", "image");
  if (!i) return false;
  c.found = i->fill_amount;
  // A wanted value that is not a number throws here and is reported as malformed by
  // ScenarioRunner::check.
  return close(i->fill_amount, c.want().get<double>(), 1e-5);
}

bool check_value(Check& c) {
  GameObject* o = c.object("value");
  if (!o) return false;
  // Slider, toggle and scrollbar are brought to one number so that a single comparison serves all
  // three. A toggle gives 1 or 0, and the first of the three found on the object is the one read.
  double v = 0;
  if (auto* s = o->get_component<platform::Slider>()) {
    v = s->value;
  } else if (auto* t = o->get_component<platform::Toggle>()) {
    v = t->is_on ? 1 : 0;
  } else if (auto* b = o->get_component<platform::Scrollbar>()) {
    v = b->value;
  } else {
    c.error = "no slider, toggle or scrollbar on " + platform::object_path(*o);
    return false;
  }
  c.found = v;
  const json want = c.want();
  // A boolean asks whether the number is other than 0, so a toggle can be checked with true or
  // with 1. A slider at 0.3 also passes for true.
  return want.is_boolean() ? (v != 0) == want.get<bool>() : close(v, want.get<double>(), 1e-5);
}

bool check_sprite(Check& c) {
  auto* i = on_object<platform::Image>(c, "sprite", "image");
  if (!i) return false;
  json held;
  // "same_as" names a field, in the form field_value reads, and not an object.
  if (!field_value(c, c.e["same_as"].get<std::string>(), held)) return false;
  c.found = i->sprite ? json(i->sprite->name) : json(nullptr);
  // Compares the field's JSON value with the sprite's name. An image without a sprite fails even
  // when the field is null too, so two empty slots do not count as the same sprite.
  return i->sprite && held == c.found;
}

bool check_interactable(Check& c) {
  GameObject* o = c.object("interactable");
  if (!o) return false;
  // A widget on the object decides first, and a canvas group is looked at only when there is none.
  if (auto* s = o->get_component<platform::Selectable>()) {
    c.found = s->interactable && s->is_interactable();
  } else if (auto* g = o->get_component<platform::CanvasGroup>()) {
    c.found = g->interactable;
  } else {
    c.error = "no button or group on " + platform::object_path(*o);
    return false;
  }
  return c.found == c.want_flag();
}

bool check_color(Check& c) {
  if (!c.needs({"is"})) return false;
  GameObject* o = c.object("color");
  const platform::Graphic* g = o ? graphic_of(*o) : nullptr;
  if (!g) return false;
  c.found = json::array({g->color.r, g->color.g, g->color.b, g->color.a});
  json w = c.want();
  // Three components stand for an opaque colour: [1, 0, 0] becomes [1, 0, 0, 1]. Without this the
  // lengths would differ and near_json would fail.
  if (w.is_array() && w.size() == 3) w.push_back(1.0);
  // One step of an 8-bit channel is about 0.0039, so a tolerance of 1e-3 still tells neighbouring
  // shades apart.
  return near_json(c.found, w, 1e-3);
}

bool check_anchored(Check& c) {
  if (!c.needs({"is"})) return false;
  auto* r = on_object<platform::RectTransform>(c, "anchored", "rectangle transform");
  if (!r) return false;
  double within = 0;
  if (!c.number("within", 1e-3, within)) return false;
  c.found = json::array({r->anchored_position.x, r->anchored_position.y});
  // The tolerance applies to x and y separately, not to the distance between the points.
  return near_json(c.found, c.want(), within);
}

// ---- Transforms and cameras ----

bool read_point(Check& c, const json& to, platform::Vec3& out) {
  // A string is a reference to an object and stands for its position now; anything else is decoded
  // as a vector.
  if (to.is_string()) {
    GameObject* t = c.refs.object(to.get<std::string>(), c.error);
    if (!t) return false;
    out = t->transform().position();
    return true;
  }
  // The decoder takes a resolver for references, and a plain vector has none to resolve.
  platform::NullResolver none;
  c.error = platform::Codec<platform::Vec3>::decode(to, out, none);
  // The decoder's message is the result: an empty one means out was filled.
  return c.error.empty();
}

bool check_near(Check& c) {
  GameObject* o = c.object("near");
  if (!o) return false;
  platform::Vec3 target;
  if (!read_point(c, c.e["to"], target)) return false;
  const platform::Vec3 p = o->transform().position();
  c.found = json::array({p.x, p.y, p.z});
  // Measures the straight distance, unlike "anchored" and "scale", which compare each axis.
  // Offsets of 0.003 and 0.004 on two axes give 0.005, inside the default of 0.01.
  return platform::distance(p, target) <= c.e.value("within", 0.01);
}

bool check_scale(Check& c) {
  if (!c.needs({"is"})) return false;
  GameObject* o = c.object("scale");
  if (!o) return false;
  double within = 0;
  if (!c.number("within", 1e-3, within)) return false;
  // The object's own scale, without that of its parents.
  const platform::Vec3 s = o->transform().local_scale();
  c.found = json::array({s.x, s.y, s.z});
  return near_json(c.found, c.want(), within);
}

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// The angle in degrees of the rotation between two unit quaternions (q and -q are one rotation).
double angle_between(platform::Quat a, platform::Quat b) {
  const double dot = std::fabs(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w);
  // Rounding can bring the dot product of equal rotations slightly above 1, where acos gives NaN
  // and the check would fail, hence the min. A dot product of 0.7071 gives 45 degrees, doubled to
  // 90.
  return 2.0 * std::acos(std::min(1.0, dot)) * kDegrees;
}

// Pitch, yaw and roll in degrees of a rotation built as Quat::euler builds it (Z, then X, then Y).
json euler_of(platform::Quat q) {
  // These are the elements of the rotation matrix that the three angles are read from; m12 is
  // minus the sine of the pitch.
  const double m12 = 2.0 * (double(q.y) * q.z - double(q.w) * q.x);
  const double m02 = 2.0 * (double(q.x) * q.z + double(q.w) * q.y);
  const double m22 = 1.0 - 2.0 * (double(q.x) * q.x + double(q.y) * q.y);
  const double m10 = 2.0 * (double(q.x) * q.y + double(q.w) * q.z);
  const double m11 = 1.0 - 2.0 * (double(q.x) * q.x + double(q.z) * q.z);
  // Keeps three decimals for the report, so 12.34567 becomes 12.346.
  auto round = [](double deg) { return std::round(deg * 1e3) / 1e3; };
  // The clamp keeps asin from returning NaN after rounding. Pitch comes out between -90 and 90, so
  // a rotation written as [100, 0, 0] shows a pitch of 80 with yaw and roll half a turn round. At
  // a pitch of 90 yaw and roll cannot be separated, so these angles serve the report and not the
  // comparison.
  return json::array({round(std::asin(std::clamp(-m12, -1.0, 1.0)) * kDegrees), round(std::atan2(m02, m22) * kDegrees),
                      round(std::atan2(m10, m11) * kDegrees)});
}

bool check_rotation(Check& c) {
  if (!c.needs({"same_as", "euler"})) return false;
  GameObject* o = c.object("rotation");
  if (!o) return false;
  double within = 0;
  if (!c.number("within", 0.5, within)) return false;
  platform::Quat want;
  // "same_as" wins when both are given, and the other object's rotation is read at the time of the
  // check.
  if (c.e.contains("same_as")) {
    GameObject* other = c.object("same_as");
    if (!other) return false;
    want = other->transform().rotation();
  } else {
    const json& e = c.e["euler"];
    if (!e.is_array() || e.size() != 3 || !e[0].is_number() || !e[1].is_number() || !e[2].is_number())
      return c.malformed("\"euler\" is [pitch, yaw, roll] in degrees");
    want = platform::Quat::euler(e[0].get<float>(), e[1].get<float>(), e[2].get<float>());
  }
  const platform::Quat have = o->transform().rotation();
  // Compares by the single angle between the two rotations, so different pitch, yaw and roll that
  // describe the same rotation agree. The default allows half a degree.
  const double angle = angle_between(have, want);
  c.found = {{"euler", euler_of(have)}, {"angle", std::round(angle * 1e3) / 1e3}};
  return angle <= within;
}

bool check_fov(Check& c) {
  if (!c.needs({"near", "is"})) return false;
  auto* camera = on_object<platform::Camera>(c, "fov", "camera");
  if (!camera) return false;
  double tol = 0;
  if (!c.number("tol", 0.01, tol)) return false;
  c.found = camera->field_of_view;
  // "near" wins over "is", but both go through the same tolerance, 0.01 unless "tol" is given.
  const json want = c.e.contains("near") ? c.e["near"] : c.want();
  return close(camera->field_of_view, want.get<double>(), tol);
}

// ---- Audio ----

bool check_audio(Check& c) {
  // At least one property is required, since a check without any would hold for every audio
  // source.
  if (!c.needs({"playing", "clip", "volume", "mute", "loop"})) return false;
  auto* source = on_object<platform::AudioSource>(c, "audio", "audio source");
  if (!source) return false;
  // Reports the full state of the source, also the properties the script did not ask about, to
  // help explain a failure.
  c.found = {{"playing", source->is_playing()},
             {"clip", source->clip ? json(clip_name(source->clip.get())) : json(nullptr)},
             {"volume", source->volume},
             {"mute", source->mute},
             {"loop", source->loop}};
  bool ok = true;
  for (const char* flag : {"playing", "mute", "loop"})
    if (c.e.contains(flag)) ok = ok && c.found[flag] == c.e[flag];
  // null is the value for a source without a clip, so {"clip": null} asks that none is set.
  if (c.e.contains("clip")) ok = ok && c.found["clip"] == c.e["clip"];
  if (c.e.contains("volume")) ok = ok && close(source->volume, c.e["volume"].get<double>(), 1e-3);
  return ok;
}

bool check_one_shots(Check& c) {
  if (!c.needs({"is"})) return false;
  auto* source = on_object<platform::AudioSource>(c, "one_shots", "audio source");
  if (!source) return false;
  const auto& counts = c.runner.record().one_shots;
  // The record counts by object path, so sources on objects that share a path are counted
  // together.
  const std::string path = platform::object_path(source->game_object());
  int n = 0;
  // With "clip" a single entry is looked up, and one that is missing counts as 0. Without it the
  // entries of all clips on that path are added up.
  if (c.e.contains("clip")) {
    auto it = counts.find(RunRecord::one_shot_key(path, c.e["clip"].get<std::string>()));
    n = it == counts.end() ? 0 : it->second;
  } else {
    // Every clip played once on that source.
    const std::string prefix = path + '\n';
    // Relies on the record being sorted: keys with one prefix lie together, so the loop starts at
    // the first and stops at the first without it. The line break ends the path, so "Cam" does not
    // take in "Cam2". With "Cam\nhit" at 2, "Cam\nsiren" at 1 and "Cam2\nhit" at 5, the sum is 3.
    // The separator must agree with RunRecord::one_shot_key.
    for (auto it = counts.lower_bound(prefix); it != counts.end() && it->first.rfind(prefix, 0) == 0; ++it)
      n += it->second;
  }
  c.found = n;
  return c.found == c.want();
}

}  // namespace

// Each name is also the key its function reads, so both change together. "exists" and "near"
// double as options of other kinds, and those two are registered with the extra argument.
void add_object_expectations(ExpectTable& t) {
  t.add("active", &check_active);
  t.add("active_self", &check_active_self);
  t.add("exists", &check_exists, true);  // also {"file": …, "exists": …}
  t.add("same", &check_same);
  t.add("enabled", &check_enabled);
  t.add("field", &check_field);
  t.add("text", &check_text);
  t.add("fill", &check_fill);
  t.add("value", &check_value);
  t.add("sprite", &check_sprite);
  t.add("interactable", &check_interactable);
  t.add("color", &check_color);
  t.add("anchored", &check_anchored);
  t.add("near", &check_near, true);  // also {"field": …, "near": …} and {"fov": …, "near": …}
  t.add("scale", &check_scale);
  t.add("rotation", &check_rotation);
  t.add("fov", &check_fov);
  t.add("audio", &check_audio);
  t.add("one_shots", &check_one_shots);
}

}  // namespace app
