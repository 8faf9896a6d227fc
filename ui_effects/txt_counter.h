// A number that counts up in steps of 10 to its target.
#pragma once

#include "platform/reflect.h"
#include "platform/ui.h"

namespace ui_effects {

/// Each time it is enabled, counts its object's text from 0 up to `partialScore`, 10 per step,
/// one step per frame, and ends on `partialScore` itself.
class TxtCounter : public platform::Component {
  AMB_COMPONENT(TxtCounter)
 public:
  static constexpr int kStep = 10;
  // Shorter than any frame: one step per frame.
  static constexpr float kStepSeconds = 0.0001f;

  int partialScore = 0;
  int scoreT = 0;
  platform::Text* Txt = nullptr;

  /// One counting step; the last one cancels the repeating call and shows the target.
  void Increamentcount();

  void on_enable() override;
  void on_disable() override;
};

}  // namespace ui_effects
