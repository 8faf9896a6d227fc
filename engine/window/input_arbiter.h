// One arbiter between the keyboard, the mouse, touches and gamepads: the device used last drives
// the game's keys, and clicks and touches press widgets through the one press path. The gamepad's
// sticks and triggers also reach the game as they are (its driver steers by them), and its
// accelerometer, where it has one, as the device's tilt.
#pragma once

#include <SDL.h>

#include <array>
#include <string>
#include <vector>

#include "engine/window/key_bindings.h"
#include "platform/input.h"
#include "platform/math.h"

namespace platform {
class GameObject;
}

namespace engine {

class InputState;
struct DrawList;
struct GuiPointer;

using platform::InputDevice;

class InputArbiter {
 public:
  InputArbiter();
  ~InputArbiter();
  InputArbiter(const InputArbiter&) = delete;
  InputArbiter& operator=(const InputArbiter&) = delete;

  KeyBindings& bindings() { return bindings_; }
  /// Takes one SDL event; `ui` is the last frame drawn (where the widgets are on screen).
  void handle(const SDL_Event& e, const DrawList& ui);
  /// Hands this frame's state to the engine's input (call once before each frame).
  void apply(InputState& input);
  InputDevice last_device() const { return last_; }
  /// The gamepad's driving controls and the tilt, as the next apply hands them on.
  platform::GamepadState gamepad() const;
  const platform::Tilt& tilt() const { return tilt_; }

  /// The widget with a usable button under a window position, as drawn last; nullptr when none
  /// (or when a widget that catches the pointer lies on top).
  static platform::GameObject* button_at(const DrawList& ui, platform::Vec2 position);
  /// The GUI overlay's button under a window position, topmost first: its index in ui.gui_slots,
  /// or -1 when none.
  static int gui_button_at(const DrawList& ui, platform::Vec2 position);
  /// A finger or the left mouse button going down and coming up at window positions. One that goes
  /// down and comes up on a GUI button presses that button in the next GUI pass, and nothing below it.
  void pointer_down(const DrawList& ui, platform::Vec2 position);
  void pointer_up(const DrawList& ui, platform::Vec2 position);
  /// The mouse went out of the window: nothing is hovered.
  void pointer_left() { pointer_in_ = false; }
  /// Where the pointer is for the GUI overlay's hover look.
  GuiPointer gui_pointer(const DrawList& ui) const;

 private:
  static constexpr std::size_t kKeys = static_cast<std::size_t>(platform::Key::Count);
  void set_from_keyboard(platform::Key k, bool down);
  void gamepad_keys();
  void open_pad(int device_index);
  void close_pad(SDL_JoystickID id);
  void pick_tilt_pad();
  void press_selected();
  void use(InputDevice d) { last_ = d; }

  KeyBindings bindings_;
  std::array<bool, kKeys> keyboard_{}, gamepad_{};
  std::vector<platform::Key> scratch_;
  std::vector<SDL_GameController*> pads_;
  SDL_GameController* tilt_pad_ = nullptr;  // the pad whose accelerometer tilts, if any
  platform::Tilt tilt_;
  bool said_no_tilt_ = false;
  bool tilt_lost_ = false;  // the tilting pad went: the game hears no tilt from the next frame
  std::vector<platform::Touch> touches_;
  platform::GameObject* pressed_ = nullptr;  // the button a finger went down on
  std::string gui_down_;                     // the GUI button it went down on, by its text
  bool gui_held_ = false;
  platform::Vec2 pointer_;                   // the mouse or the last finger, window pixels
  bool pointer_in_ = false;
  platform::Vec2 mouse_delta_;
  float wheel_ = 0;
  bool right_button_ = false;
  InputDevice last_ = InputDevice::None;
  // Gamepad axes, -1..1.
  float stick_x_ = 0, stick_y_ = 0, accelerate_ = 0, brake_ = 0;
  bool pad_buttons_[SDL_CONTROLLER_BUTTON_MAX] = {};
};

}  // namespace engine
