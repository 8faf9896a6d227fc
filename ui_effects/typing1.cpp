// The typewriter text: one more character of the message per wait.
#include "ui_effects/typing1.h"

#include <utility>

#include "platform/localization.h"

namespace ui_effects {

void Typing1::awake() { textComp = game_object().get_component<platform::Text>(); }

void Typing1::on_enable() { Typer(kMessage, kEnableDelay); }

// Stopped here as well as by deactivation: the garage only disables the component to restart it.
void Typing1::on_disable() {
  stop_all_routines();
  typing_ = {};
}

void Typing1::Typer(std::string msg, float startTime) {
  // Two typings at once would fight over the text.
  if (typing_) stop_routine(typing_);
  startdelay = startTime;
  // Typed in the player's language: the widget then shows each step as written.
  message = platform::tr(msg);
  typing_ = start_routine(type_message());
}

platform::Routine Typing1::type_message() {
  co_await platform::wait_seconds(startdelay);
  for (std::size_t i = 0; i <= message.size(); ++i) {
    if (textComp) textComp->text.assign(message, 0, i);
    co_await platform::wait_seconds(typingDelay);
  }
  typing_ = {};
}

AMB_REGISTER_COMPONENT(Typing1) {
  b.field("message", &Typing1::message);
  b.field("textComp", &Typing1::textComp);
  b.field("startdelay", &Typing1::startdelay);
  b.field("typingDelay", &Typing1::typingDelay);
  b.op("Typer", &Typing1::Typer);
}

}  // namespace ui_effects
