// Input: keys (with the device back key), touches, the mouse, a gamepad and the device's tilt, polled each frame.
#pragma once

#include <span>
#include <string_view>

#include "platform/math.h"

namespace platform {

/// Keys by SDL's names ("E", "Escape", "Space", "Return", "Left"); Back is the device back key.
enum class Key {
  Escape, Back, Space, Return, Up, Down, Left, Right, W, A, S, D,
  B, C, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, T, U, V, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Tab, Backspace, LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  Count
};

/// The device that gave the player's input last; the pointer is a mouse or a finger.
enum class InputDevice { None, Keyboard, Pointer, Gamepad };

/// A game controller's driving controls, past their dead zones.
struct GamepadState {
  bool connected = false;
  float steer = 0;     // -1 full left .. 1 full right: the left stick, or the d-pad
  float throttle = 0;  // 0..1: the right trigger, or d-pad up
  float brake = 0;     // 0..1: the left trigger, or d-pad down
  bool handbrake = false;
};

/// Which way gravity pulls in a tilting device's frame, in g: x to the device's right, y up its face's
/// top edge, z out of its face. Tilted to the right (right side down), x is positive.
struct Tilt {
  bool present = false;  // the device has a tilt sensor that reports
  /// What tilts: the game controller (its accelerometer) or the touch device itself.
  InputDevice device = InputDevice::None;
  Vec3 gravity;
};

struct Touch {
  Vec2 position;
  Vec2 delta;
  /// The finger moved in this frame (a resting finger has no movement).
  bool moving() const { return delta.x != 0 || delta.y != 0; }
};

class Input {
 public:
  /// Held down now.
  static bool key(Key k);
  /// Went down in this frame.
  static bool key_down(Key k);
  /// Went up in this frame.
  static bool key_up(Key k);
  /// The touches on the screen in this frame.
  static std::span<const Touch> touches();
  /// How far the mouse moved in this frame.
  static Vec2 mouse_delta();
  /// How far the wheel turned in this frame.
  static float mouse_wheel();
  /// Whether a mouse button (0 left, 1 right, 2 middle) is held.
  static bool mouse_button(int button);
  /// The device the player used last (None before any, and in headless runs).
  static InputDevice last_device();
  /// The game controller's driving controls (all zero without one).
  static const GamepadState& gamepad();
  /// The device's tilt; not present without a tilt sensor.
  static const Tilt& tilt();
  /// A key by its name ("Escape", "Back", "Space", ...).
  static bool key_from_name(std::string_view name, Key& out);
};

}  // namespace platform
