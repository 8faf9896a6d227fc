// Reading and checking the values of a scenario script: counts, frame lengths, clocks, input, limits.
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace app::scenario {

/// A document nested deeper than this is refused at load rather than left to overflow the stack.
inline constexpr std::size_t kMaxNesting = 64;
/// One step runs at most this many frames (hours of game time): a script asking for more is refused.
inline constexpr double kMaxStepFrames = 1'000'000;

/// Replaces every `from` with `to` in every string of j, keys left as they are.
void substitute(nlohmann::json& j, const std::string& from, const std::string& to);
/// "2026-03-01T10:00:00+01:00": a local date-time with its offset (seconds optional, "Z" for +00:00).
bool valid_clock(const std::string& text);
/// The loopback server runs when the scenario names routes anywhere or points a string at it.
bool needs_http(const nlohmann::json& script);
/// Whether any value sits more than `limit` levels deep.
bool nested_deeper_than(const nlohmann::json& document, std::size_t limit);
/// A number of frames or physics steps: a whole number from 0 to kMaxStepFrames.
bool read_count(const nlohmann::json& value, long& out);
/// A frame length in seconds: positive and finite once it is a float.
bool read_dt(const nlohmann::json& value, float& out);
/// Seconds of the scenario's time turned into frames of dt; false when not a number from 0 or too many frames.
bool frames_for(const nlohmann::json& seconds, float dt, long& frames);
/// "1000000 frames", for messages.
std::string frames_limit();
/// What is wrong with an `input` step's value; empty when nothing is.
std::string input_error(const nlohmann::json& in);

}  // namespace app::scenario
