// The demonstration main menu's play button.
#pragma once

#include "platform/reflect.h"

namespace demo {

class MainMenuScripts : public platform::Component {
  AMB_COMPONENT(MainMenuScripts)
 public:
  /// The main-menu placement, then "Pause" in the background.
  void MainMenuPlay();
};

}  // namespace demo
