// One day's prize of the calendar, and how dates, spans and listeners of the calendar appear in scene data.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/reflect.h"
#include "platform/ui.h"
#include "platform/world_clock.h"

namespace dailyrewards {

/// One day's prize, set by the designer.
struct Reward {
  /// Shown in place of the amount when it is 0.
  std::string unit;
  /// Coins.
  int reward = 0;
  std::shared_ptr<const platform::Sprite> sprite;
};

/// The world-clock service's last answer.
struct WorldClock {
  std::string datetime;
};

/// A list of listeners, added and removed by the id add() gives.
template <class... A>
class Event {
 public:
  int add(std::function<void(A...)> listener) {
    listeners_.emplace_back(++last_id_, std::move(listener));
    return last_id_;
  }
  void remove(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void invoke(A... args) const {
    // A listener may remove itself while the event runs: call a copy.
    auto listeners = listeners_;
    for (const auto& l : listeners) l.second(args...);
  }
  std::size_t size() const { return listeners_.size(); }

 private:
  std::vector<std::pair<int, std::function<void(A...)>>> listeners_;
  int last_id_ = 0;
};

}  // namespace dailyrewards

namespace platform {

template <>
struct Codec<dailyrewards::Reward> {
  static std::string decode(const Json& j, dailyrewards::Reward& v, RefResolver& r) {
    if (!j.is_object()) return detail::type_error("a reward {\"unit\", \"reward\", \"sprite\"}", j);
    for (const auto& [key, value] : j.items()) {
      std::string error;
      if (key == "unit")
        error = Codec<std::string>::decode(value, v.unit, r);
      else if (key == "reward")
        error = Codec<int>::decode(value, v.reward, r);
      else if (key == "sprite")
        error = Codec<std::shared_ptr<const Sprite>>::decode(value, v.sprite, r);
      else
        error = "unknown reward key \"" + key + "\"";
      if (!error.empty()) return key + ": " + error;
    }
    return {};
  }
  static Json encode(const dailyrewards::Reward& v) {
    return Json{
        {"unit", v.unit}, {"reward", v.reward}, {"sprite", Codec<std::shared_ptr<const Sprite>>::encode(v.sprite)}};
  }
};

template <>
struct Codec<dailyrewards::WorldClock> {
  static std::string decode(const Json& j, dailyrewards::WorldClock& v, RefResolver& r) {
    if (!j.is_object() || !j.contains("datetime")) return detail::type_error("{\"datetime\": text}", j);
    return Codec<std::string>::decode(j["datetime"], v.datetime, r);
  }
  static Json encode(const dailyrewards::WorldClock& v) { return Json{{"datetime", v.datetime}}; }
};

/// A date-time as its round-trip text.
template <>
struct Codec<DateTime> {
  static std::string decode(const Json& j, DateTime& v, RefResolver&) {
    if (!j.is_string()) return detail::type_error("a date-time text", j);
    auto parsed = parse_date_time(j.get<std::string>(), "yyyy-MM-dd'T'HH:mmzzz");
    if (!parsed) return "not a date-time: " + j.dump();
    v = *parsed;
    return {};
  }
  static Json encode(const DateTime& v) { return format_round_trip(v); }
};

/// A time span as seconds.
template <>
struct Codec<TimeSpan> {
  static std::string decode(const Json& j, TimeSpan& v, RefResolver&) {
    if (!j.is_number()) return detail::type_error("seconds", j);
    const double s = j.get<double>();
    if (!std::isfinite(s) || std::fabs(s) > 1e12) return "seconds out of range: " + j.dump();
    v = TimeSpan(static_cast<std::int64_t>(std::llround(s * 1e7)));
    return {};
  }
  static Json encode(const TimeSpan& v) { return static_cast<double>(v.count()) / 1e7; }
};

}  // namespace platform
