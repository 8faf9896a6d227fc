// The demonstration main menu's play button.
#pragma once

#include "platform/reflect.h"

namespace core {

class MainMenuScripts : public platform::Component {
  AMB_COMPONENT(MainMenuScripts)
 public:
  /// The main-menu placement, then "Pause" in the background.
  void MainMenuPlay();
};

}  // namespace core
