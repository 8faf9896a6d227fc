// The stat bar fill: one tween of the image's fill amount, its length the bar's own value.
#include "ui_effects/specbaranimator.h"

namespace ui_effects {

void specbaranimator::on_enable() {
  img = game_object().get_component<platform::Image>();
  if (img) img->fill_amount = 0;
  movvv();
}

void specbaranimator::on_disable() {
  platform::tween::kill(fill_);
  fill_ = 0;
}

void specbaranimator::movvv() {
  if (!img) return;
  // A second fill replaces the first rather than fighting it over the same image.
  platform::tween::kill(fill_);
  platform::TweenOptions o;
  o.duration = fillAmount;
  fill_ = platform::tween::fill(*img, fillAmount, o);
}

AMB_REGISTER_COMPONENT(specbaranimator) {
  b.field("img", &specbaranimator::img);
  b.field("fillAmount", &specbaranimator::fillAmount);
  b.op("movvv", &specbaranimator::movvv);
}

}  // namespace ui_effects
