// The app step: the app goes to the background and comes back, as a phone's home button and return do.
#include "app/scenario_kinds.h"

namespace app {

namespace {

bool step_app(Step& s) {
  const nlohmann::json& what = s.step["app"];
  if (what == "pause") {
    s.engine().set_app_paused(true);
  } else if (what == "resume") {
    s.engine().set_app_paused(false);
  } else {
    return s.fail("app is \"pause\" or \"resume\": " + s.step.dump());
  }
  return true;
}

}  // namespace

void add_app_steps(StepTable& t) { t.add("app", &step_app); }

}  // namespace app
