// Fills a stat bar from empty to its value each time the bar is shown.
#pragma once

#include "platform/reflect.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace ui_effects {

/// When enabled, empties its image and fills it to `fillAmount` over `fillAmount` seconds of game
/// time (a bar of 0.8 takes 0.8 s).
class specbaranimator : public platform::Component {
  AMB_COMPONENT(specbaranimator)
 public:
  platform::Image* img = nullptr;
  /// The bar's value, 0 to 1.
  float fillAmount = 0;

  /// Fills again from the bar's current fill, for a button or an animation event.
  void movvv();

  void on_enable() override;
  void on_disable() override;

 private:
  platform::TweenHandle fill_ = 0;
};

}  // namespace ui_effects
