// The two ad-demonstration scenes' buttons: move between them through the loading screen, then ask a placement.
#pragma once

#include "platform/reflect.h"

namespace demo {

class TestSceneLoader : public platform::Component {
  AMB_COMPONENT(TestSceneLoader)
 public:
  /// "SecondScene" behind the loading screen (cancel returns to "FirstScene"), then the main-menu placement.
  void LoadSecondScene();
  /// "FirstScene" behind the loading screen (cancel returns to "SecondScene"), then the home placement.
  void LoadFirstScene();
};

}  // namespace demo
