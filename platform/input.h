// Input: keys (with the device back key), touches and the mouse, polled each frame.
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

struct Touch {
  Vec2 position;
  Vec2 delta;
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
  /// A key by its name ("Escape", "Back", "Space", ...).
  static bool key_from_name(std::string_view name, Key& out);
};

}  // namespace platform
