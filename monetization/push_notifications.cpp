// The reminder schedule: channels, their registration, and seven posts a second apart.
#include "monetization/push_notifications.h"

#include <string>

#include "core/settings_keys.h"
#include "monetization/ads_loader.h"
#include "platform/device.h"
#include "platform/log.h"

namespace monetization {
namespace {

// Schedules local reminder notifications in delayed steps. start() waits three seconds before
// IntilizeNotification(), which fills the channels; two seconds later RegisterChannels() registers
// them and starts the SendNotifications() routine, which posts one notification per channel. The
// steps share the channels array, so their order matters. The stored kNotificationsSent flag, set
// at the end, makes later starts stop early.
constexpr const char* kWarning =
    "<color=red>Local Notification:</color> Make sure you have entered strings in AdsLoader NotificationStrings";

void hub_log(const std::string& line) {
  // The steps run seconds apart, so the hub is looked up for each line in case it has gone since
  // the last step.
  if (AdsLoader::instance) AdsLoader::instance->Log(line);
}

}  // namespace

void PushNotifications::start() { invoke("IntilizeNotification", 3.0f); }

void PushNotifications::IntilizeNotification() {
  AdsLoader* hub = AdsLoader::instance;
  if (!hub || !hub->SendNotifications) return;
  platform::log(kWarning);
  hub->Log(kWarning);
  // Nothing is scheduled again once a whole run has been recorded in the settings.
  if (keys::kNotificationsSent.get() != 0) return;
  hub->Log("Creating Channels....");
  for (int i = 0; i < kChannelCount; ++i) {
    platform::NotificationChannel& channel = channels[static_cast<std::size_t>(i)];
    // The id comes from the index, so index 0 gives "channel_0". Registration and posting both
    // read it from this array, which keeps them in step.
    channel.id = "channel_" + std::to_string(i);
    channel.name = "Default Channel";
    channel.importance = platform::NotificationImportance::High;
    channel.description = "Generic notifications";
    hub->Log("Channels" + std::to_string(i) + " - " + channel.id + " created.");
  }
  invoke("RegisterChannels", 2.0f);
}

void PushNotifications::RegisterChannels() {
  hub_log("Registering Channels ");
  platform::NotificationService* service = platform::notification_service();
  for (const platform::NotificationChannel& channel : channels) {
    if (service) service->register_channel(channel);
    hub_log("Registered Channel " + channel.id);
  }
  start_routine(SendNotifications());
}

platform::Routine PushNotifications::SendNotifications() {
  int i = 0;
  while (i < kChannelCount) {
    co_await platform::wait_seconds(1.0f);
    platform::LocalNotification notification;
    notification.title = platform::device().product_name();
    // Posts beyond the end of the list keep their default text: with three strings, posts 0 to 2
    // get one and post 3 does not.
    if (AdsLoader::instance && static_cast<std::size_t>(i) < AdsLoader::instance->NotificationStrings.size())
      notification.text = AdsLoader::instance->NotificationStrings[static_cast<std::size_t>(i)];
    notification.large_icon = "icon_0";
    notification.small_icon = "icon_1";
    // Each post draws its own delay, in hours, from the range 36 to 48. The one-second wait spaces
    // out the calls, not the times at which the reminders appear.
    notification.fire_time = platform::local_now().plus_hours(platform::device().random_range(36, 48));
    // Each on a channel that was registered: a post under an unregistered identifier would be dropped.
    if (platform::NotificationService* service = platform::notification_service())
      service->send_notification(notification, channels[static_cast<std::size_t>(i)].id);
    hub_log("Notification sent: " + std::to_string(i));
    ++i;
  }
  // Set only after the last post. If the routine ends sooner, the flag stays as it was, and the
  // next start goes through all the channels again.
  keys::kNotificationsSent.set(1);
}

// These names are the same strings that invoke() is given above, so a renamed step has to change
// in both places.
AMB_REGISTER_COMPONENT(PushNotifications) {
  b.op("IntilizeNotification", &PushNotifications::IntilizeNotification);
  b.op("RegisterChannels", &PushNotifications::RegisterChannels);
}

}  // namespace monetization
