// Route guidance's agent: takes its first goal from a tag at its first frame.
#include "gameplay/agent_path.h"

namespace gameplay {

AgentPath* AgentPath::instance = nullptr;

// The slot must not outlive the scene: a late reward or call would reach freed memory.
void AgentPath::on_destroy() {
  if (instance == this) instance = nullptr;
}

void AgentPath::start() {
  instance = this;
  if (DestinationPointTag.empty()) return;
  if (platform::GameObject* target = platform::find_with_tag(DestinationPointTag)) goal = &target->transform();
}

AMB_REGISTER_COMPONENT(AgentPath) {
  b.static_field(&AgentPath::instance);
  b.field("DestinationPointTag", &AgentPath::DestinationPointTag);
  b.field("goal", &AgentPath::goal);
}

}  // namespace gameplay
