// The steps of scenario scripts that act on the game as a player or a tester would: presses,
// controls, fields, placement, input, files, and the state of the world (store, device, ads, web).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "app/scenario_kinds.h"
#include "app/scenario_values.h"
#include "engine/testing/loopback_server.h"
#include "engine/ui/press.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace app {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::GameObject;
using namespace scenario;

// Serves the move step below. A three-number array changes only the position; a string copies
// position and rotation from the object it names. Both lookups and the decoding finish before the
// transform is touched, so a false return, with the reason in error, means the object has not
// moved.
bool ScenarioRunner::place(const std::string& ref, const json& to, std::string& error) {
  ScenarioRefs refs(host_->engine());
  GameObject* o = refs.object(ref, error);
  if (!o) return false;
  if (to.is_array()) {
    platform::Vec3 p;
    platform::NullResolver none;
    error = platform::Codec<platform::Vec3>::decode(to, p, none);
    if (!error.empty()) return false;
    o->transform().set_position(p);
  } else if (to.is_string()) {
    GameObject* target = refs.object(to.get<std::string>(), error);
    if (!target) return false;
    o->transform().set_position(target->transform().position());
    o->transform().set_rotation(target->transform().rotation());
  } else {
    error = "move \"to\" is a REF or [x, y, z]";
    return false;
  }
  // A moved body would otherwise keep the velocity it had before and leave its new place as
  // physics runs on.
  if (auto* body = o->get_component<platform::Rigidbody>(); body && body->is_active_and_enabled())
    body->set_velocity({});
  return true;
}

namespace {

// ---- Controls ----

// press, pointer_down and pointer_up: a finger on a button, by the same path a click or a touch in
// the window takes.
bool step_press(Step& s) {
  // One handler is registered under three names, so it has to find out from the step which one
  // applies. "press" wins if several are present.
  const std::string kind = s.step.contains("press") ? "press" : s.step.contains("pointer_down") ? "pointer_down" : "pointer_up";
  const std::string ref = s.ref(kind.c_str());
  GameObject* o = s.refs.object(ref, s.error);
  // Pressing something that is not there is an outcome to trace, not a script error, so the step
  // succeeds.
  if (!o) {
    s.runner.trace("press", {{"ref", ref}, {"result", "nothing"}, {"why", s.error}});
    return true;
  }
  const engine::PressKind how = kind == "press"          ? engine::PressKind::Press
                                : kind == "pointer_down" ? engine::PressKind::PointerDown
                                                         : engine::PressKind::PointerUp;
  const engine::PressOutcome outcome = engine::press_button(*o, how);
  json line = {{"ref", ref}, {"result", std::string(outcome.result)}};
  // The reason goes into the trace only when the press gave one.
  if (!outcome.why.empty()) line["why"] = std::string(outcome.why);
  s.runner.trace("press", line);
  return true;
}

// A player moving a slider, toggle or scrollbar: its change listeners run when the value changes.
// As with a press, a control the player cannot use does nothing (and the trace says why).
bool step_set_value(Step& s) {
  const std::string ref = s.ref("set_value");
  if (!s.step.contains("to")) return s.fail("set_value needs \"to\"");
  GameObject* o = s.refs.object(ref, s.error);
  if (!o) return s.fail("set_value: " + s.error);
  const json& to = s.step["to"];
  // The first kind found is the one that is set: a toggle before a slider, a slider before a
  // scrollbar.
  auto* toggle = o->get_component<platform::Toggle>();
  auto* slider = o->get_component<platform::Slider>();
  auto* bar = o->get_component<platform::Scrollbar>();
  // The casts give the three pointers one common type. When none was found, the last branch casts
  // a null scrollbar, so a null control means the object has no usable kind.
  const platform::Selectable* control = toggle ? static_cast<platform::Selectable*>(toggle)
                                        : slider ? static_cast<platform::Selectable*>(slider)
                                                 : static_cast<platform::Selectable*>(bar);
  if (!control) return s.fail("set_value " + ref + ": no slider, toggle or scrollbar");
  // The value's type must fit the control: true or false for a toggle, a number for the other two.
  // Checking here gives a clear message and makes the get calls below certain to succeed.
  if (toggle ? !to.is_boolean() : !to.is_number())
    return s.fail("set_value " + ref + (toggle ? ": a toggle takes true or false" : ": takes a number"));
  // Comes after the type checks, so a wrong value fails the step even on a control that is
  // switched off, whereas a right value on such a control is traced as "nothing" and succeeds.
  if (!o->active_in_hierarchy() || !control->enabled() || !control->is_interactable()) {
    s.runner.trace("set_value", {{"ref", ref}, {"result", "nothing"},
                                 {"why", !o->active_in_hierarchy() ? "inactive"
                                         : !control->enabled()     ? "disabled"
                                                                   : "not interactable"}});
    return true;
  }
  // Traced before the change, so anything the change listeners trace comes after its cause. It
  // shows the script's value as written, before any clamping.
  s.runner.trace("set_value", {{"ref", ref}, {"result", "set"}, {"to", to}});
  if (toggle) {
    toggle->set_is_on(to.get<bool>());
  } else if (slider) {
    slider->set_value(to.get<float>());
  } else {
    // Held to the range 0 to 1, so 1.5 sets the bar to 1.
    bar->value = std::clamp(to.get<float>(), 0.0f, 1.0f);
  }
  return true;
}

// Finds a component by type and runs one of its named operations. The text is split at the first
// dot, so "Door.Open" looks up "Door" and then "Open"; a missing component, an unknown operation
// and an error from the call each fail the step.
bool step_call(Step& s) {
  const std::string what = s.step["call"].get<std::string>();
  auto dot = what.find('.');
  if (dot == std::string::npos) return s.fail("call is \"Type.Operation\": " + what);
  platform::Component* c = s.refs.component(what.substr(0, dot), s.error);
  if (!c) return s.fail("call " + what + ": " + s.error);
  const platform::OpInfo* op = c->type().op(what.substr(dot + 1));
  if (!op) return s.fail("call " + what + ": no such operation");
  std::vector<json> args;
  // No "args" means an empty list; a lone scalar counts as one argument, because iterating over it
  // yields itself.
  if (s.step.contains("args")) args.assign(s.step["args"].begin(), s.step["args"].end());
  // An empty string is success; anything else is the reason for the failure.
  s.error = op->call(*c, args, &s.refs);
  if (!s.error.empty()) return s.fail("call " + what + ": " + s.error);
  return true;
}

// Sets a field as scene data would; null clears a reference.
bool step_set(Step& s) {
  const std::string what = s.step["set"].get<std::string>();
  if (!s.step.contains("to")) return s.fail("set " + what + " needs \"to\"");
  platform::Component* c = nullptr;
  const platform::FieldInfo* f = nullptr;
  int index = -1;
  if (!s.refs.field(what, c, f, index, s.error)) return s.fail("set " + what + ": " + s.error);
  json value = s.step["to"];
  // An index of 0 or more names a list element. Since a field is set as a whole, the current list
  // is read, one entry replaced and the full list written: 7 at index 0 of [1, 2] writes [7, 2].
  // An index past the end fails before anything is written.
  if (index >= 0) {
    json list = f->get(*c);
    if (!list.is_array() || static_cast<std::size_t>(index) >= list.size())
      return s.fail("set " + what + ": no element " + std::to_string(index));
    list[static_cast<std::size_t>(index)] = value;
    value = list;
  }
  s.error = f->set(*c, value, s.refs);
  if (!s.error.empty()) return s.fail("set " + what + ": " + s.error);
  return true;
}

// Switches one component on or off, picked by its type name on the object that "on" refers to. The
// object must be given, and if it lacks such a component the step fails with the object's path in
// the message.
bool step_enable(Step& s) {
  const std::string type = s.step["enable"].get<std::string>();
  if (!s.step.contains("on")) return s.fail("enable " + type + " needs \"on\": a REF");
  GameObject* o = s.refs.object(s.ref("on"), s.error);
  if (!o) return s.fail("enable " + type + ": " + s.error);
  platform::Component* c = o->get_component(type);
  if (!c) return s.fail("enable: no " + type + " on " + platform::object_path(*o));
  // Fetched as JSON and not as a bool, so a wrong type reaches the check below and gets its own
  // message instead of an exception. Left out, it means true.
  const json to = s.step.value("to", json(true));
  if (!to.is_boolean()) return s.fail("enable \"to\" is true or false");
  c->set_enabled(to.get<bool>());
  return true;
}

// ---- Objects ----

bool step_move(Step& s) {
  // Released before anything is checked, so a move that then fails does not leave the old object
  // held.
  s.runner.hold(std::nullopt);
  const std::string ref = s.ref("move");
  if (!s.step.contains("to")) return s.fail("move needs \"to\"");
  if (!s.runner.place(ref, s.step["to"], s.error)) return s.fail("move " + ref + ": " + s.error);
  // Set only after a successful placement. The pair keeps the reference and the script's "to", not
  // the coordinates they led to.
  if (s.step.value("hold", false)) s.runner.hold(std::make_pair(ref, s.step["to"]));
  return true;
}

// Acts on the whole object, where step_enable acts on a single component. "to" defaults to true,
// so switching off needs "to": false.
bool step_set_active(Step& s) {
  GameObject* o = s.refs.object(s.ref("set_active"), s.error);
  if (!o) return s.fail("set_active: " + s.error);
  o->set_active(s.step.value("to", true));
  return true;
}

// ---- Input ----

bool step_input(Step& s) {
  const json& in = s.step["input"];
  // Unknown names and badly shaped touches are refused before any input changes. An unknown key
  // name is caught later, but still ahead of the touches and the mouse.
  if (std::string why = input_error(in); !why.empty()) return s.fail(why + ": " + s.step.dump());
  engine::Engine& eng = s.engine();
  if (in.contains("key")) {
    platform::Key key;
    if (!platform::Input::key_from_name(in["key"].get<std::string>(), key))
      return s.fail("unknown key " + in["key"].dump());
    eng.input().set_key(key, in.value("down", true));
  }
  if (in.contains("touches")) {
    std::vector<platform::Touch> touches;
    for (const json& t : in["touches"]) touches.push_back({{}, {t.at(0).get<float>(), t.at(1).get<float>()}});
    // All touches of the step are handed over in one call, in the script's order.
    eng.input().set_touches(std::move(touches));
  }
  if (in.contains("mouse")) {
    const json& m = in["mouse"];
    // Anything left out is sent as 0 or false, so a step that gives only "x" also puts y at 0 and
    // lets go of the right button.
    eng.input().set_mouse({m.value("x", 0.0f), m.value("y", 0.0f)}, m.value("wheel", 0.0f), m.value("right", false));
  }
  return true;
}

// ---- Files ----

bool step_write_file(Step& s) {
  const std::string name = s.step["write_file"].get<std::string>();
  // Equal answers mean both or neither were given, and both cases are refused, so exactly one
  // source of content remains.
  if (s.step.contains("text") == s.step.contains("from"))
    return s.fail("write_file " + name + " takes either \"text\" or \"from\"");
  std::string content;
  if (s.step.contains("text")) {
    content = s.step["text"].get<std::string>();
  } else {
    // Relative to the script's folder, not to the working directory. An absolute "from" replaces
    // the folder, as joining paths does in std::filesystem.
    const fs::path source = s.runner.script_dir() / s.step["from"].get<std::string>();
    // Binary mode keeps the bytes as they are, with no line-ending conversion.
    std::ifstream in(source, std::ios::binary);
    std::error_code ec;
    // On some platforms a directory can be opened as a stream, so a good stream alone does not
    // prove there is a file to read. Passing ec keeps the check from throwing.
    if (!in || !fs::is_regular_file(source, ec)) return s.fail("write_file " + name + ": cannot read " + source.string());
    std::stringstream bytes;
    // An empty file sets the fail bit on bytes, but str() still gives the empty string that should
    // be written.
    bytes << in.rdbuf();
    content = bytes.str();
  }
  if (!platform::write_file_atomic(name, content)) return s.fail("write_file " + name + " failed");
  return true;
}

// ---- The state of the world ----

bool step_store(Step& s) { return s.runner.seed_store(s.step["store"]); }
// Like its neighbours, hands its section of the step to the runner, whose result becomes the
// step's result.
bool step_device(Step& s) { return s.runner.apply_device(s.step["device"]); }
bool step_ads(Step& s) { return s.runner.apply_ads(s.step["ads"]); }
bool step_remote(Step& s) { return s.runner.apply_remote(s.step["remote"]); }

// Needs the running loopback server, since its address stands in for "$HTTP" in the routes. The
// replacement is done on a copy, before the runner applies them.
bool step_http(Step& s) {
  engine::LoopbackServer* server = s.runner.http();
  if (!server) return s.fail("http routes need an \"http\" section at the top of the scenario");
  json routes = s.step["http"];
  substitute(routes, "$HTTP", server->base_url());
  return s.runner.apply_http(routes);
}

}  // namespace

// The handlers have internal linkage, so this table is how the rest of the program reaches them.
// Each name must match the key its handler reads from the step; step_press appears three times
// because it works out the key itself.
void add_world_steps(StepTable& t) {
  t.add("press", &step_press);
  t.add("pointer_down", &step_press);
  t.add("pointer_up", &step_press);
  t.add("set_value", &step_set_value);
  t.add("call", &step_call);
  t.add("set", &step_set);
  t.add("enable", &step_enable);
  t.add("move", &step_move);
  t.add("set_active", &step_set_active);
  t.add("input", &step_input);
  t.add("write_file", &step_write_file);
  t.add("store", &step_store);
  t.add("device", &step_device);
  t.add("ads", &step_ads);
  t.add("remote", &step_remote);
  t.add("http", &step_http);
}

}  // namespace app
