// Registration of the traffic participant marker.
#include "gameplay/traffice_or_human_check.h"

namespace gameplay {

AMB_REGISTER_COMPONENT(TrafficeOrHumanCheck) {
  b.field("HumanCarCheck", &TrafficeOrHumanCheck::HumanCarCheck);
  b.field("index", &TrafficeOrHumanCheck::index);
}

}  // namespace gameplay
