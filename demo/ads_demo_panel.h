// The ad demo screen's buttons: each forwards to the live hub, so they keep working after the scene reloads.
#pragma once

#include <string>

#include "platform/reflect.h"

namespace demo {

class AdsDemoPanel : public platform::Component {
  AMB_COMPONENT(AdsDemoPanel)
 public:
  /// Calls the hub operation of that name (a placement, FreeCash, a direct operation).
  void Request(std::string op);
  /// Loads the demo scene again (its hub copy must destroy itself).
  void ReloadScene();
};

}  // namespace demo
