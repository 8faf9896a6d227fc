// The chosen language lives in the store by number; the localization service only knows names.
#include "menu/set_language.h"

#include <string>

#include "core/settings_keys.h"
#include "platform/localization.h"
#include "platform/log.h"

namespace menu {

namespace {

bool in_range(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

void SetLanguage::awake() {
  if (keys::kIsLanguageSelected.get() != 1) {
    ChangeLanguage(0);
    return;
  }
  const int selected = keys::kSelectedLanguage.get();
  if (in_range(selected, Languages.size())) {
    platform::localization().set_language(Languages[static_cast<std::size_t>(selected)]);
  } else {
    // A stored number the list no longer has: the texts stay as they are rather than the menu failing.
    platform::log("SetLanguage: no language number " + std::to_string(selected) + " in the list");
  }
  game_object().set_active(false);
  show_tick(selected);
}

void SetLanguage::ChangeLanguage(int language) {
  if (!in_range(language, Languages.size())) {
    platform::log("SetLanguage: no language number " + std::to_string(language) + " in the list");
    return;
  }
  platform::localization().set_language(Languages[static_cast<std::size_t>(language)]);
  keys::kIsLanguageSelected.set(1);
  keys::kSelectedLanguage.set(language);
  show_tick(language);
}

void SetLanguage::show_tick(int language) {
  for (platform::GameObject* tick : Ticks)
    if (tick) tick->set_active(false);
  if (in_range(language, Ticks.size()) && Ticks[static_cast<std::size_t>(language)])
    Ticks[static_cast<std::size_t>(language)]->set_active(true);
}

AMB_REGISTER_COMPONENT(SetLanguage) {
  b.field("Languages", &SetLanguage::Languages);
  b.field("Ticks", &SetLanguage::Ticks);
  b.op("ChangeLanguage", &SetLanguage::ChangeLanguage);
}

}  // namespace menu
