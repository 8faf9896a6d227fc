// Replays the text its element was given in the scene, one character at a time.
#pragma once

#include <string>

#include "platform/reflect.h"
#include "platform/ui.h"

namespace ui_effects {

/// Each time it is enabled, empties its object's text and writes `story` back into it, one
/// character every 0.03 s; `story` is the text the element held when the component was created.
class UiTextAnimatorScript : public platform::Component {
  AMB_COMPONENT(UiTextAnimatorScript)
 public:
  static constexpr float kCharacterSeconds = 0.03f;

  platform::Text* txt = nullptr;
  std::string story;

  /// Deactivates the object (for a button or an animation event).
  void TextOff();

  void awake() override;
  void on_enable() override;
  void on_disable() override;

 private:
  platform::Routine play_story();
};

}  // namespace ui_effects
