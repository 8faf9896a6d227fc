// The local notification service: channels and reminders kept across restarts, unregistered channels
// dropped, and each reminder shown once when it falls due.
#include "engine/notifications/local_notifications.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/device/local_clock.h"
#include "engine/files/atomic_write.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// Replaces the device clock with a field that tests move by hand, so hours pass without waiting.
// Restarts are played by destroying one service and making another on the same folder.
class LocalNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    now = *parse_local("2026-03-01T10:00:00+01:00");
    // The clock reads the fixture's own field at each call, so changing now takes effect at once.
    // It refers to this object and must therefore be removed before the fixture goes away, which
    // TearDown does.
    set_local_clock([this] { return now; });
  }
  void TearDown() override { set_local_clock(nullptr); }

  static platform::NotificationChannel channel(const std::string& id) {
    return {id, "Default Channel", platform::NotificationImportance::High, "Generic notifications"};
  }
  // The due time counts from now at the moment of the call; moving the clock later does not shift
  // a reminder already made.
  platform::LocalNotification reminder(const std::string& text, int hours) const {
    return {"Ambulance Rescue", text, "icon_0", "icon_1", now.plus_hours(hours)};
  }

  test::TempFolder folder;
  platform::LocalDateTime now;
};

TEST_F(LocalNotificationsTest, ChannelsAndRemindersOutliveTheApp) {
  {
    // The block ends the first service before the second one opens the folder, as a real restart
    // would.
    LocalNotifications service(folder.path());
    service.register_channel(channel("channel_0"));
    service.register_channel(channel("channel_1"));
    service.send_notification(reminder("come back", 36), "channel_1");
  }
  LocalNotifications again(folder.path());
  ASSERT_EQ(again.channels().size(), 2u);
  EXPECT_EQ(again.channels()[1].id, "channel_1");
  EXPECT_EQ(again.channels()[1].name, "Default Channel");
  EXPECT_EQ(again.channels()[1].importance, platform::NotificationImportance::High);
  EXPECT_EQ(again.channels()[1].description, "Generic notifications");
  ASSERT_EQ(again.posted().size(), 1u);
  const PostedNotification& p = again.posted()[0];
  EXPECT_EQ(p.channel, "channel_1");
  EXPECT_EQ(p.notification.text, "come back");
  EXPECT_EQ(p.notification.large_icon, "icon_0");
  EXPECT_EQ(p.notification.small_icon, "icon_1");
  // The gap between posting and falling due must survive: 36 hours, or 129600 seconds. The offset
  // is kept beside it, 60 minutes for +01:00, so the local time can still be written as it was.
  EXPECT_EQ(p.notification.fire_time.utc_seconds - p.posted_at.utc_seconds, 36 * 3600);
  EXPECT_EQ(p.notification.fire_time.offset_minutes, 60);
  // Written whole through a temporary that is gone afterwards.
  for (const auto& e : std::filesystem::directory_iterator(folder.path()))
    EXPECT_FALSE(is_temporary_name(e.path().filename().string())) << e.path();
}

TEST_F(LocalNotificationsTest, RegisteringAChannelAgainUpdatesItInPlace) {
  LocalNotifications service(folder.path());
  service.register_channel(channel("channel_0"));
  service.register_channel(channel("channel_1"));
  // Same id, other name: the id decides which entry is replaced. The count stays at 2 and the
  // entry keeps its first place.
  auto renamed = channel("channel_0");
  renamed.name = "Reminders";
  service.register_channel(renamed);
  ASSERT_EQ(service.channels().size(), 2u);
  EXPECT_EQ(service.channels()[0].name, "Reminders");
}

TEST_F(LocalNotificationsTest, APostOnAnUnregisteredChannelIsDroppedAsAPhoneDropsIt) {
  test::LogRecorder log;
  LocalNotifications service(folder.path());
  service.register_channel(channel("channel_0"));
  // "Default Channel" is the display name of the registered channel, not its id. Posting goes by
  // id, so the name finds no channel and the reminder is dropped with a single log line.
  service.send_notification(reminder("lost", 40), "Default Channel");
  EXPECT_TRUE(service.posted().empty());
  EXPECT_EQ(log.count_containing("no channel \"Default Channel\" is registered"), 1);
}

TEST_F(LocalNotificationsTest, AReminderIsShownOnceWhenItFallsDue) {
  LocalNotifications service(folder.path());
  std::vector<std::string> shown;
  service.set_presenter([&](const PostedNotification& p) { shown.push_back(p.notification.text); });
  service.register_channel(channel("channel_0"));
  // Posted in the opposite order of their due times, so the result shows that the clock decides
  // and not the order of posting.
  service.send_notification(reminder("later", 40), "channel_0");
  service.send_notification(reminder("sooner", 36), "channel_0");
  service.pump();
  EXPECT_TRUE(shown.empty());
  // Lands exactly on the due second, which already counts as due. The second pump at the same time
  // must not show it again.
  now.utc_seconds += 36 * 3600;
  service.pump();
  service.pump();
  EXPECT_EQ(shown, (std::vector<std::string>{"sooner"}));
  // 36 plus 4 hours reaches the 40 of the other reminder.
  now.utc_seconds += 4 * 3600;
  service.pump();
  EXPECT_EQ(shown, (std::vector<std::string>{"sooner", "later"}));
}

TEST_F(LocalNotificationsTest, AReminderThatFellDueWhileClosedIsShownOnceAtTheNextStart) {
  {
    LocalNotifications service(folder.path());
    service.register_channel(channel("channel_0"));
    service.send_notification(reminder("while away", 36), "channel_0");
  }
  // Passes the due time by 12 hours while no service exists.
  now.utc_seconds += 48 * 3600;
  int shown = 0;
  {
    LocalNotifications service(folder.path());
    service.set_presenter([&](const PostedNotification&) { ++shown; });
    service.pump();
  }
  // A third start finds the reminder marked as shown, so the mark itself must have been saved by
  // the second one.
  LocalNotifications third(folder.path());
  third.set_presenter([&](const PostedNotification&) { ++shown; });
  third.pump();
  // The counter is shared by both presenters: 1 means shown by the second service and not repeated
  // by the third.
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(third.posted()[0].shown);
}

TEST_F(LocalNotificationsTest, WithoutAPresenterNothingIsMarkedShown) {
  LocalNotifications service(folder.path());
  service.register_channel(channel("channel_0"));
  service.send_notification(reminder("x", 36), "channel_0");
  now.utc_seconds += 40 * 3600;
  service.pump();
  // Marking it without a presenter would lose the reminder: a later start would take it for shown
  // though nobody saw it.
  EXPECT_FALSE(service.posted()[0].shown);
}

TEST_F(LocalNotificationsTest, ADamagedFileIsLoggedAndTheServiceStartsAfresh) {
  // The text breaks off inside the list. The temporary stream closes at the end of this statement,
  // so the service finds the file complete on disk.
  std::ofstream(folder.path() / LocalNotifications::kFileName) << "{\"channels\": [";
  test::LogRecorder log;
  LocalNotifications service(folder.path());
  EXPECT_TRUE(service.channels().empty());
  EXPECT_EQ(log.count_containing("is damaged"), 1);
  service.register_channel(channel("channel_0"));
  service.pump();  // the frame's changes are written
  // Read while the first service still lives, so the channel must have reached the disk already
  // and not wait for its end.
  EXPECT_EQ(LocalNotifications(folder.path()).channels().size(), 1u);
}

TEST_F(LocalNotificationsTest, TheKeptRemindersAreBounded) {
  LocalNotifications service(folder.path());
  service.register_channel(channel("channel_0"));
  // The texts count up from 0, so after five posts too many the entries 0 to 4 have been dropped
  // and the oldest one left reads 5.
  for (std::size_t i = 0; i < LocalNotifications::kKeepLimit + 5; ++i)
    service.send_notification(reminder(std::to_string(i), 36), "channel_0");
  ASSERT_EQ(service.posted().size(), LocalNotifications::kKeepLimit);
  EXPECT_EQ(service.posted().front().notification.text, "5");
}

TEST(LocalClockText, ReadsAndWritesTheDeviceClockForm) {
  struct Case {
    const char* text;
    const char* written;
  };
  // What is read is not always what is written back: missing seconds become :00, a fraction is
  // dropped, and Z turns into +00:00. The last row has a negative offset with a half hour, on a
  // leap day.
  for (const Case& c : {Case{"2026-03-01T10:00:00+01:00", "2026-03-01T10:00:00+01:00"},
                        Case{"2026-03-01T10:00+01:00", "2026-03-01T10:00:00+01:00"},
                        Case{"2026-12-31T23:59:59.123Z", "2026-12-31T23:59:59+00:00"},
                        Case{"2024-02-29T00:30:00-05:30", "2024-02-29T00:30:00-05:30"}}) {
    const auto t = parse_local(c.text);
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(platform::format_local(*t), c.written);
  }
  // 10:00 at +01:00 is 09:00 UTC, and this is that moment in seconds since 1970. Adding 47 hours
  // crosses two midnights and keeps the offset.
  EXPECT_EQ(parse_local("2026-03-01T10:00:00+01:00")->utc_seconds, 1772355600);
  EXPECT_EQ(platform::format_local(parse_local("2026-03-01T10:00:00+01:00")->plus_hours(47)),
            "2026-03-03T09:00:00+01:00");
  // In turn: no text, no time, a month 13, no offset, and an offset without its minutes.
  for (const char* bad : {"", "2026-03-01", "2026-13-01T10:00:00Z", "2026-03-01T10:00:00", "2026-03-01T10:00:00+01"})
    EXPECT_FALSE(parse_local(bad)) << bad;
}

}  // namespace
}  // namespace engine
