// Pressing a button: the one path that scenario presses, mouse clicks and touches all take.
#pragma once

#include <string_view>

namespace platform {
class GameObject;
}

namespace engine {

enum class PressKind {
  Press,        // a whole press at once (a scenario's press, the Enter key, a gamepad's A)
  PointerDown,  // a finger or the mouse button goes down on the button
  PointerUp,    // and comes up again
  Click,        // it came up on the button it went down on: the press listeners
};

struct PressOutcome {
  /// "pressed", "down", "up", or "nothing" when the button did not act.
  std::string_view result;
  /// Why nothing happened: "no button", "inactive", "disabled", "not interactable"; empty when it acted.
  std::string_view why;
};

/// A full press selects the control and runs pointer-down, pointer-up and the press listeners; a
/// pointer-down selects it and runs its listeners; a pointer-up is always told to the button; a
/// click, after a pointer-down and -up, runs the press listeners.
PressOutcome press_button(platform::GameObject& object, PressKind kind);

}  // namespace engine
