// Reading and checking the values of a scenario script.
#include "app/scenario_values.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace app::scenario {

using nlohmann::json;

void substitute(json& j, const std::string& from, const std::string& to) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    for (std::size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
      s.replace(pos, from.size(), to);
    j = s;
  } else if (j.is_array() || j.is_object()) {
    for (auto& e : j) substitute(e, from, to);
  }
}

// "2026-03-01T10:00:00+01:00": a local date-time with its offset (seconds optional, "Z" for +00:00).
bool valid_clock(const std::string& text) {
  auto digits = [&](std::size_t at, std::size_t n) {
    if (at + n > text.size()) return false;
    for (std::size_t i = at; i < at + n; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    return true;
  };
  auto is = [&](std::size_t at, char c) { return at < text.size() && text[at] == c; };
  if (!(digits(0, 4) && is(4, '-') && digits(5, 2) && is(7, '-') && digits(8, 2) && is(10, 'T') && digits(11, 2) &&
        is(13, ':') && digits(14, 2)))
    return false;
  const int month = std::stoi(text.substr(5, 2)), day = std::stoi(text.substr(8, 2));
  if (month < 1 || month > 12 || day < 1 || day > 31 || std::stoi(text.substr(11, 2)) > 23 ||
      std::stoi(text.substr(14, 2)) > 59)
    return false;
  std::size_t at = 16;
  if (is(at, ':')) {
    if (!digits(at + 1, 2) || std::stoi(text.substr(at + 1, 2)) > 59) return false;
    at += 3;
  }
  if (is(at, 'Z')) return at + 1 == text.size();
  return (is(at, '+') || is(at, '-')) && digits(at + 1, 2) && is(at + 3, ':') && digits(at + 4, 2) &&
         at + 6 == text.size();
}

// The loopback server runs when the scenario names routes anywhere or points a string at it.
bool needs_http(const json& script) {
  if (script.contains("http")) return true;
  for (const char* list : {"setup", "steps"}) {
    if (!script.contains(list) || !script[list].is_array()) continue;
    for (const json& step : script[list])
      if (step.is_object() && step.contains("http")) return true;
  }
  return script.dump().find("$HTTP") != std::string::npos;
}

bool nested_deeper_than(const json& document, std::size_t limit) {
  std::vector<std::pair<const json*, std::size_t>> pending{{&document, 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    if (depth > limit) return true;
    for (const json& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return false;
}

// A number of frames or physics steps: a whole number from 0 to kMaxStepFrames.
bool read_count(const json& value, long& out) {
  if (!value.is_number()) return false;
  const double d = value.get<double>();
  if (!std::isfinite(d) || d < 0 || d > kMaxStepFrames || std::floor(d) != d) return false;
  out = static_cast<long>(d);
  return true;
}

// A frame length in seconds: positive and finite once it is a float.
bool read_dt(const json& value, float& out) {
  if (!value.is_number()) return false;
  const double d = value.get<double>();
  if (!std::isfinite(d) || d <= 0 || d > std::numeric_limits<float>::max() || static_cast<float>(d) <= 0) return false;
  out = static_cast<float>(d);
  return true;
}

// Seconds of the scenario's time turned into frames of dt; false when not a number from 0 or too many frames.
bool frames_for(const json& seconds, float dt, long& frames) {
  if (!seconds.is_number()) return false;
  const double s = seconds.get<double>();
  if (!std::isfinite(s) || s < 0) return false;
  const double n = std::ceil(s / dt - 1e-6);
  if (n > kMaxStepFrames) return false;
  frames = n > 0 ? static_cast<long>(n) : 0;
  return true;
}

std::string frames_limit() { return std::to_string(static_cast<long>(kMaxStepFrames)) + " frames"; }

// {"key": NAME, "down": BOOL}, {"touches": [[x, y], ...]} and {"mouse": {...}}, alone or together.
std::string input_error(const json& in) {
  if (!in.is_object() || in.empty()) return "input is an object with \"key\", \"touches\" or \"mouse\"";
  for (const auto& [key, value] : in.items()) {
    if (key != "key" && key != "down" && key != "touches" && key != "mouse") return "unknown input key \"" + key + "\"";
  }
  if (in.contains("down") && !in.contains("key")) return "input \"down\" goes with a \"key\"";
  if (in.contains("touches")) {
    if (!in["touches"].is_array()) return "input touches is a list of [x, y]";
    for (const json& t : in["touches"])
      if (!t.is_array() || t.size() != 2 || !t[0].is_number() || !t[1].is_number())
        return "input touches is a list of [x, y], got " + t.dump();
  }
  if (in.contains("mouse")) {
    if (!in["mouse"].is_object()) return "input mouse is an object of \"x\", \"y\", \"wheel\" and \"right\"";
    for (const auto& [key, value] : in["mouse"].items()) {
      if (key != "x" && key != "y" && key != "wheel" && key != "right") return "unknown input mouse key \"" + key + "\"";
    }
  }
  return {};
}

}  // namespace app::scenario
