// A panel that is laid out open in the scene and closes after its first frame's start-up.
#pragma once

#include "platform/reflect.h"

namespace menu {

/// Put after the panel's own components: they start (and read their settings) with the scene, then the
/// panel closes until a control opens it.
class StartClosed : public platform::Component {
  AMB_COMPONENT(StartClosed)
 public:
  void start() override;
};

}  // namespace menu
