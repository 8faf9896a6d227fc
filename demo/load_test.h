// The development entry scene: goes straight to the first ad-demonstration scene.
#pragma once

#include "platform/reflect.h"

namespace demo {

class LoadTest : public platform::Component {
  AMB_COMPONENT(LoadTest)
 public:
  void start() override;
};

}  // namespace demo
