// Expectations of the engagement services: analytics events, notification channels and posted reminders;
// and their lines in the trace.
#include <cmath>
#include <string>

#include "app/scenario_kinds.h"
#include "engine/analytics/analytics_service.h"
#include "engine/notifications/local_notifications.h"

namespace app {
namespace {

using nlohmann::json;

// "count" may sit inside the matched object or beside it.
bool read_count(Check& c, const json& spec, std::optional<long long>& count) {
  // The count inside the object wins when both are given. The pointer avoids copying the value and
  // stays null when neither place has one.
  const json* n = spec.contains("count") ? &spec["count"] : c.e.contains("count") ? &c.e["count"] : nullptr;
  // No count is no error: count stays empty, and matched() then asks for at least one match.
  if (!n) return true;
  if (!n->is_number_integer() || n->get<long long>() < 0) return c.malformed("\"count\" is a whole number from 0");
  count = n->get<long long>();
  return true;
}

// Holds when at least one matches, or exactly `count` do.
bool matched(Check& c, long long matches, const std::optional<long long>& count, json seen) {
  c.found = {{"matching", matches}, {"seen", std::move(seen)}};
  // A count of 0 states that nothing matches, which leaving the count out cannot express. With two
  // matches, no count or a count of 2 holds and a count of 1 fails.
  return count ? matches == *count : matches > 0;
}

// Works in two phases: the object of wanted properties is validated in full, then each event of
// the history is tested against it. Validation does not depend on the history, so a script mistake
// is reported even when no event was sent.
bool check_analytics(Check& c) {
  const json& spec = c.e["analytics"];
  if (!spec.is_object()) return c.malformed("\"analytics\" is an object of what the event carries");
  static const char* const kKeys[] = {"service", "name", "name_starts", "standard", "value", "params", "count"};
  for (const auto& [key, value] : spec.items()) {
    // An unknown key must be refused. The matching below looks up known keys by name, so a
    // misspelled one would be ignored and the check would match more events than the script meant.
    bool known = false;
    for (const char* k : kKeys) known = known || key == k;
    if (!known) return c.malformed("unknown analytics key \"" + key + "\"");
    if ((key == "service" || key == "name" || key == "name_starts" || key == "standard") && !value.is_string())
      return c.malformed("analytics \"" + key + "\" is a string");
  }
  // The loop above has already made sure that this is a string; here its value is limited to the
  // two services.
  if (spec.contains("service") && spec["service"] != "engine" && spec["service"] != "app")
    return c.malformed("analytics \"service\" is \"engine\" or \"app\"");
  if (spec.contains("value") && !spec["value"].is_number()) return c.malformed("analytics \"value\" is a number");
  if (spec.contains("params") && !spec["params"].is_object()) return c.malformed("analytics \"params\" is an object");
  std::optional<long long> count;
  if (!read_count(c, spec, count)) return false;

  long long matches = 0;
  json seen = json::array();
  const auto& history = c.host.analytics().history();
  // An event matches when all the given properties agree with it, so an empty object matches every
  // event.
  for (const engine::AnalyticsEvent& event : history) {
    const json j = event.to_json();
    bool ok = true;
    if (spec.contains("service")) ok = ok && spec["service"] == event.service;
    // Events with a standard name are left out of "name" and "name_starts" and are found through
    // "standard" instead.
    if (spec.contains("name")) ok = ok && event.standard.empty() && spec["name"] == event.name;
    if (spec.contains("name_starts"))
      ok = ok && event.standard.empty() && event.name.rfind(spec["name_starts"].get<std::string>(), 0) == 0;
    if (spec.contains("standard")) ok = ok && spec["standard"] == event.standard;
    // An event that carries no value does not match, even when the script asks for 0. The others
    // may differ by up to 1e-3.
    if (spec.contains("value"))
      ok = ok && event.value && std::fabs(static_cast<double>(*event.value) - spec["value"].get<double>()) <= 1e-3;
    // The parameters must be equal as a whole: {"a": 1} does not match an event that carries both
    // a and b. They are compared in the form to_json gives them.
    if (spec.contains("params")) ok = ok && j.contains("params") && j["params"] == spec["params"];
    // Counted over the whole history, before the list for the report is cut, so the cut cannot
    // change the result.
    matches += ok;
    seen.push_back(j);
  }
  // The newest events tell most about a failure.
  constexpr std::size_t kShown = 20;
  // Drops the oldest entries: of 25 events the first 5 go and the last 20 stay in their order.
  if (seen.size() > kShown) seen.erase(seen.begin(), seen.end() - static_cast<std::ptrdiff_t>(kShown));
  return matched(c, matches, count, std::move(seen));
}

// A fire time 9000 seconds after the post gives 2.5. The result is negative when the fire time
// lies before the post.
double hours_after_post(const engine::PostedNotification& p) {
  return static_cast<double>(p.notification.fire_time.utc_seconds - p.posted_at.utc_seconds) / 3600.0;
}

// The one JSON form of a post, shared by the report, the trace and the text comparisons of
// check_notification. Its keys are the names scripts use, so renaming one here changes all three.
json posted_json(const engine::PostedNotification& p) {
  return {{"channel", p.channel},
          {"title", p.notification.title},
          {"text", p.notification.text},
          {"large_icon", p.notification.large_icon},
          {"small_icon", p.notification.small_icon},
          {"fire_time", platform::format_local(p.notification.fire_time)},
          {"posted_at", platform::format_local(p.posted_at)},
          {"hours_after_post", hours_after_post(p)}};
}

// Goes the same way as check_analytics: validate each wanted property, read the count, then test
// every post and keep them all for the report.
bool check_notification(Check& c) {
  const json& spec = c.e["notification"];
  if (!spec.is_object()) return c.malformed("\"notification\" is an object of what the post carries");
  for (const auto& [key, value] : spec.items()) {
    if (key == "title" || key == "text" || key == "large_icon" || key == "small_icon" || key == "channel") {
      if (!value.is_string()) return c.malformed("notification \"" + key + "\" is a string");
    } else if (key == "hours_after_post") {
      if (!value.is_number()) return c.malformed("notification \"hours_after_post\" is a number");
    } else if (key == "hours_between") {
      // Both elements must be numbers, since the matching below reads them by index. low above
      // high is accepted here but can match no post.
      if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        return c.malformed("notification \"hours_between\" is [low, high]");
    } else if (key != "count") {
      return c.malformed("unknown notification key \"" + key + "\"");
    }
  }
  std::optional<long long> count;
  if (!read_count(c, spec, count)) return false;

  long long matches = 0;
  json seen = json::array();
  for (const engine::PostedNotification& p : c.host.notifications().posted()) {
    const json j = posted_json(p);
    bool ok = true;
    for (const char* key : {"title", "text", "large_icon", "small_icon", "channel"})
      if (spec.contains(key)) ok = ok && spec[key] == j[key];
    const double hours = hours_after_post(p);
    // The tolerance is in hours and comes to 0.0036 seconds. One second is about 0.00028 hours, so
    // fire times a second apart are told apart.
    if (spec.contains("hours_after_post")) ok = ok && std::fabs(hours - spec["hours_after_post"].get<double>()) < 1e-6;
    // Both ends are included, so [2, 3] accepts exactly 2 and exactly 3 hours.
    if (spec.contains("hours_between"))
      ok = ok && hours >= spec["hours_between"][0].get<double>() && hours <= spec["hours_between"][1].get<double>();
    // Every post is tested, even after a match, because matched() may need the exact number.
    matches += ok;
    seen.push_back(j);
  }
  return matched(c, matches, count, std::move(seen));
}

// The importance is given as its number, so a script compares it with an integer and not with a
// name. The trace uses this same form.
json channel_json(const platform::NotificationChannel& ch) {
  return {{"channel", ch.id},
          {"name", ch.name},
          {"importance", static_cast<int>(ch.importance)},
          {"description", ch.description}};
}

bool check_channels(Check& c) {
  const json& want = c.e["channels"];
  if (!want.is_array()) return c.malformed("\"channels\" is a list of channel identifiers");
  json ids = json::array();
  for (const auto& ch : c.host.notifications().channels()) ids.push_back(ch.id);
  c.found = ids;
  // The lists must be equal in length and order, so one channel more or a different order fails.
  return ids == want;
}

bool check_channel(Check& c) {
  if (!c.e["channel"].is_string()) return c.malformed("\"channel\" is a channel identifier");
  for (const auto& ch : c.host.notifications().channels()) {
    // The first channel with this identifier decides the result; the rest of the list is not
    // looked at after it.
    if (ch.id != c.e["channel"].get<std::string>()) continue;
    const json j = channel_json(ch);
    c.found = j;
    // Only the keys the script gives are compared. {"channel": "x"} alone therefore asks no more
    // than that the channel exists.
    for (const char* key : {"name", "importance", "description"})
      if (c.e.contains(key) && c.e[key] != j[key]) return false;
    return true;
  }
  // null in the report tells a channel that is not there from one whose details differ.
  c.found = nullptr;
  return false;
}

}  // namespace

// "channel" here is a kind of its own, apart from the "channel" key inside a notification object.
void add_engagement_expectations(ExpectTable& t) {
  t.add("analytics", &check_analytics);
  t.add("notification", &check_notification);
  t.add("channels", &check_channels);
  t.add("channel", &check_channel);
}

// Puts the services' events into the trace as they happen. host_ is dereferenced untested, so it
// must be set before the call. The callbacks capture this runner, which has to stay alive for as
// long as the services can call them.
void ScenarioRunner::watch_engagement() {
  host_->analytics().on_event = [this](const engine::AnalyticsEvent& event) { trace("analytics", event.to_json()); };
  // Takes over the on_channel callback; a second assignment elsewhere would replace this one and
  // channels would no longer reach the trace.
  host_->notifications().on_channel = [this](const platform::NotificationChannel& channel) {
    trace("channel", channel_json(channel));
  };
  host_->notifications().on_posted = [this](const engine::PostedNotification& posted) {
    trace("notification", posted_json(posted));
  };
}

}  // namespace app
