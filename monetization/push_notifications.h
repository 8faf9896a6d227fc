// Reminder notifications, scheduled once per install shortly after the main menu opens.
#pragma once

#include <vector>

#include "platform/notifications.h"
#include "platform/reflect.h"
#include "platform/routine.h"

namespace monetization {

/// Creates seven channels at 3 s, registers them at 5 s and posts one reminder a second from 6 s to 12 s,
/// each to fire 36 to 47 whole hours later; then "NotificationsSent" stops it for good. Its texts and
/// switch are the hub's.
class PushNotifications : public platform::Component {
  AMB_COMPONENT(PushNotifications)
 public:
  static constexpr int kChannelCount = 7;

  std::vector<platform::NotificationChannel> channels = std::vector<platform::NotificationChannel>(kChannelCount);

  void start() override;

  void IntilizeNotification();
  void RegisterChannels();
  /// The posting routine: one notification a second, then the flag.
  platform::Routine SendNotifications();
};

}  // namespace monetization
