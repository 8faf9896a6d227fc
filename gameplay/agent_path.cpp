// Route guidance's agent: the ambulance's position and the goal go to the navigation agent each frame.
#include "gameplay/agent_path.h"

#include "gameplay/chosen_vehicle.h"

namespace gameplay {

AgentPath* AgentPath::instance = nullptr;

// The slot must not outlive the scene: a late reward or call would reach freed memory.
void AgentPath::on_destroy() {
  if (instance == this) instance = nullptr;
}

void AgentPath::start() {
  instance = this;
  Player = chosen_vehicle();
  if (!DestinationPointTag.empty()) {
    if (platform::GameObject* target = platform::find_with_tag(DestinationPointTag)) goal = &target->transform();
  }
  agent = game_object().get_component<platform::NavMeshAgent>();
}

void AgentPath::update() {
  if (!agent || !Player) return;
  // The agent never walks: it stands where the ambulance is and only plans.
  agent->set_next_position(Player->position());
  if (goal) agent->set_destination(goal->position());
}

AMB_REGISTER_COMPONENT(AgentPath) {
  b.static_field(&AgentPath::instance);
  b.field("DestinationPointTag", &AgentPath::DestinationPointTag);
  b.field("goal", &AgentPath::goal);
  b.field("Player", &AgentPath::Player);
  b.field("agent", &AgentPath::agent);
}

}  // namespace gameplay
