// One subscriber slot: the debug console of the scene that is open, if it has one.
#include "monetization/ad_debug_log.h"

namespace monetization {

namespace {
constinit AdDebugSink* g_sink = nullptr;
}  // namespace

void subscribe_debug_lines(AdDebugSink* sink) { g_sink = sink; }

void unsubscribe_debug_lines(AdDebugSink* sink) {
  if (g_sink == sink) g_sink = nullptr;
}

void write_debug_line(std::string_view line) {
  if (g_sink) g_sink->write_debug_line(line);
}

}  // namespace monetization
