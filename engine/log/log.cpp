// The log line router: every family of the engine and the game write through it.
#include "platform/log.h"

#include <cstdio>

namespace platform {
namespace {
LogSink* g_sink = nullptr;
}

void log(std::string_view line) {
  if (g_sink) {
    g_sink->write(line);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

LogSink* set_log_sink(LogSink* sink) {
  LogSink* previous = g_sink;
  g_sink = sink;
  return previous;
}

}  // namespace platform
