// Route guidance's agent: kept on the ambulance and pointed at the current goal every frame.
#pragma once

#include <string>

#include "platform/navigation.h"
#include "platform/reflect.h"

namespace gameplay {

/// The scene's route agent; the ambulance turns its goal to the drop-off leg after the pick-up.
class AgentPath : public platform::Component {
  AMB_COMPONENT(AgentPath)
 public:
  static AgentPath* instance;

  std::string DestinationPointTag;
  platform::Transform* goal = nullptr;
  platform::Transform* Player = nullptr;
  platform::NavMeshAgent* agent = nullptr;

  void start() override;
  void update() override;
  void on_destroy() override;
};

}  // namespace gameplay
