// The replaying text: the creation-time text, appended character by character.
#include "ui_effects/ui_text_animator_script.h"

namespace ui_effects {

void UiTextAnimatorScript::awake() {
  txt = game_object().get_component<platform::Text>();
  story = txt ? txt->text : std::string();
}

void UiTextAnimatorScript::on_enable() {
  if (txt) txt->text.clear();
  start_routine(play_story());
}

// Also stopped when only the component is disabled, so enabling it again starts from the empty text.
void UiTextAnimatorScript::on_disable() { stop_all_routines(); }

void UiTextAnimatorScript::TextOff() { game_object().set_active(false); }

platform::Routine UiTextAnimatorScript::play_story() {
  for (char c : story) {
    if (txt) txt->text.push_back(c);
    co_await platform::wait_seconds(kCharacterSeconds);
  }
}

AMB_REGISTER_COMPONENT(UiTextAnimatorScript) {
  b.field("txt", &UiTextAnimatorScript::txt);
  b.field("story", &UiTextAnimatorScript::story);
  b.op("TextOff", &UiTextAnimatorScript::TextOff);
}

}  // namespace ui_effects
