// The garage camera's glide between viewpoints.
#include "gameplay/cam_lerp.h"

#include <algorithm>

#include "platform/time.h"

namespace gameplay {

CamLerp* CamLerp::instance = nullptr;

void CamLerp::on_destroy() {
  if (instance == this) instance = nullptr;
}

void CamLerp::start() { instance = this; }

void CamLerp::update() {
  t += platform::Time::delta_time() / time2reach;
  if (num < 0 || num >= viewpoints()) return;
  const platform::Transform* view = parent->child(static_cast<std::size_t>(num));
  // From where the last frame left it: quick at first, gentle near the end, exact once t reaches 1.
  transform().set_position(platform::slerp(transform().position(), view->position(), t));
  transform().set_rotation(platform::slerp(transform().rotation(), view->rotation(), t));
}

// With no viewpoints at all `num` stays 0 rather than going to -1.
void CamLerp::OnNext() {
  t = 0;
  num = std::max(0, std::min(num + 1, viewpoints() - 1));
}

void CamLerp::OnPrevious() {
  t = 0;
  num = std::max(num - 1, 0);
}

platform::Transform* CamLerp::GetNextPosition() {
  t = 0;
  if (viewpoints() == 0) return nullptr;
  if (num < viewpoints() - 1) return parent->child(static_cast<std::size_t>(std::max(num, 0)));
  num = 0;
  return parent->child(0);
}

AMB_REGISTER_COMPONENT(CamLerp) {
  b.static_field(&CamLerp::instance);
  b.field("parent", &CamLerp::parent);
  b.field("t", &CamLerp::t);
  b.field("time2reach", &CamLerp::time2reach);
  b.field("num", &CamLerp::num);
  b.op("OnNext", &CamLerp::OnNext);
  b.op("OnPrevious", &CamLerp::OnPrevious);
  b.op("GetNextPosition", &CamLerp::GetNextPosition);
}

}  // namespace gameplay
