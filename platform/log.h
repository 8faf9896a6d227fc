// The game's log: plain text lines, one per call.
#pragma once

#include <string_view>

namespace platform {

/// Writes one line to the game's log (and the scenario trace in headless runs).
void log(std::string_view line);

/// Where log lines go; the engine installs one, tests may install their own.
class LogSink {
 public:
  virtual ~LogSink() = default;
  /// Takes one line, without its line break.
  virtual void write(std::string_view line) = 0;
};

/// Installs the sink for log lines (nullptr: standard error). Returns the previous one.
LogSink* set_log_sink(LogSink* sink);

}  // namespace platform
