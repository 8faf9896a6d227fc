// The device's local notification service: channels and scheduled notifications kept in a file of the data
// folder (replaced whole, through a temporary file), so they outlast the app as on a phone. A notification
// that falls due is handed once to a presenter, when one is set (the desktop's notifications).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/notifications.h"

namespace engine {

/// A notification as the service keeps it.
struct PostedNotification {
  std::string channel;
  platform::LocalNotification notification;
  platform::LocalDateTime posted_at;
  bool shown = false;  // already handed to the presenter
};

class LocalNotifications final : public platform::NotificationService {
 public:
  static constexpr const char* kFileName = "notifications.json";
  /// The most notifications kept, as many as a phone keeps pending (64 on an iPhone); past it the oldest
  /// shown ones go first, then the oldest.
  static constexpr std::size_t kKeepLimit = 64;

  /// Reads what earlier runs left in the folder's file (a damaged file is logged and starts afresh).
  explicit LocalNotifications(std::filesystem::path folder);
  /// Writes what the last frame changed.
  ~LocalNotifications() override;
  LocalNotifications(const LocalNotifications&) = delete;
  LocalNotifications& operator=(const LocalNotifications&) = delete;

  void register_channel(const platform::NotificationChannel& channel) override;
  void send_notification(const platform::LocalNotification& notification, std::string_view channel_id) override;

  /// Once per frame: writes the file when something changed (once, however many channels or posts
  /// came in the frame), and hands the notifications that fell due to the presenter.
  void pump();
  /// Writes the file now when something changed.
  void flush();

  /// Shows a notification that fell due; nullptr: nothing is shown (tests, scenarios).
  void set_presenter(std::function<void(const PostedNotification&)> presenter);

  /// Told of each channel registered and each notification accepted.
  std::function<void(const platform::NotificationChannel&)> on_channel;
  std::function<void(const PostedNotification&)> on_posted;

  /// Registered channels in first-registration order.
  const std::vector<platform::NotificationChannel>& channels() const { return channels_; }
  const std::vector<PostedNotification>& posted() const { return posted_; }

 private:
  void load();
  void save();
  void update_next_due();

  std::filesystem::path file_;
  std::vector<platform::NotificationChannel> channels_;
  std::vector<PostedNotification> posted_;
  std::function<void(const PostedNotification&)> presenter_;
  std::int64_t next_due_ = 0;  // earliest fire time not shown yet (utc seconds); INT64_MAX: none
  bool dirty_ = false;
};

/// The desktop's presenter: through the session's notification service (libnotify, opened at first use)
/// when a session bus is there, otherwise one log line.
std::function<void(const PostedNotification&)> desktop_presenter();

}  // namespace engine
