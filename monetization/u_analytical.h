// The hub's link to the engine's analytics service: custom events by name.
#pragma once

#include <string>

#include "platform/reflect.h"

namespace monetization {

/// Sends engine custom events. This build has no analytics service, so each event is one log line.
class UAnalytical : public platform::Component {
  AMB_COMPONENT(UAnalytical)
 public:
  /// One custom event named Message.
  void LogEvent(std::string Message);
};

}  // namespace monetization
