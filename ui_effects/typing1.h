// The typewriter text: types a fixed message in, one character per step, after a short delay.
#pragma once

#include <string>

#include "platform/reflect.h"
#include "platform/ui.h"

namespace ui_effects {

/// Types `message` into its object's text, from the empty text up to the whole message, each time
/// it is enabled; the garage restarts its level description by disabling and enabling it.
class Typing1 : public platform::Component {
  AMB_COMPONENT(Typing1)
 public:
  static constexpr const char* kMessage =
      "THERE ARE MULTIPLE ROOF JUMPING STUNTS. DRIVE YOUR AMBULANCE AND PERFORM CRAZY STUNTS.";
  static constexpr float kEnableDelay = 0.2f;

  std::string message = kMessage;
  platform::Text* textComp = nullptr;
  float startdelay = 2.0f;
  float typingDelay = 0.001f;

  /// Types `msg` after `startTime` seconds, replacing any typing under way.
  void Typer(std::string msg, float startTime);

  void awake() override;
  void on_enable() override;
  void on_disable() override;

 private:
  platform::Routine type_message();
  platform::RoutineId typing_;
};

}  // namespace ui_effects
