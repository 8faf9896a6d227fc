// Engine custom events, logged until an analytics service exists.
#include "monetization/u_analytical.h"

#include "platform/log.h"

namespace monetization {

void UAnalytical::LogEvent(std::string Message) { platform::log("Analytics event (not sent): " + Message); }

AMB_REGISTER_COMPONENT(UAnalytical) { b.op("LogEvent", &UAnalytical::LogEvent); }

}  // namespace monetization
