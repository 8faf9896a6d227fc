// Local notifications kept in the data folder as one JSON document.
#include "engine/notifications/local_notifications.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/device/local_clock.h"
#include "engine/files/atomic_write.h"
#include "platform/log.h"

namespace engine {
namespace {

using nlohmann::json;
// Stands for "nothing waiting". As the largest value it also lets update_next_due take a plain
// minimum.
constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

json to_json(const platform::NotificationChannel& c) {
  return {{"id", c.id}, {"name", c.name}, {"importance", static_cast<int>(c.importance)}, {"description", c.description}};
}

json to_json(const PostedNotification& p) {
  const platform::LocalNotification& n = p.notification;
  return {{"channel", p.channel},   {"title", n.title},
          {"text", n.text},         {"large_icon", n.large_icon},
          {"small_icon", n.small_icon}, {"fire_time", platform::format_local(n.fire_time)},
          {"posted_at", platform::format_local(p.posted_at)}, {"shown", p.shown}};
}

// A missing key and a value of another type both give an empty string, so a hand-edited file
// cannot make load throw here.
std::string text_of(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// The due time is not stored, so it is worked out from the loaded reminders; without that, pump
// would ignore them until the next post.
LocalNotifications::LocalNotifications(std::filesystem::path folder) : file_(std::move(folder) / kFileName) {
  load();
  update_next_due();
}

LocalNotifications::~LocalNotifications() { flush(); }

void LocalNotifications::flush() {
  if (!dirty_) return;
  // Cleared before saving, so a write that fails is logged once instead of being repeated at every
  // pump.
  dirty_ = false;
  save();
}

void LocalNotifications::load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The false turns exceptions off: bad text comes back as a discarded value, tested next.
  json doc = json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    platform::log("Notifications: " + file_.filename().string() + " is damaged; starting without channels or reminders");
    return;
  }
  if (auto it = doc.find("channels"); it != doc.end() && it->is_array()) {
    for (const json& c : *it) {
      // Posts find their channel by id, so an entry without one would be of no use.
      if (!c.is_object() || text_of(c, "id").empty()) continue;
      platform::NotificationChannel channel;
      channel.id = text_of(c, "id");
      channel.name = text_of(c, "name");
      channel.description = text_of(c, "description");
      // Fetched as json rather than int, because value() would throw on a stored string. A missing
      // entry becomes 3, a non-integer keeps the channel's own default, and a number is clamped: 7
      // becomes 4.
      const json importance = c.value("importance", json(3));
      if (importance.is_number_integer())
        channel.importance = static_cast<platform::NotificationImportance>(std::clamp(importance.get<int>(), 0, 4));
      channels_.push_back(std::move(channel));
    }
  }
  if (auto it = doc.find("posted"); it != doc.end() && it->is_array()) {
    for (const json& p : *it) {
      if (!p.is_object()) continue;
      const auto fire = parse_local(text_of(p, "fire_time"));
      const auto posted_at = parse_local(text_of(p, "posted_at"));
      // A reminder whose times cannot be read is skipped alone; the others still load.
      if (!fire || !posted_at) continue;
      PostedNotification posted;
      posted.channel = text_of(p, "channel");
      posted.notification = {text_of(p, "title"), text_of(p, "text"), text_of(p, "large_icon"),
                             text_of(p, "small_icon"), *fire};
      posted.posted_at = *posted_at;
      const json shown = p.value("shown", json(false));
      posted.shown = shown.is_boolean() && shown.get<bool>();
      posted_.push_back(std::move(posted));
    }
  }
}

void LocalNotifications::save() {
  json channels = json::array();
  for (const auto& c : channels_) channels.push_back(to_json(c));
  json posted = json::array();
  for (const auto& p : posted_) posted.push_back(to_json(p));
  const std::string text = json{{"channels", channels}, {"posted", posted}}.dump(1);
  std::string error;
  if (!write_file_atomic(file_, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, error))
    platform::log("Notifications: cannot keep the reminders: " + error);
}

// A full scan over the reminders not yet shown, run whenever the list or a shown flag changes. It
// lets pump return after one comparison while nothing is due.
void LocalNotifications::update_next_due() {
  next_due_ = kNone;
  for (const auto& p : posted_)
    if (!p.shown) next_due_ = std::min(next_due_, p.notification.fire_time.utc_seconds);
}

void LocalNotifications::register_channel(const platform::NotificationChannel& channel) {
  // Registering an id again replaces the channel in place, so ids stay unique among registered
  // channels.
  auto same = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel.id; });
  if (same != channels_.end()) {
    *same = channel;
  } else {
    channels_.push_back(channel);
  }
  dirty_ = true;
  if (on_channel) on_channel(channel);
}

void LocalNotifications::send_notification(const platform::LocalNotification& notification,
                                           std::string_view channel_id) {
  const bool known = std::any_of(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel_id; });
  if (!known) {
    // As a phone does: a post on a channel that was never registered is not shown, ever.
    platform::log("Notifications: no channel \"" + std::string(channel_id) + "\" is registered; the notification is dropped");
    return;
  }
  // Makes room for the new post. The list is in posting order, so the first shown entry is the
  // oldest one already delivered; only when none was shown is a waiting reminder given up.
  if (posted_.size() >= kKeepLimit) {
    auto oldest_shown = std::find_if(posted_.begin(), posted_.end(), [](const auto& p) { return p.shown; });
    posted_.erase(oldest_shown != posted_.end() ? oldest_shown : posted_.begin());
  }
  posted_.push_back({std::string(channel_id), notification, platform::local_now(), false});
  // Recomputed in full because the entry just dropped may have been the next one due.
  update_next_due();
  dirty_ = true;
  if (on_posted) on_posted(posted_.back());
}

void LocalNotifications::set_presenter(std::function<void(const PostedNotification&)> presenter) {
  presenter_ = std::move(presenter);
}

// Meant to be called regularly: changes made since the last call are written together here, even
// when no presenter is set.
void LocalNotifications::pump() {
  flush();
  if (!presenter_ || next_due_ == kNone) return;
  // Read once, so the whole pass judges reminders by the same moment. One that fell due while the
  // game was closed is shown at the first pump.
  const std::int64_t now = platform::local_now().utc_seconds;
  if (now < next_due_) return;
  for (auto& p : posted_) {
    if (p.shown || p.notification.fire_time.utc_seconds > now) continue;
    p.shown = true;  // once, even when the desktop refuses it
    presenter_(p);
  }
  update_next_due();
  // Saved at once rather than through dirty_, so a reminder already shown does not return after a
  // restart.
  save();
}

}  // namespace engine

namespace platform {
namespace {
// Not owned: whoever sets the service keeps it alive and clears or replaces it before it goes.
NotificationService* g_service = nullptr;
}

NotificationService* notification_service() { return g_service; }

// Hands back the previous service so that a caller can put it back afterwards.
NotificationService* set_notification_service(NotificationService* service) {
  NotificationService* previous = g_service;
  g_service = service;
  return previous;
}

}  // namespace platform
