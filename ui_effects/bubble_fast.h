// A soft pulse of an object's scale, used on the countdown, the result buttons and the load button.
#pragma once

#include "platform/reflect.h"
#include "platform/tween.h"

namespace ui_effects {

/// While enabled, pulses its object's scale between 1 and 0.98 every 0.2 s, on real time (it goes on in a pause).
class BubbleFast : public platform::Component {
  AMB_COMPONENT(BubbleFast)
 public:
  static constexpr float kShrink = 0.98f;
  static constexpr float kGrow = 1.0204082f;  // 1 / 0.98, back to the start
  static constexpr float kHalfPulseSeconds = 0.2f;

  /// The two running tweens (shrink, grow); 0 when none.
  platform::TweenHandle shrinkTween = 0;
  platform::TweenHandle growTween = 0;

  void on_enable() override;
  void on_disable() override;

 private:
  void pulse();
  void grow();
};

}  // namespace ui_effects
