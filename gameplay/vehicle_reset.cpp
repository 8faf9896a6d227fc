// The flip reset.
#include "gameplay/vehicle_reset.h"

#include "gameplay/player.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/vehicle.h"

namespace gameplay {

// Measures how long the vehicle has been upside down without a break and puts it back when the
// limit is reached. `fixed_update` adds up physics steps and returns to zero once the vehicle is
// upright or its body is kinematic. `ResetToCheckpoint` also works when called directly.
void VehicleReset::fixed_update() {
  auto* vehicle = game_object().get_component<platform::Vehicle>();
  auto* body = game_object().get_component<platform::Rigidbody>();
  if (!vehicle || (body && body->kinematic) || !vehicle->upside_down()) {
    upsideDown = 0.0f;
    return;
  }
  upsideDown += platform::Time::fixed_delta_time();
  if (upsideDown >= UpsideDownTime) ResetToCheckpoint();
}

void VehicleReset::ResetToCheckpoint() {
  // Cleared even when no point is found, so the next attempt waits the full time again.
  upsideDown = 0.0f;
  auto* player = game_object().get_component<_Player>();
  const platform::Transform* point = player && player->LastcheckPointPos ? player->LastcheckPointPos
                                     : player                            ? player->PlayerPos
                                                                         : nullptr;
  if (!point) return;
  // Checkpoints are gates across the road at body height: the ambulance stands in the gate, facing on.
  const platform::Vec3 p = point->position();
  // `point` came from `player`, so `player` cannot be null here.
  const float height = player->PlayerPos ? player->PlayerPos->position().y : p.y;
  transform().set_position({p.x, height, p.z});
  transform().set_rotation(point->rotation());
  // Without this the vehicle would keep the motion it had before the move.
  if (auto* vehicle = game_object().get_component<platform::Vehicle>()) vehicle->stop_motion();
}

AMB_REGISTER_COMPONENT(VehicleReset) {
  b.field("UpsideDownTime", &VehicleReset::UpsideDownTime);
  b.field("upsideDown", &VehicleReset::upsideDown);
  b.op("ResetToCheckpoint", &VehicleReset::ResetToCheckpoint);
}

}  // namespace gameplay
