// The patient model of the current level.
#include "gameplay/patient_obj.h"

#include <string>

#include "core/settings_keys.h"
#include "gameplay/level_handler.h"
#include "platform/log.h"

namespace gameplay {

void PatientObj::start() {
  LevelHandler* level = LevelHandler::live();
  if (!level) return;  // the set-up has reported its own fault
  const int level_no = keys::kLevelNo.get();
  // The table counts from 1 and the vector from 0: an entry of 3 picks Patient[2], and an entry of
  // 0 becomes -1, which the next check turns away.
  const int model = level->PatientIndex[static_cast<std::size_t>(level_no)] - 1;
  // An empty slot in Patient is reported the same way as an index out of range. The message adds
  // the 1 back, so it shows the number as the level stores it.
  if (model < 0 || static_cast<std::size_t>(model) >= Patient.size() || !Patient[static_cast<std::size_t>(model)]) {
    platform::log("PatientObj: \"PatientIndex\" " + std::to_string(model + 1) + " of level " +
                  std::to_string(level_no) + " is outside the " + std::to_string(Patient.size()) + " patient models");
    return;
  }
  Patient[static_cast<std::size_t>(model)]->set_active(true);
}

AMB_REGISTER_COMPONENT(PatientObj) { b.field("Patient", &PatientObj::Patient); }

}  // namespace gameplay
