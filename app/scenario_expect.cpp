// The expectations of scenario scripts.
#include <cmath>
#include <utility>

#include "app/scenario_refs.h"
#include "app/scenario_runner.h"
#include "engine/core/scene_manager.h"
#include "engine/files/data_folder.h"
#include "engine/testing/loopback_server.h"
#include "platform/audio.h"
#include "platform/image.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace app {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::GameObject;

namespace {

bool close(double a, double b, double tol) { return std::fabs(a - b) <= tol; }

bool near_json(const json& a, const json& b, double tol) {
  if (a.is_number() && b.is_number()) return close(a.get<double>(), b.get<double>(), tol);
  if (a.is_array() && b.is_array() && a.size() == b.size()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!near_json(a[i], b[i], tol)) return false;
    return true;
  }
  return a == b;
}

const platform::Graphic* graphic_of(const GameObject& o) {
  if (auto* t = o.get_component<platform::Text>()) return t;
  if (auto* i = o.get_component<platform::Image>()) return i;
  return o.get_component<platform::RawImage>();
}

}  // namespace

bool ScenarioRunner::check(const json& e, json& found, std::string& error) {
  try {
    return check_unchecked(e, found, error);
  } catch (const json::exception& ex) {
    malformed_ = true;
    error = std::string("malformed expectation: ") + ex.what();
    return false;
  }
}

bool ScenarioRunner::check_unchecked(const json& e, json& found, std::string& error) {
  if (!e.is_object() || e.empty()) {
    malformed_ = true;
    error = e.is_object() ? "an expectation names what it checks" : "an expectation is an object";
    return false;
  }
  // These compare with "is" (or the alternative beside it): without it nothing could ever match.
  static const std::pair<const char*, const char*> kNeedsIs[] = {
      {"store_writes", nullptr}, {"log_count", nullptr}, {"requests", nullptr},
      {"text", "in"},            {"field", "near"},      {"color", nullptr}};
  for (const auto& [key, alternative] : kNeedsIs) {
    if (e.contains(key) && !e.contains("is") && !(alternative && e.contains(alternative))) {
      malformed_ = true;
      error = std::string("\"") + key + "\" needs \"is\"" + (alternative ? std::string(" or \"") + alternative + "\"" : "");
      return false;
    }
  }
  if (!host_) {
    error = "the game is not running";
    return false;
  }
  engine::Engine& eng = host_->engine();
  ScenarioRefs refs(eng);
  auto object = [&](const char* key) -> GameObject* { return refs.object(e[key].get<std::string>(), error); };
  const json want = e.contains("is") ? e["is"] : json();
  // The object checks read {"active": REF} as {"active": REF, "is": true}.
  const json want_flag = e.contains("is") ? e["is"] : json(true);

  if (bool handled = false, held = check_render(e, found, error, handled); handled) return held;
  if (e.contains("not")) {
    json inner;
    std::string inner_error;
    malformed_ = false;
    bool held = check(e["not"], inner, inner_error);
    found = inner;
    if (malformed_) {
      // A check that cannot be made is no pass, negated or not.
      error = inner_error;
      return false;
    }
    return !held;
  }
  if (e.contains("all")) {
    for (const json& part : e["all"]) {
      if (!check(part, found, error)) return false;
    }
    return true;
  }
  if (e.contains("store")) {
    platform::KeyValueStore& store = host_->store();
    found = json::object();
    bool ok = true;
    for (const auto& [key, value] : e["store"].items()) {
      if (value.is_number_integer()) {
        if (auto i = store.read_int(key)) {
          found[key] = *i;
          ok = ok && *i == value.get<long long>();
        } else if (auto f = store.read_float(key)) {
          found[key] = *f;
          ok = ok && close(*f, value.get<double>(), 1e-5);
        } else {
          found[key] = nullptr;
          ok = false;
        }
      } else if (value.is_number() || (value.is_object() && value.contains("float"))) {
        const double v = value.is_object() ? value["float"].get<double>() : value.get<double>();
        if (auto f = store.read_float(key)) {
          found[key] = *f;
          ok = ok && close(*f, v, 1e-5);
        } else if (auto i = value.is_object() ? std::nullopt : store.read_int(key)) {
          // 3.0 reads an int 3 as well: the number is what is checked; {"float": 3} insists on a float.
          found[key] = *i;
          ok = ok && close(*i, v, 1e-5);
        } else {
          found[key] = nullptr;
          ok = false;
        }
      } else if (value.is_string()) {
        auto s = store.read_string(key);
        found[key] = s ? json(*s) : json(nullptr);
        ok = ok && s && *s == value.get<std::string>();
      } else {
        error = "store values are ints, floats or strings";
        return false;
      }
    }
    return ok;
  }
  if (e.contains("store_absent")) {
    platform::KeyValueStore& store = host_->store();
    bool ok = true;
    found = json::array();
    for (const json& key : e["store_absent"]) {
      const std::string k = key.get<std::string>();
      if (store.read_int(k) || store.read_float(k) || store.read_string(k)) {
        found.push_back(k);
        ok = false;
      }
    }
    return ok;
  }
  if (e.contains("store_writes")) {
    auto it = store_writes_.find(e["store_writes"].get<std::string>());
    found = it == store_writes_.end() ? 0 : it->second;
    return found == want;
  }
  if (e.contains("active")) {
    std::string ignored;
    GameObject* o = refs.object(e["active"].get<std::string>(), ignored);
    found = o && o->active_in_hierarchy() && !o->destroyed();
    return found == want_flag;
  }
  if (e.contains("active_self")) {
    GameObject* o = object("active_self");
    if (!o) return false;
    found = o->active_self();
    return found == want_flag;
  }
  if (e.contains("file")) {
    const fs::path name = fs::path(e["file"].get<std::string>()).lexically_normal();
    if (name.empty() || name.is_absolute() || *name.begin() == "..") {
      error = "a file of the data folder: " + e["file"].dump();
      return false;
    }
    fs::path file = engine::data_folder() / name;
    std::error_code ec;
    const bool exists = fs::is_regular_file(file, ec);
    if (e.contains("size")) {
      found = exists ? json(fs::file_size(file, ec)) : json(nullptr);
      return exists && found == e["size"];
    }
    found = exists;
    return exists == e.value("exists", true);
  }
  if (e.contains("exists")) {
    std::string ignored;
    GameObject* o = refs.object(e["exists"].get<std::string>(), ignored);
    found = o != nullptr && !o->destroyed();
    return found == want_flag;
  }
  if (e.contains("text")) {
    GameObject* o = object("text");
    auto* t = o ? o->get_component<platform::Text>() : nullptr;
    if (!t) {
      if (o) error = "no text on " + platform::object_path(*o);
      return false;
    }
    found = t->text;
    if (e.contains("in")) {
      for (const json& option : e["in"])
        if (option == found) return true;
      return false;
    }
    return found == want;
  }
  if (e.contains("fill")) {
    GameObject* o = object("fill");
    auto* i = o ? o->get_component<platform::Image>() : nullptr;
    if (!i) return error.empty() ? (error = "no image", false) : false;
    found = i->fill_amount;
    return close(i->fill_amount, want.get<double>(), 1e-5);
  }
  if (e.contains("value")) {
    GameObject* o = object("value");
    if (!o) return false;
    double v = 0;
    if (auto* s = o->get_component<platform::Slider>()) {
      v = s->value;
    } else if (auto* t = o->get_component<platform::Toggle>()) {
      v = t->is_on ? 1 : 0;
    } else if (auto* b = o->get_component<platform::Scrollbar>()) {
      v = b->value;
    } else {
      error = "no slider, toggle or scrollbar on " + platform::object_path(*o);
      return false;
    }
    found = v;
    return want.is_boolean() ? (v != 0) == want.get<bool>() : close(v, want.get<double>(), 1e-5);
  }
  if (e.contains("sprite")) {
    GameObject* o = object("sprite");
    auto* i = o ? o->get_component<platform::Image>() : nullptr;
    if (!i) return false;
    platform::Component* c = nullptr;
    const platform::FieldInfo* f = nullptr;
    int index = -1;
    if (!refs.field(e["same_as"].get<std::string>(), c, f, index, error)) return false;
    json held = f->get(*c);
    if (index >= 0) held = held.is_array() && static_cast<std::size_t>(index) < held.size() ? held[index] : json();
    found = i->sprite ? json(i->sprite->name) : json(nullptr);
    return i->sprite && held == found;
  }
  if (e.contains("same")) {
    GameObject* a = object("same");
    GameObject* b = a ? object("as") : nullptr;
    found = b ? json(platform::object_path(*a)) : json(nullptr);
    return a && b && a == b;
  }
  if (e.contains("field")) {
    platform::Component* c = nullptr;
    const platform::FieldInfo* f = nullptr;
    int index = -1;
    if (!refs.field(e["field"].get<std::string>(), c, f, index, error)) return false;
    found = f->get(*c);
    if (index >= 0) found = found.is_array() && static_cast<std::size_t>(index) < found.size() ? found[index] : json();
    if (e.contains("near")) return near_json(found, e["near"], e.value("tol", 1e-5));
    // Numbers (alone, or in vectors and lists) within 1e-5: a float field holds 0.1 as 0.100000001.
    return near_json(found, want, 1e-5);
  }
  if (e.contains("near")) {
    GameObject* o = object("near");
    if (!o) return false;
    platform::Vec3 target;
    const json& to = e["to"];
    if (to.is_string()) {
      GameObject* t = refs.object(to.get<std::string>(), error);
      if (!t) return false;
      target = t->transform().position();
    } else {
      platform::NullResolver none;
      error = platform::Codec<platform::Vec3>::decode(to, target, none);
      if (!error.empty()) return false;
    }
    platform::Vec3 p = o->transform().position();
    found = json::array({p.x, p.y, p.z});
    return platform::distance(p, target) <= e.value("within", 0.01);
  }
  if (e.contains("quit")) {
    found = eng.quit_requested();
    return found == e["quit"];
  }
  if (e.contains("interactable")) {
    GameObject* o = object("interactable");
    if (!o) return false;
    if (auto* s = o->get_component<platform::Selectable>()) {
      found = s->interactable && s->is_interactable();
    } else if (auto* g = o->get_component<platform::CanvasGroup>()) {
      found = g->interactable;
    } else {
      error = "no button or group on " + platform::object_path(*o);
      return false;
    }
    return found == want_flag;
  }
  if (e.contains("color")) {
    GameObject* o = object("color");
    const platform::Graphic* g = o ? graphic_of(*o) : nullptr;
    if (!g) return false;
    found = json::array({g->color.r, g->color.g, g->color.b, g->color.a});
    json w = want;
    if (w.is_array() && w.size() == 3) w.push_back(1.0);
    return near_json(found, w, 1e-3);
  }
  if (e.contains("enabled")) {
    GameObject* o = object("on");
    if (!o) return false;
    platform::Component* c = o->get_component(e["enabled"].get<std::string>());
    if (!c) {
      error = "no " + e["enabled"].get<std::string>() + " on " + platform::object_path(*o);
      return false;
    }
    found = c->enabled();
    return found == want_flag;
  }
  if (e.contains("scene")) {
    found = eng.scenes().active_name();
    return found == e["scene"];
  }
  if (e.contains("time_scale")) {
    found = eng.clock().time_scale;
    return close(eng.clock().time_scale, e["time_scale"].get<double>(), 1e-6);
  }
  if (e.contains("log")) {
    const std::string line = e["log"].get<std::string>();
    for (const auto& l : logs_)
      if (l == line) return true;
    return false;
  }
  if (e.contains("log_count")) {
    const std::string line = e["log_count"].get<std::string>();
    int n = 0;
    for (const auto& l : logs_) n += l == line;
    found = n;
    return found == want;
  }
  if (e.contains("log_sequence")) {
    // Those lines, in that order, with anything between them.
    std::size_t next = 0;
    const json& lines = e["log_sequence"];
    for (const auto& l : logs_)
      if (next < lines.size() && l == lines[next].get<std::string>()) ++next;
    found = next < lines.size() ? lines[next] : json(nullptr);
    return next == lines.size();
  }
  if (e.contains("log_starts")) {
    const std::string prefix = e["log_starts"].get<std::string>();
    for (const auto& l : logs_)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  if (e.contains("toast")) {
    const auto& toasts = host_->device().toasts();
    const std::string text = e["toast"].get<std::string>();
    bool seen = false;
    found = json::array();
    for (std::size_t i = toasts_seen_; i < toasts.size(); ++i) {
      found.push_back(toasts[i]);
      seen = seen || toasts[i] == text;
    }
    toasts_seen_ = toasts.size();
    return seen;
  }
  if (e.contains("url")) {
    const auto& urls = host_->device().urls();
    found = urls.empty() ? json(nullptr) : json(urls.back());
    return !urls.empty() && urls.back().find(e["url"].get<std::string>()) != std::string::npos;
  }
  if (e.contains("ad") || e.contains("ad_attempts")) {
    if (e.contains("ad")) {
      const json& ad = e["ad"];
      bool known = ad.is_object();
      if (known) {
        for (const auto& [key, value] : ad.items())
          known = known && (key == "network" || key == "kind" || key == "outcome");
      }
      if (!known) {
        malformed_ = true;
        error = "\"ad\" is {\"network\": ..., \"kind\": ..., \"outcome\": ...}";
        return false;
      }
    }
    if (!ad_probe) {
      error = "no ad has been shown";
      return false;
    }
    return ad_probe(e, found, error);
  }
  if (e.contains("audio_paused")) {
    found = platform::AudioListener::paused();
    return found == e["audio_paused"];
  }
  if (e.contains("requests")) {
    found = http_ ? http_->request_count(e["requests"].get<std::string>()) : 0;
    return found == want;
  }
  malformed_ = true;
  error = "unknown expectation " + e.dump();
  return false;
}

}  // namespace app
