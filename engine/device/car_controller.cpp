// The car controller's shared settings live for the whole run, like the package's own static settings.
#include "platform/car_controller.h"

namespace platform {

CarControllerSettings& car_controller_settings() {
  static CarControllerSettings settings;
  return settings;
}

}  // namespace platform
