// Which keyboard keys stand for which game keys; defaults, overridable by a file.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input.h"

namespace engine {

class KeyBindings {
 public:
  static constexpr const char* kFileName = "key_bindings.json";

  /// Arrows and WASD drive, Space brakes, Escape is the back key, Enter presses the selected control.
  KeyBindings();
  /// Lays a bindings file over the defaults: {"Up": ["Up", "W"], "Space": ["Space"], ...} with game
  /// keys as names and SDL key names as values. A missing file is no error; a bad one keeps the
  /// defaults for what it gets wrong and says why in error.
  bool load(const std::filesystem::path& file, std::string& error);
  /// The game keys a keyboard key (an SDL keycode) stands for, appended to out.
  void keys_for(int sdl_keycode, std::vector<platform::Key>& out) const;

 private:
  static constexpr std::size_t kKeys = static_cast<std::size_t>(platform::Key::Count);
  std::array<std::vector<int>, kKeys> codes_;
};

}  // namespace engine
