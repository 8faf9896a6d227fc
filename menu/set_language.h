// The language chooser: applies the stored language when the menu is created, or the first one on a first run.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"

namespace menu {

/// Sits on the chooser's own object. On a first run it applies language 0 and stays open; once a
/// language has been chosen it applies that one and hides itself when it is created.
class SetLanguage : public platform::Component {
  AMB_COMPONENT(SetLanguage)
 public:
  /// Language names as the localization service knows them, by language number.
  std::vector<std::string> Languages;
  /// One tick mark per language, same numbers.
  std::vector<platform::GameObject*> Ticks;

  void awake() override;

  /// Bound to each language's button with its number; the chooser stays open.
  void ChangeLanguage(int language);

 private:
  void show_tick(int language);
};

}  // namespace menu
