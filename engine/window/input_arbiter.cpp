// Devices to game input: keys by bindings, pointer presses through the press path, gamepads.
#include "engine/window/input_arbiter.h"
#include "engine/window/sdl_api.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/input_state.h"
#include "engine/render/draw_list.h"
#include "engine/render_model/render_recorder.h"
#include "engine/ui/press.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace engine {

using platform::Key;

namespace {

constexpr float kStickDeadZone = 0.35f;  // the stick as arrow keys (menus)
constexpr float kTriggerOn = 0.25f;
constexpr float kSteerDeadZone = 0.12f;  // the stick as a wheel: a resting stick reads a little off centre
constexpr float kPedalDeadZone = 0.05f;
constexpr float kGravity = 9.80665f;      // m/s^2: SDL's accelerometers report in these

// An axis past its dead zone, rescaled so that the edge of the zone reads 0 and full travel 1.
float past_dead_zone(float v, float zone) {
  const float a = std::fabs(v);
  if (a <= zone) return 0;
  return std::copysign(std::min(1.0f, (a - zone) / (1 - zone)), v);
}

float axis(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

bool contains(platform::Rect r, platform::Vec2 p) {
  return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// The button a widget belongs to: its own, or that of the object it labels (a few levels up).
platform::GameObject* owning_button(const platform::GameObject* o) {
  for (int depth = 0; o && depth < 4; ++depth) {
    if (o->get_component<platform::Button>()) return const_cast<platform::GameObject*>(o);
    const platform::Transform* parent = o->transform().parent();
    o = parent ? &parent->game_object() : nullptr;
  }
  return nullptr;
}

// Whether a group above the widget lets the pointer through to what lies below.
bool blocks_pointer(const platform::GameObject& o) {
  for (const platform::Transform* t = &o.transform(); t; t = t->parent()) {
    if (const auto* g = t->game_object().get_component<platform::CanvasGroup>(); g && g->enabled() && !g->blocks_raycasts)
      return false;
  }
  const auto* graphic = o.get_component<platform::Graphic>();
  return !graphic || graphic->raycast_target;
}

bool still_drawn(const DrawList& ui, const platform::GameObject* o) {
  return std::any_of(ui.ui.begin(), ui.ui.end(), [&](const UiItem& item) { return item.object == o; });
}

}  // namespace

InputArbiter::InputArbiter() {
  scratch_.reserve(8);
  touches_.reserve(10);
  pads_.reserve(4);
  gui_down_.reserve(64);
}

InputArbiter::~InputArbiter() {
  for (SDL_GameController* pad : pads_) sdl().SDL_GameControllerClose(pad);
}

platform::GameObject* InputArbiter::button_at(const DrawList& ui, platform::Vec2 p) {
  for (auto it = ui.ui.rbegin(); it != ui.ui.rend(); ++it) {
    if (!it->object || !contains(it->rect, p) || it->kind == UiItem::Kind::Outline) continue;
    if (platform::GameObject* button = owning_button(it->object)) return button;
    if (blocks_pointer(*it->object)) return nullptr;
  }
  return nullptr;
}

int InputArbiter::gui_button_at(const DrawList& ui, platform::Vec2 p) {
  for (std::size_t i = std::min(ui.gui_count, ui.gui_slots.size()); i-- > 0;)
    if (ui.gui_slots[i].button && contains(ui.gui_slots[i].rect, p)) return static_cast<int>(i);
  return -1;
}

GuiPointer InputArbiter::gui_pointer(const DrawList& ui) const {
  GuiPointer g;
  g.over_window = pointer_in_;
  g.at = pointer_;
  if (gui_held_) {
    const int slot = gui_button_at(ui, pointer_);
    g.held = slot >= 0 && ui.gui_slots[static_cast<std::size_t>(slot)].text == gui_down_;
  }
  return g;
}

void InputArbiter::pointer_down(const DrawList& ui, platform::Vec2 p) {
  use(InputDevice::Pointer);
  pointer_ = p;
  pointer_in_ = true;
  pressed_ = nullptr;
  gui_held_ = false;
  // The GUI overlay lies on top of the widgets: a press on one of its buttons is that button's alone.
  if (const int slot = gui_button_at(ui, p); slot >= 0) {
    gui_down_.assign(ui.gui_slots[static_cast<std::size_t>(slot)].text);
    gui_held_ = true;
    return;
  }
  pressed_ = button_at(ui, p);
  if (pressed_ && press_button(*pressed_, PressKind::PointerDown).result == "nothing") pressed_ = nullptr;
}

void InputArbiter::pointer_up(const DrawList& ui, platform::Vec2 p) {
  pointer_ = p;
  if (gui_held_) {
    gui_held_ = false;
    // Let go on the button it went down on: the next GUI pass sees that button pressed, as a
    // scenario's GUI press does.
    const int slot = gui_button_at(ui, p);
    if (slot >= 0 && ui.gui_slots[static_cast<std::size_t>(slot)].text == gui_down_ && Engine::has_current())
      render_recorder().press_gui(gui_down_);
    return;
  }
  platform::GameObject* down_on = pressed_;
  pressed_ = nullptr;
  if (!down_on || !still_drawn(ui, down_on)) return;
  press_button(*down_on, PressKind::PointerUp);
  // Coming up on the button it went down on makes it a click (not where the GUI overlay covers it).
  if (gui_button_at(ui, p) < 0 && button_at(ui, p) == down_on) press_button(*down_on, PressKind::Click);
}

void InputArbiter::press_selected() {
  if (platform::GameObject* o = platform::selected_object()) press_button(*o, PressKind::Press);
}

void InputArbiter::set_from_keyboard(Key k, bool down) { keyboard_[static_cast<std::size_t>(k)] = down; }

void InputArbiter::handle(const SDL_Event& e, const DrawList& ui) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      if (down && e.key.repeat) break;
      use(InputDevice::Keyboard);
      scratch_.clear();
      bindings_.keys_for(e.key.keysym.sym, scratch_);
      for (Key k : scratch_) {
        set_from_keyboard(k, down);
        if (k == Key::Return && down) press_selected();
      }
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.button.button == SDL_BUTTON_LEFT) pointer_down(ui, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      if (e.button.button == SDL_BUTTON_RIGHT) right_button_ = true;
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      if (e.button.button == SDL_BUTTON_LEFT) pointer_up(ui, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
      if (e.button.button == SDL_BUTTON_RIGHT) right_button_ = false;
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      pointer_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
      pointer_in_ = true;
      mouse_delta_ = mouse_delta_ + platform::Vec2{static_cast<float>(e.motion.xrel), static_cast<float>(-e.motion.yrel)};
      break;
    case SDL_MOUSEWHEEL:
      wheel_ += e.wheel.preciseY;
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const platform::Vec2 p{e.tfinger.x * static_cast<float>(ui.width), e.tfinger.y * static_cast<float>(ui.height)};
      if (e.type == SDL_FINGERDOWN) pointer_down(ui, p);
      if (e.type == SDL_FINGERUP) {
        pointer_up(ui, p);
        pointer_in_ = false;  // a lifted finger hovers over nothing
      }
      // Touch positions as the game sees them: pixels from the bottom left.
      if (touches_.size() < touches_.capacity())
        touches_.push_back({{p.x, static_cast<float>(ui.height) - p.y},
                            {e.tfinger.dx * static_cast<float>(ui.width), -e.tfinger.dy * static_cast<float>(ui.height)}});
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      open_pad(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      close_pad(e.cdevice.which);
      break;
    case SDL_CONTROLLERSENSORUPDATE:
      if (e.csensor.sensor == SDL_SENSOR_ACCEL && tilt_pad_ &&
          sdl().SDL_JoystickInstanceID(sdl().SDL_GameControllerGetJoystick(tilt_pad_)) == e.csensor.which) {
        // The accelerometer feels the push that holds the pad up; gravity pulls the other way.
        tilt_.present = true;
        tilt_.device = InputDevice::Gamepad;
        tilt_.gravity = {-e.csensor.data[0] / kGravity, -e.csensor.data[1] / kGravity, -e.csensor.data[2] / kGravity};
      }
      break;
    case SDL_CONTROLLERAXISMOTION: {
      const float v = axis(e.caxis.value);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_x_ = v;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick_y_ = v;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) accelerate_ = v;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) brake_ = v;
      const bool trigger = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      if (std::fabs(v) > (trigger ? kPedalDeadZone : kStickDeadZone)) use(InputDevice::Gamepad);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) pad_buttons_[e.cbutton.button] = down;
      use(InputDevice::Gamepad);
      if (down && e.cbutton.button == SDL_CONTROLLER_BUTTON_A) press_selected();
      break;
    }
    default:
      break;
  }
}

void InputArbiter::open_pad(int device_index) {
  SDL_GameController* pad = sdl().SDL_GameControllerOpen(device_index);
  if (!pad) return;
  pads_.push_back(pad);
  pick_tilt_pad();
}

// The first pad with an accelerometer tilts; without one there is no tilt, said once.
void InputArbiter::pick_tilt_pad() {
  if (tilt_pad_) return;
  for (SDL_GameController* pad : pads_) {
    if (!sdl().SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL) ||
        sdl().SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE) != 0)
      continue;
    tilt_pad_ = pad;
    const char* name = sdl().SDL_GameControllerName(pad);
    platform::log(std::string("Tilt steering: the accelerometer of ") + (name ? name : "the game controller") +
                  " tilts the wheel");
    return;
  }
  if (!pads_.empty() && !said_no_tilt_) {
    said_no_tilt_ = true;
    platform::log("Tilt steering: the game controller has no accelerometer, so there is no tilt; the stick steers");
  }
}

void InputArbiter::close_pad(SDL_JoystickID id) {
  for (auto it = pads_.begin(); it != pads_.end(); ++it) {
    if (sdl().SDL_JoystickInstanceID(sdl().SDL_GameControllerGetJoystick(*it)) != id) continue;
    if (*it == tilt_pad_) {
      tilt_pad_ = nullptr;
      tilt_ = {};
      tilt_lost_ = true;
    }
    sdl().SDL_GameControllerClose(*it);
    pads_.erase(it);
    pick_tilt_pad();
    break;
  }
  if (pads_.empty()) {
    stick_x_ = stick_y_ = accelerate_ = brake_ = 0;
    std::fill(std::begin(pad_buttons_), std::end(pad_buttons_), false);
  }
}

platform::GamepadState InputArbiter::gamepad() const {
  platform::GamepadState pad;
  pad.connected = !pads_.empty();
  if (!pad.connected) return pad;
  const bool* b = pad_buttons_;
  pad.steer = past_dead_zone(stick_x_, kSteerDeadZone);
  if (b[SDL_CONTROLLER_BUTTON_DPAD_LEFT] != b[SDL_CONTROLLER_BUTTON_DPAD_RIGHT])
    pad.steer = b[SDL_CONTROLLER_BUTTON_DPAD_LEFT] ? -1.0f : 1.0f;
  pad.throttle = b[SDL_CONTROLLER_BUTTON_DPAD_UP] ? 1.0f : past_dead_zone(std::max(0.0f, accelerate_), kPedalDeadZone);
  pad.brake = b[SDL_CONTROLLER_BUTTON_DPAD_DOWN] ? 1.0f : past_dead_zone(std::max(0.0f, brake_), kPedalDeadZone);
  pad.handbrake = b[SDL_CONTROLLER_BUTTON_X] || b[SDL_CONTROLLER_BUTTON_RIGHTSHOULDER];
  return pad;
}

void InputArbiter::gamepad_keys() {
  gamepad_.fill(false);
  auto set = [&](Key k, bool on) { gamepad_[static_cast<std::size_t>(k)] = gamepad_[static_cast<std::size_t>(k)] || on; };
  const bool* b = pad_buttons_;
  set(Key::Left, stick_x_ < -kStickDeadZone || b[SDL_CONTROLLER_BUTTON_DPAD_LEFT]);
  set(Key::Right, stick_x_ > kStickDeadZone || b[SDL_CONTROLLER_BUTTON_DPAD_RIGHT]);
  set(Key::Up, accelerate_ > kTriggerOn || b[SDL_CONTROLLER_BUTTON_DPAD_UP]);
  set(Key::Down, brake_ > kTriggerOn || b[SDL_CONTROLLER_BUTTON_DPAD_DOWN]);
  set(Key::Space, b[SDL_CONTROLLER_BUTTON_X]);
  set(Key::Back, b[SDL_CONTROLLER_BUTTON_B]);
  set(Key::Escape, b[SDL_CONTROLLER_BUTTON_B] || b[SDL_CONTROLLER_BUTTON_START]);
  set(Key::Return, b[SDL_CONTROLLER_BUTTON_A]);
}

void InputArbiter::apply(InputState& input) {
  gamepad_keys();
  // The device used last drives alone, so a resting stick never holds keys the keyboard let go.
  const auto& source = last_ == InputDevice::Gamepad ? gamepad_ : keyboard_;
  for (std::size_t k = 0; k < kKeys; ++k) input.set_key(static_cast<Key>(k), source[k]);
  input.set_mouse(mouse_delta_, wheel_, right_button_);
  input.set_last_device(last_);
  input.set_gamepad(gamepad());
  // No sensor, no tilt: what a test hook set on the engine's input stays.
  if (tilt_pad_ || tilt_lost_) input.set_tilt(tilt_);
  tilt_lost_ = false;
  if (!touches_.empty()) input.set_touches(touches_);
  touches_.clear();
  mouse_delta_ = {};
  wheel_ = 0;
}

}  // namespace engine
