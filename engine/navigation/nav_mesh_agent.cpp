// The navigation source and agent components.
#include "engine/core/engine.h"
#include "engine/navigation/navigation.h"

namespace platform {

void NavMeshSource::on_enable() { engine::navigation().add_source(this); }
// Also runs at destruction, so the navigation never keeps a dead source.
void NavMeshSource::on_disable() {
  // The engine may already be gone when a source is destroyed, and engine::navigation() needs a
  // current one.
  if (engine::Engine::has_current()) engine::navigation().remove_source(this);
}

void NavMeshAgent::set_next_position(Vec3 position) {
  if (!(position == position_)) dirty_ = true;
  position_ = position;
}

bool NavMeshAgent::set_destination(Vec3 destination) {
  // After reset_path even the same destination counts as new, since has_destination_ is false by
  // then.
  if (!has_destination_ || !(destination == destination_)) dirty_ = true;
  destination_ = destination;
  has_destination_ = true;
  return engine::navigation().on_mesh(destination);
}

void NavMeshAgent::reset_path() {
  has_destination_ = false;
  has_path_ = false;
  corner_count_ = 0;
}

// The mesh is brought up to date first, because a rebuild raises the revision compared next. An
// unmoved agent with the same goal on the same mesh then keeps its corners without a search.
void NavMeshAgent::refresh() {
  engine::Navigation& nav = engine::navigation();
  nav.ensure_built();
  if (!dirty_ && mesh_revision_ == nav.revision()) return;
  dirty_ = false;
  mesh_revision_ = nav.revision();
  corner_count_ = has_destination_ ? nav.find_path(position_, destination_, corners_) : 0;
  has_path_ = corner_count_ > 0;
}

bool NavMeshAgent::has_path() {
  refresh();
  return has_path_;
}

// The span points into corners_, so a later refresh that finds a new path overwrites what it
// shows.
std::span<const Vec3> NavMeshAgent::corners() {
  refresh();
  return {corners_.data(), corner_count_};
}

AMB_REGISTER_COMPONENT(NavMeshSource) { b.field("walkable", &NavMeshSource::walkable); }

AMB_REGISTER_COMPONENT(NavMeshAgent) {
  b.op("SetNextPosition", &NavMeshAgent::set_next_position);
  b.op("SetDestination", &NavMeshAgent::set_destination);
  b.op("ResetPath", &NavMeshAgent::reset_path);
}

}  // namespace platform
