// Keeps libav from printing to the console: our callers report its failures themselves.
#pragma once

#include <string>

namespace engine {

/// Silences libav's own logging, once per process; safe to call from any thread, any number of times.
void quiet_libav_log();

/// libav's text for an error code (AVERROR), for messages.
std::string libav_error_text(int code);

}  // namespace engine
