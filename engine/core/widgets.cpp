// The user-interface, audio and rendering components: registration and headless behaviour.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object_access.h"
#include "platform/audio.h"
#include "platform/car_controller.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace platform {

namespace {
// Holds the behaviour behind the interface and audio components and registers the members that can
// be reached by name. Presses and value changes end in run_bindings, which finds each listener's
// component and operation by name; the listener codec checks the same names while decoding, so a
// wrong one is reported before anybody presses. Audio sources keep playback state, a ring of
// recent one-shots and a linked list of live instances. Selection, listener volume and car
// controller settings live in the current engine's run state, so their accessors need a running
// engine.
engine::RunState& run_state() { return engine::Engine::current().run_state(); }
}  // namespace

GameObject* selected_object() { return run_state().selected; }
void set_selected_object(GameObject* object) {
  // A destroyed object would never be cleared again: it is already on its way out.
  run_state().selected = object && !object->destroyed() ? object : nullptr;
}

CarControllerSettings& car_controller_settings() { return run_state().car_controller; }

// The walk starts at the widget's own object and goes up to the root, so one enabled group with
// interactable off blocks the widget, whatever nearer groups say. Disabled groups have no effect.
bool Selectable::is_interactable() const {
  if (!interactable || !is_active_and_enabled()) return false;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    if (const auto* group = t->game_object().get_component<CanvasGroup>(); group && group->enabled() && !group->interactable)
      return false;
  }
  return true;
}

// Runs the listeners in list order; one that cannot run is skipped and the rest still go. Value is
// null for presses and holds the new value for sliders and toggles.
void run_bindings(const std::vector<ButtonBinding>& bindings, const Json* value) {
  // Slider and toggle fields are written through their setters, so filling them from scene data
  // also arrives here and must not fire listeners.
  if (engine::Engine::has_current() && engine::Engine::current().world().building_scene()) return;
  for (const ButtonBinding& b : bindings) {
    if (!b.target || b.target->destroyed()) continue;
    // The object itself is the target here, not one of its components. Without an argument its own
    // active flag is flipped, so two presses open and close a panel; with one, it is set to
    // exactly that state.
    if (b.component == kObjectListener) {
      // Panels open and close straight from scene data.
      b.target->set_active(b.arg ? b.arg->get<bool>() : !b.target->active_self());
      continue;
    }
    Component* c = b.target->get_component(b.component);
    if (!c) {
      log("Button: " + object_path(*b.target) + " has no " + b.component);
      continue;
    }
    const OpInfo* op = c->type().op(b.op);
    if (!op) continue;
    std::vector<Json> args;
    // A fixed argument from the data wins over the widget's value. The value is passed on only to
    // an operation taking one argument: a slider moved to 0.4 calls such an operation with 0.4,
    // but one without parameters with nothing.
    if (b.arg) {
      args.push_back(*b.arg);
    } else if (value && op->arity == 1) {
      args.push_back(*value);
    }
    std::string error = op->call(*c, args, nullptr);
    if (!error.empty()) log("Button: " + b.component + "." + b.op + " " + error);
  }
}

// Listeners from scene data run before those added in code.
void Button::invoke_press() {
  run_bindings(onClick, nullptr);
  // Listeners may add listeners; run those present now.
  const std::size_t n = listeners_.size();
  for (std::size_t i = 0; i < n && i < listeners_.size(); ++i) listeners_[i]();
}

void Button::invoke_pointer_down() { run_bindings(onPointerDown, nullptr); }

void Button::invoke_pointer_up() { run_bindings(onPointerUp, nullptr); }

void Slider::set_value(float v) {
  // The bounds must be in order, min_value not above max_value, as std::clamp requires. With
  // bounds 0 and 10 and whole numbers, 12.7 becomes 10 and 3.6 becomes 4.
  v = std::clamp(v, min_value, max_value);
  if (whole_numbers) v = std::round(v);
  if (v == value) return;
  // Stored before the listeners run: one that sets the same value again stops at the comparison
  // above, so two sliders bound to each other settle and do not call back and forth forever.
  value = v;
  Json j = value;
  run_bindings(onValueChanged, &j);
}

// Works like the slider: the state is stored first, and setting the current state again calls no
// listener.
void Toggle::set_is_on(bool on) {
  if (on == is_on) return;
  is_on = on;
  Json j = is_on;
  run_bindings(onValueChanged, &j);
}

// Returns an empty string on success and a message otherwise. On failure v may already be partly
// filled, so the caller must not use it.
std::string Codec<ButtonBinding>::decode(const Json& j, ButtonBinding& v, RefResolver& r) {
  if (!j.is_object()) return detail::type_error("a listener {\"target\", \"component\", \"op\", \"arg\"}", j);
  for (const auto& [key, value] : j.items()) {
    // A misspelt key is an error, since a dropped "arg" would silently turn a fixed SetActive into
    // a flip.
    if (key != "target" && key != "component" && key != "op" && key != "arg")
      return "listener: unknown key \"" + key + "\"";
  }
  if (!j.contains("target") || !j.contains("component") || !j.contains("op"))
    return "listener needs \"target\", \"component\" and \"op\"";
  std::string error = Codec<GameObject*>::decode(j["target"], v.target, r);
  if (!error.empty()) return "listener target: " + error;
  // A null reference can decode without an error, so it is refused separately; the component check
  // further down needs a real target.
  if (!v.target) return "listener target is null";
  if (!j["component"].is_string() || !j["op"].is_string()) return "listener component and op are names";
  v.component = j["component"].get<std::string>();
  v.op = j["op"].get<std::string>();
  // Object listeners are settled before the registry lookup, because they name no component. The
  // argument must be a boolean, as run_bindings later reads it as one without checking.
  if (v.component == kObjectListener) {
    if (v.op != "SetActive") return "listener: GameObject has only SetActive";
    if (j.contains("arg") && !j["arg"].is_boolean()) return "listener: GameObject.SetActive takes true or false";
    v.arg = j.contains("arg") ? std::optional<Json>(j["arg"]) : std::nullopt;
    return {};
  }
  const TypeInfo* type = TypeRegistry::find(v.component);
  if (!type) return "listener: unknown component \"" + v.component + "\"";
  const OpInfo* op = type->op(v.op);
  if (!op) return "listener: " + v.component + " has no operation \"" + v.op + "\"";
  if (!v.target->get_component(v.component))
    return "listener: " + object_path(*v.target) + " has no " + v.component;
  if (j.contains("arg")) {
    // A listener carries at most one argument, so "arg" fits only operations that take exactly
    // one.
    if (op->arity != 1) return "listener: " + v.component + "." + v.op + " takes no argument";
    // A press must not be the first to find out that the argument does not fit.
    if (std::string bad = op->check(std::span<const Json>(&j["arg"], 1)); !bad.empty())
      return "listener: " + v.component + "." + v.op + " arg: " + bad;
    v.arg = j["arg"];
  } else {
    // Clears whatever an earlier decode into the same binding left behind.
    v.arg.reset();
  }
  return {};
}

Json Codec<ButtonBinding>::encode(const ButtonBinding& v) {
  Json j = {{"target", Codec<GameObject*>::encode(v.target)}, {"component", v.component}, {"op", v.op}};
  // The key is left out when there is no argument, so decoding the result keeps the difference
  // between flipping and setting.
  if (v.arg) j["arg"] = *v.arg;
  return j;
}

std::string Codec<std::shared_ptr<const Sprite>>::decode(const Json& j, std::shared_ptr<const Sprite>& v,
                                                          RefResolver& r) {
  // The comma expression clears v and returns an empty error: null is a valid value meaning no
  // sprite.
  if (j.is_null()) return v = nullptr, std::string{};
  if (!j.is_string()) return detail::type_error("a sprite path", j);
  std::string error;
  v = r.sprite(j.get<std::string>(), error);
  return error;
}

// Writes the name where decode expects a path, so a sprite survives the round trip only if its
// name is a path the resolver accepts.
Json Codec<std::shared_ptr<const Sprite>>::encode(const std::shared_ptr<const Sprite>& v) {
  return v ? Json(v->name) : Json(nullptr);
}

std::string Codec<std::shared_ptr<Texture>>::decode(const Json& j, std::shared_ptr<Texture>& v, RefResolver& r) {
  if (j.is_null()) return v = nullptr, std::string{};
  if (!j.is_string()) return detail::type_error("a texture path", j);
  std::string error;
  v = r.texture(j.get<std::string>(), error);
  return error;
}

Json Codec<std::shared_ptr<Texture>>::encode(const std::shared_ptr<Texture>& v) {
  return v ? Json(v->name) : Json(nullptr);
}

// ---- Audio ----

namespace {
// Live sources, linked through the sources themselves so that creating one allocates nothing.
AudioSource* g_first_source = nullptr;
// Incremented before use, so the first source gets 1 and ids are not reused after a source is
// destroyed, unlike addresses.
std::uint64_t g_last_source_id = 0;
}  // namespace

// Links the new source in at the head, so the list runs from newest to oldest. The head and the
// counter are plain globals without locking, so sources must be created and destroyed on one
// thread.
AudioSource::AudioSource() : instance_id_(++g_last_source_id), next_live_(g_first_source) {
  if (next_live_) next_live_->prev_live_ = this;
  g_first_source = this;
}

// The head has no predecessor, so removing it moves the global pointer instead. With C, B, A in
// the list, destroying B joins C to A.
AudioSource::~AudioSource() {
  if (prev_live_) prev_live_->next_live_ = next_live_;
  else g_first_source = next_live_;
  if (next_live_) next_live_->prev_live_ = prev_live_;
}

AudioSource* AudioSource::first_live() { return g_first_source; }

// Calling this on a source that is already playing restarts its clock, and the serial makes that
// restart visible although the flags stay the same.
void AudioSource::play() {
  playing_ = true;
  paused_ = false;
  started_at_ = Time::time();
  ++play_serial_;
}
void AudioSource::stop() { playing_ = paused_ = false; }
// Takes effect only while playing. The playing flag stays set, which is what lets unpause resume.
void AudioSource::pause() { paused_ = playing_; }
void AudioSource::unpause() { paused_ = false; }
// Leaves the playing state alone, so a one-shot can sound over the main clip. The count only grows
// and its remainder picks the slot, so a full ring overwrites its oldest entry.
void AudioSource::play_one_shot(const std::shared_ptr<AudioClip>& one_shot, float volume_scale) {
  last_one_shot_ = one_shot;
  // Copies into a slot kept from construction: the queue a player drains allocates nothing.
  OneShot& slot = recent_one_shots_[static_cast<std::size_t>(one_shot_count_ % kRecentOneShots)];
  slot.clip = one_shot;
  slot.volume_scale = volume_scale;
  ++one_shot_count_;
  if (engine::Engine::has_current())
    if (engine::EngineObserver* o = engine::Engine::current().observer()) o->on_one_shot(*this, one_shot.get());
}

// Nothing clears the playing flag when a clip runs out; the end is worked out from the clock. A 3
// second clip started at 10 counts as playing at 12.9 and no longer at 13, unless it loops.
bool AudioSource::is_playing() const {
  if (!playing_ || paused_ || !clip) return false;
  return loop || Time::time() - started_at_ < clip->length_s;
}

// Disabling stops the source, so each later enable starts the clip from the beginning again.
void AudioSource::on_enable() {
  if (play_on_awake && clip) play();
}
void AudioSource::on_disable() { stop(); }

float AudioListener::volume() { return run_state().listener_volume; }
void AudioListener::set_volume(float volume) { run_state().listener_volume = std::clamp(volume, 0.0f, 1.0f); }
bool AudioListener::paused() { return run_state().audio_paused; }
void AudioListener::set_paused(bool paused) { run_state().audio_paused = paused; }

// ---- Registration ----

namespace {
template <class T>
void graphic_fields(TypeBuilder<T>& b) {
  b.field("color", &T::color);
  b.field("raycast_target", &T::raycast_target);
}
}  // namespace

AMB_REGISTER_COMPONENT(RectTransform) {
  b.field("anchored_position", &RectTransform::anchored_position);
  b.field("size_delta", &RectTransform::size_delta);
  b.field("anchor_min", &RectTransform::anchor_min);
  b.field("anchor_max", &RectTransform::anchor_max);
  b.field("pivot", &RectTransform::pivot);
}

AMB_REGISTER_COMPONENT(Text) {
  graphic_fields(b);
  b.field("text", &Text::text);
  b.field("font_size", &Text::font_size);
  b.field("localize", &Text::localize);
}

AMB_REGISTER_COMPONENT(Image) {
  graphic_fields(b);
  b.field("sprite", &Image::sprite);
  b.field("kind", &Image::kind);
  b.field("fill_amount", &Image::fill_amount);
}

AMB_REGISTER_COMPONENT(RawImage) {
  graphic_fields(b);
  b.field("texture", &RawImage::texture);
}

AMB_REGISTER_COMPONENT(CanvasGroup) {
  b.field("alpha", &CanvasGroup::alpha);
  b.field("interactable", &CanvasGroup::interactable);
  b.field("blocks_raycasts", &CanvasGroup::blocks_raycasts);
}

AMB_REGISTER_COMPONENT(Button) {
  b.field("interactable", &Button::interactable);
  b.field("onClick", &Button::onClick);
  b.field("onPointerDown", &Button::onPointerDown);
  b.field("onPointerUp", &Button::onPointerUp);
}

AMB_REGISTER_COMPONENT(Slider) {
  b.field("interactable", &Slider::interactable);
  b.field("min_value", &Slider::min_value);
  b.field("max_value", &Slider::max_value);
  b.field("whole_numbers", &Slider::whole_numbers);
  b.field("onValueChanged", &Slider::onValueChanged);
  // Writes go through the setter, so the value is clamped to the bounds in force at that moment.
  b.field("value", &Slider::value, &Slider::set_value);
  b.op("set_value", &Slider::set_value);
}

AMB_REGISTER_COMPONENT(Toggle) {
  b.field("interactable", &Toggle::interactable);
  b.field("onValueChanged", &Toggle::onValueChanged);
  b.field("is_on", &Toggle::is_on, &Toggle::set_is_on);
  b.op("set_is_on", &Toggle::set_is_on);
}

AMB_REGISTER_COMPONENT(Scrollbar) {
  b.field("interactable", &Scrollbar::interactable);
  // Written directly, without a setter: a scrollbar has no listeners to tell.
  b.field("value", &Scrollbar::value);
  b.field("size", &Scrollbar::size);
}

AMB_REGISTER_COMPONENT(AudioSource) {
  b.field("clip", &AudioSource::clip);
  b.field("volume", &AudioSource::volume);
  b.field("mute", &AudioSource::mute);
  b.field("loop", &AudioSource::loop);
  b.field("play_on_awake", &AudioSource::play_on_awake);
  // Listeners in scene data name operations by these strings, so renaming one makes data that uses
  // it fail to decode.
  b.op("Play", &AudioSource::play);
  b.op("Stop", &AudioSource::stop);
}

AMB_REGISTER_COMPONENT(Animator) {
  b.field("state", &Animator::state);
  b.op("Play", &Animator::play);
}

}  // namespace platform
