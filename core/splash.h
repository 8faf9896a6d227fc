// The app's first scene: waits 3 seconds, then loads the main menu.
#pragma once

#include "platform/reflect.h"

namespace core {

class Splash : public platform::Component {
  AMB_COMPONENT(Splash)
 public:
  void start() override;

 private:
  platform::Routine LoadMenu();
};

}  // namespace core
