// Resolution of scenario references against the loaded scenes.
#include "app/scenario_refs.h"

#include <charconv>
#include <vector>

#include "engine/core/asset_cache.h"
#include "engine/core/object_access.h"

namespace app {

using platform::Component;
using platform::GameObject;
using platform::Json;

namespace {

// ScenarioRefs::object turns a reference text into a live object: it cuts the text at the first
// '/', has base() find the starting object and lets walk() follow the rest, while a text that
// begins with '/' starts from the scene roots. base() reads tags, Type?field=value queries,
// Type.field references and bare type names, using field() and component() for the last two.
// Failures return nullptr or false with a message in `error`. No result is kept between calls
// here, and asset lookups are passed to the engine's asset cache.
bool parse_index(std::string_view text, int& out) {
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be a number that fits an int: "2x" stops early, "-1" parses but is
  // negative, and a number too large sets ec.
  return ec == std::errc() && p == text.data() + text.size() && out >= 0;
}

// "name[3]" -> "name", 3; "name" -> "name", -1. False on a malformed index.
bool split_index(std::string_view text, std::string_view& name, int& index) {
  index = -1;
  name = text;
  auto open = text.find('[');
  if (open == std::string_view::npos) return true;
  if (text.back() != ']') return false;
  name = text.substr(0, open);
  // For "name[3]" open is 4 and the size 7, so one character from position 5 is parsed. "name[]"
  // leaves nothing to parse and is malformed.
  return parse_index(text.substr(open + 1, text.size() - open - 2), index);
}

// A scenario value ("false", "3", "text") against a field's encoded value.
bool matches(const Json& field, std::string_view want) {
  if (field.is_boolean()) return (want == "true" && field.get<bool>()) || (want == "false" && !field.get<bool>());
  if (field.is_number()) {
    // Parsing without exceptions turns text such as "abc" into a discarded value, which is no
    // number and so no match. Numbers compare as doubles with no tolerance: "3" and "3.0" both
    // match 3.
    auto parsed = Json::parse(want, nullptr, false);
    return parsed.is_number() && parsed.get<double>() == field.get<double>();
  }
  if (field.is_string()) return field.get<std::string>() == want;
  return field.dump() == want;
}

}  // namespace

// The type name must match exactly, and destroyed components are skipped. A single match is
// returned even on an inactive object; activity decides only between several.
Component* ScenarioRefs::component(std::string_view type, std::string& error) {
  std::vector<Component*> found;
  engine_.world().visit([&](GameObject& o) {
    for (const auto& c : o.components())
      if (c->type().name == type && !engine::ObjectAccess::destroyed(*c)) found.push_back(c.get());
    return true;
  });
  if (found.empty()) {
    error = "no " + std::string(type) + " in the loaded scenes";
    return nullptr;
  }
  if (found.size() == 1) return found[0];
  // Several: the one on an active object, when that leaves one.
  Component* active = nullptr;
  // Three found with one active gives that one; with two active, or none, the reference is
  // ambiguous and fails.
  int count = 0;
  for (Component* c : found)
    if (c->game_object().active_in_hierarchy()) active = c, ++count;
  if (count == 1) return active;
  error = std::to_string(found.size()) + " components " + std::string(type) + " (" + std::to_string(count) +
          " on active objects)";
  return nullptr;
}

// Splits at the first '.', so "Type.list[2]" gives component Type, field "list" and index 2;
// without brackets index is -1. After a false return component_out may already be set, so callers
// must go by the result.
bool ScenarioRefs::field(std::string_view ref, Component*& component_out, const platform::FieldInfo*& field_out,
                         int& index, std::string& error) {
  auto dot = ref.find('.');
  if (dot == std::string_view::npos) {
    error = "expected Type.field: \"" + std::string(ref) + "\"";
    return false;
  }
  std::string_view field_name;
  if (!split_index(ref.substr(dot + 1), field_name, index)) {
    error = "malformed index in \"" + std::string(ref) + "\"";
    return false;
  }
  component_out = component(ref.substr(0, dot), error);
  if (!component_out) return false;
  field_out = component_out->type().field(field_name);
  if (!field_out) {
    error = component_out->type().name + " has no field " + std::string(field_name);
    return false;
  }
  return true;
}

GameObject* ScenarioRefs::base(std::string_view ref, std::string& error) {
  if (ref.empty()) {
    error = "empty reference";
    return nullptr;
  }
  if (ref[0] == '#') {
    std::string_view tag;
    int index = -1;
    if (!split_index(ref.substr(1), tag, index)) {
      error = "malformed index in \"" + std::string(ref) + "\"";
      return nullptr;
    }
    std::vector<GameObject*> found;
    platform::find_all_with_tag(tag, found);
    // Without an index the tag must be unique among the objects found; with one, "#tag[1]" takes
    // the second in the order find_all_with_tag gives.
    if (index < 0) {
      if (found.size() == 1) return found[0];
      error = std::to_string(found.size()) + " active objects tagged \"" + std::string(tag) + "\"";
      return nullptr;
    }
    if (static_cast<std::size_t>(index) < found.size()) return found[static_cast<std::size_t>(index)];
    error = "only " + std::to_string(found.size()) + " active objects tagged \"" + std::string(tag) + "\"";
    return nullptr;
  }
  // Tested before '.', because the value in a query may contain one, as in Type?field=0.5.
  if (auto q = ref.find('?'); q != std::string_view::npos) {
    std::string_view type = ref.substr(0, q);
    std::string_view cond = ref.substr(q + 1);
    auto eq = cond.find('=');
    if (eq == std::string_view::npos) {
      error = "expected Type?field=value: \"" + std::string(ref) + "\"";
      return nullptr;
    }
    std::string_view fname = cond.substr(0, eq), want = cond.substr(eq + 1);
    GameObject* hit = nullptr;
    engine_.world().visit([&](GameObject& o) {
      for (const auto& c : o.components()) {
        if (c->type().name != type || engine::ObjectAccess::destroyed(*c)) continue;
        const platform::FieldInfo* f = c->type().field(fname);
        // One matching object is enough here: further matches are not reported, unlike the
        // ambiguity check in component().
        if (f && matches(f->get(*c), want)) {
          hit = &o;
          return false;
        }
      }
      return true;
    });
    if (!hit) error = "no " + std::string(type) + " with " + std::string(cond);
    return hit;
  }
  if (ref.find('.') != std::string_view::npos) {
    Component* c = nullptr;
    const platform::FieldInfo* f = nullptr;
    int index = -1;
    if (!field(ref, c, f, index, error)) return nullptr;
    if (!f->target) {
      error = "field " + std::string(ref) + " is not a reference";
      return nullptr;
    }
    // The index is passed on as parsed, -1 when the reference has no brackets.
    GameObject* target = f->target(*c, index);
    if (!target) error = std::string(ref) + " refers to nothing";
    return target;
  }
  Component* c = component(ref, error);
  return c ? &c->game_object() : nullptr;
}

// Follows "/2", "/Name" and "/.." from `current`, starting at ref[pos].
GameObject* ScenarioRefs::walk(GameObject* current, std::string_view ref, std::size_t pos, std::string& error) {
  // For "Type/2/Name" pos is first the slash before 2, then the one before Name; when no slash is
  // left, end is npos and the loop stops. A pos of npos at the start returns `current` unchanged.
  // A part that is a plain number is taken as a child index, so a child named "2" cannot be
  // reached by name.
  while (pos != std::string_view::npos && pos < ref.size()) {
    std::size_t end = ref.find('/', pos + 1);
    std::string_view part = ref.substr(pos + 1, end == std::string_view::npos ? std::string_view::npos : end - pos - 1);
    platform::Transform* next = nullptr;
    int index = -1;
    if (part == "..") {
      next = current->transform().parent();
    } else if (parse_index(part, index)) {
      next = current->transform().child(static_cast<std::size_t>(index));
    } else {
      next = current->transform().find(part);
    }
    if (!next) {
      error = "\"" + std::string(ref) + "\": nothing at \"" + std::string(part) + "\" under " +
              platform::object_path(*current);
      return nullptr;
    }
    current = &next->game_object();
    pos = end;
  }
  return current;
}

GameObject* ScenarioRefs::object(std::string_view ref, std::string& error) {
  if (ref.empty() || ref[0] != '/') {
    std::size_t end = ref.find('/');
    GameObject* current = base(ref.substr(0, end), error);
    return current ? walk(current, ref, end, error) : nullptr;
  }
  // A path: its first part is a root of any loaded scene. Several roots may share a name (the
  // persistent scene's and the active scene's): the first from which the whole path resolves wins.
  std::size_t end = ref.find('/', 1);
  std::string_view root = ref.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
  std::string first_error;
  for (const auto& scene : engine_.world().scenes()) {
    for (GameObject* r : scene->roots) {
      if (r->name() != root || r->destroyed()) continue;
      std::string walk_error;
      if (GameObject* found = walk(r, ref, end, walk_error)) return found;
      // The message from the first root that fails is kept for the case where none succeeds, since
      // it tells where the path broke off.
      if (first_error.empty()) first_error = walk_error;
    }
  }
  error = first_error.empty() ? "no root object \"" + std::string(root) + "\"" : first_error;
  return nullptr;
}

const platform::Prefab* ScenarioRefs::prefab(std::string_view path, std::string& error) {
  return engine_.assets().prefab(path, error);
}
std::shared_ptr<platform::AudioClip> ScenarioRefs::clip(std::string_view path, std::string& error) {
  return engine_.assets().clip(path, error);
}
std::shared_ptr<const platform::Sprite> ScenarioRefs::sprite(std::string_view path, std::string& error) {
  return engine_.assets().sprite(path, error);
}
std::shared_ptr<platform::Texture> ScenarioRefs::texture(std::string_view path, std::string& error) {
  return engine_.assets().texture(path, error);
}

}  // namespace app
