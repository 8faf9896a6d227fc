// Route guidance's agent, for now its goal: the object the route leads to.
#pragma once

#include <string>

#include "platform/reflect.h"

namespace gameplay {

/// The scene's route agent; the ambulance turns its goal to the drop-off leg after the pick-up.
class AgentPath : public platform::Component {
  AMB_COMPONENT(AgentPath)
 public:
  static AgentPath* instance;

  std::string DestinationPointTag;
  platform::Transform* goal = nullptr;

  void start() override;
  void on_destroy() override;
};

}  // namespace gameplay
