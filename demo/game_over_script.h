// The demonstration result screen's buttons: each asks its placement, then loads the next screen.
#pragma once

#include "platform/reflect.h"

namespace demo {

class GameOverScript : public platform::Component {
  AMB_COMPONENT(GameOverScript)
 public:
  /// The result-home placement, then "Main Menu" in the background.
  void GOHome();
  /// The result-next placement, then "Main Menu" in the background.
  void GO_NextPlay();
  /// The result-restart placement, then "Game Over" again in the background.
  void GO_RestartPlay();
};

}  // namespace demo
