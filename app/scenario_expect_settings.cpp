// The expectations on the settings' services: quality, shadows, the current language and the car controller.
#include <cmath>
#include <string>

#include "app/scenario_kinds.h"
#include "platform/car_controller.h"
#include "platform/localization.h"
#include "platform/quality.h"

namespace app {

using nlohmann::json;

namespace {

// The handlers refuse a wanted value of the wrong form through Check::malformed, then store the
// current setting in `found` and compare the two. Refusing first matters inside "not", where a
// misspelt value would otherwise turn a mismatch into a pass. add_settings_expectations enters
// each handler in the table under the key it reads.
bool check_quality_level(Check& c) {
  if (!c.e["quality_level"].is_number_integer()) return c.malformed("quality_level: expected an integer");
  c.found = c.host.device().quality_level();
  return c.found == c.e["quality_level"];
}

bool check_shadows(Check& c) {
  const json& want = c.e["shadows"];
  if (want != "all" && want != "none") return c.malformed("shadows: expected \"all\" or \"none\"");
  // Any level other than All is reported as "none".
  c.found = platform::shadow_quality() == platform::ShadowQuality::All ? "all" : "none";
  return c.found == want;
}

bool check_language(Check& c) {
  if (!c.e["language"].is_string()) return c.malformed("language: expected a language name");
  c.found = platform::localization().language();
  return c.found == c.e["language"];
}

const char* steering_name(platform::SteeringMode mode) {
  switch (mode) {
    case platform::SteeringMode::Wheel: return "wheel";
    case platform::SteeringMode::Tilt: return "tilt";
    case platform::SteeringMode::Buttons: return "buttons";
  }
  // No accepted wanted value equals "?", so a mode outside the switch fails the check.
  return "?";
}

bool check_steering(Check& c) {
  const json& want = c.e["steering"];
  if (want != "wheel" && want != "tilt" && want != "buttons")
    return c.malformed("steering: expected \"wheel\", \"tilt\" or \"buttons\"");
  c.found = steering_name(platform::car_controller_settings().steering_mode);
  return c.found == want;
}

bool check_tilt_sensitivity(Check& c) {
  if (!c.e["tilt_sensitivity"].is_number()) return c.malformed("tilt_sensitivity: expected a number");
  const float found = platform::car_controller_settings().tilt_sensitivity;
  c.found = found;
  // The setting is a float: 0.7f widened to double is about 0.69999999, which an exact comparison
  // with 0.7 would refuse.
  return std::abs(static_cast<double>(found) - c.e["tilt_sensitivity"].get<double>()) <= 1e-5;
}

}  // namespace

void add_settings_expectations(ExpectTable& t) {
  t.add("quality_level", &check_quality_level);
  t.add("shadows", &check_shadows);
  t.add("language", &check_language);
  t.add("steering", &check_steering);
  t.add("tilt_sensitivity", &check_tilt_sensitivity);
}

}  // namespace app
