// The immediate-mode GUI pass: buttons and labels drawn each frame from components' on_gui().
#pragma once

#include <string_view>

#include "platform/image.h"

namespace platform {

/// Controls of the GUI pass. Rectangles are pixels from the screen's top-left corner.
struct Gui {
  /// Draws a button; true in the pass where it was clicked.
  static bool button(Rect rect, std::string_view text);
  /// Draws a text label.
  static void label(Rect rect, std::string_view text);
};

/// The screen the GUI pass and the cameras draw to.
struct Screen {
  /// Width in pixels.
  static int width();
  /// Height in pixels.
  static int height();
};

}  // namespace platform
