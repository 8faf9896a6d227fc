// Local notifications: channels registered with the device and reminders posted on them for a later time,
// and the device's local clock they are timed by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

/// A moment on the device's clock: seconds since the epoch and the local offset from UTC.
struct LocalDateTime {
  std::int64_t utc_seconds = 0;
  int offset_minutes = 0;

  /// The same moment plus some hours, in the same offset.
  LocalDateTime plus_hours(int hours) const { return {utc_seconds + std::int64_t{hours} * 3600, offset_minutes}; }
};

/// The device's local date and time now.
LocalDateTime local_now();
/// "2026-03-01T10:00:00+01:00".
std::string format_local(const LocalDateTime& time);

/// How strongly a channel's notifications interrupt, as the phone's service numbers them.
enum class NotificationImportance { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };

/// A channel as the game fills it; the service's defaults apply to everything else.
struct NotificationChannel {
  std::string id;
  std::string name;
  NotificationImportance importance = NotificationImportance::Default;
  std::string description;
};

/// A reminder as the game fills it.
struct LocalNotification {
  std::string title;
  std::string text;
  std::string large_icon;
  std::string small_icon;
  LocalDateTime fire_time;
};

/// The device's local notification service. Results are the service's business: a post on a channel
/// that was never registered is dropped, as a phone drops it.
class NotificationService {
 public:
  virtual ~NotificationService() = default;
  /// Registers a channel; registering an identifier again updates that channel.
  virtual void register_channel(const NotificationChannel& channel) = 0;
  /// Schedules a notification on a registered channel.
  virtual void send_notification(const LocalNotification& notification, std::string_view channel_id) = 0;
};

/// The installed service, or nullptr when there is none.
NotificationService* notification_service();
/// Installs the service (nullptr: none); returns the previous one.
NotificationService* set_notification_service(NotificationService* service);

}  // namespace platform
