// The result screen's star display: lights its stars one after another.
#pragma once

#include <vector>

#include "platform/reflect.h"

namespace gameplay {

/// Lights `ea` of its three star objects, `delay` seconds apart, from its first frame on.
class starFxController : public platform::Component {
  AMB_COMPONENT(starFxController)
 public:
  static starFxController* myStarFxController;

  std::vector<platform::GameObject*> starFX;
  int ea = 0;
  int currentEa = 0;
  float delay = 0.5f;
  float currentDelay = 0.0f;
  bool isEnd = false;

  void awake() override;
  void start() override;
  void update() override;

 private:
  void restart();
};

}  // namespace gameplay
