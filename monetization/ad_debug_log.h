// Where the ad hub's debug lines go besides the game's log: a console that wants them subscribes.
#pragma once

#include <string_view>

namespace monetization {

/// Takes the hub's debug lines, one at a time, without their line break.
class AdDebugSink {
 public:
  virtual ~AdDebugSink() = default;
  virtual void write_debug_line(std::string_view line) = 0;
};

/// Makes `sink` the one that takes the debug lines; the last one subscribed has them.
void subscribe_debug_lines(AdDebugSink* sink);
/// Ends `sink`'s subscription; nothing when another sink has taken over since.
void unsubscribe_debug_lines(AdDebugSink* sink);
/// Hands a line to the subscribed sink; dropped when there is none.
void write_debug_line(std::string_view line);

}  // namespace monetization
