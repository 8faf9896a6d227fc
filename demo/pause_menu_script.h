// The demonstration pause screen's buttons: each asks its placement and most move on to another screen.
#pragma once

#include "platform/reflect.h"

namespace demo {

class PauseMenuScript : public platform::Component {
  AMB_COMPONENT(PauseMenuScript)
 public:
  /// The pause placement; stays on this screen.
  void PauseMenuPlay();
  /// The pause-home placement, then "Main Menu" in the background.
  void PauseMenu_HomePlay();
  /// The pause-restart placement, then "Pause" again in the background.
  void PauseMenu_RestartPlay();
  /// The pause-restart placement, then "Game Over" in the background.
  void Next_Scene();
};

}  // namespace demo
