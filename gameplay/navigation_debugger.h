// Draws the route agent's path as a line for the minimap.
#pragma once

#include "platform/navigation.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace gameplay {

/// Each frame copies the agent's corners into the line on its object; hides the line without a path.
class NavigationDebugger : public platform::Component {
  AMB_COMPONENT(NavigationDebugger)
 public:
  platform::NavMeshAgent* agenttoDebug = nullptr;
  platform::LineRenderer* linerenderer = nullptr;

  void start() override;
  void update() override;
};

}  // namespace gameplay
