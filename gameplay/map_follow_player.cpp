// The minimap camera follows the ambulance over the ground.
#include "gameplay/map_follow_player.h"

#include "gameplay/chosen_vehicle.h"

namespace gameplay {

void MapFollowPlayer::start() { FollowObj = chosen_vehicle(); }

void MapFollowPlayer::fixed_update() {
  if (!FollowObj) return;
  const platform::Vec3 target = FollowObj->position();
  transform().set_position({target.x, transform().position().y, target.z});
}

AMB_REGISTER_COMPONENT(MapFollowPlayer) { b.field("FollowObj", &MapFollowPlayer::FollowObj); }

}  // namespace gameplay
