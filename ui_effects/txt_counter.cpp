// The counting text, driven by a repeating call of Increamentcount.
#include "ui_effects/txt_counter.h"

#include <string>

namespace ui_effects {

void TxtCounter::on_enable() {
  scoreT = 0;
  Txt = game_object().get_component<platform::Text>();
  invoke_repeating("Increamentcount", 0.0f, kStepSeconds);
}

// Delayed calls outlive a deactivation; the count must not go on behind a hidden panel.
void TxtCounter::on_disable() { cancel_invoke("Increamentcount"); }

void TxtCounter::Increamentcount() {
  if (scoreT < partialScore) {
    scoreT += kStep;
    if (Txt) Txt->text = std::to_string(scoreT);
  } else {
    cancel_invoke("Increamentcount");
    if (Txt) Txt->text = std::to_string(partialScore);
  }
}

AMB_REGISTER_COMPONENT(TxtCounter) {
  b.field("partialScore", &TxtCounter::partialScore);
  b.field("scoreT", &TxtCounter::scoreT);
  b.field("Txt", &TxtCounter::Txt);
  b.op("Increamentcount", &TxtCounter::Increamentcount);
}

}  // namespace ui_effects
