// Shows the patient model of the current level during the accident cut-scene.
#pragma once

#include <vector>

#include "platform/reflect.h"

namespace gameplay {

/// Activates one of its saved-inactive patient models, the one the level's PatientIndex names (counted from 1).
class PatientObj : public platform::Component {
  AMB_COMPONENT(PatientObj)
 public:
  std::vector<platform::GameObject*> Patient;

  void start() override;
};

}  // namespace gameplay
