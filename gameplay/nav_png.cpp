// The minimap marker turns and moves with the ambulance.
#include "gameplay/nav_png.h"

#include "gameplay/chosen_vehicle.h"

namespace gameplay {

void NavPng::start() { FollowObj = chosen_vehicle(); }

void NavPng::fixed_update() {
  if (!FollowObj) return;
  const platform::Vec3 target = FollowObj->position();
  transform().set_position({target.x, transform().position().y, target.z});
  transform().set_rotation(FollowObj->rotation());
}

AMB_REGISTER_COMPONENT(NavPng) { b.field("FollowObj", &NavPng::FollowObj); }

}  // namespace gameplay
