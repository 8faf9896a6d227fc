// The route line: rebuilt every frame from the agent's path corners.
#include "gameplay/navigation_debugger.h"

namespace gameplay {

void NavigationDebugger::start() {
  linerenderer = game_object().get_component<platform::LineRenderer>();
  // Room for the longest path up front, so the per-frame rebuild never allocates.
  if (linerenderer) linerenderer->positions.reserve(platform::NavMeshAgent::kMaxCorners);
}

void NavigationDebugger::update() {
  if (!agenttoDebug || !linerenderer) return;
  if (agenttoDebug->has_path()) {
    const auto corners = agenttoDebug->corners();
    linerenderer->set_position_count(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) linerenderer->set_position(i, corners[i]);
    linerenderer->set_enabled(true);
  } else {
    linerenderer->set_enabled(false);
  }
}

AMB_REGISTER_COMPONENT(NavigationDebugger) {
  b.field("agenttoDebug", &NavigationDebugger::agenttoDebug);
  b.field("linerenderer", &NavigationDebugger::linerenderer);
}

}  // namespace gameplay
