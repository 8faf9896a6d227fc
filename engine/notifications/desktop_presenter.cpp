// Notifications that fall due on the desktop: shown through the session's notification service, which
// libnotify reaches over the session bus. The library is opened at first use, so a machine without it
// (or without a session bus) still runs the game and logs the reminder instead.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "engine/notifications/local_notifications.h"
#include "platform/log.h"

namespace engine {
namespace {

constexpr const char* kLibnotify = "libnotify.so.4";
constexpr const char* kLibgobject = "libgobject-2.0.so.0";

struct Libnotify {
  using Init = int (*)(const char*);
  using New = void* (*)(const char*, const char*, const char*);
  using Show = int (*)(void*, void**);
  using Unref = void (*)(void*);
  Init init = nullptr;
  New make = nullptr;
  Show show = nullptr;
  Unref unref = nullptr;
  bool ready = false;
  std::string why_not;
};

// Never closed: the process keeps the library once it has used it.
Libnotify open_libnotify() {
  Libnotify lib;
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || *bus == '\0') {
    lib.why_not = "no session bus";
    return lib;
  }
  void* notify = dlopen(kLibnotify, RTLD_NOW | RTLD_LOCAL);
  void* gobject = dlopen(kLibgobject, RTLD_NOW | RTLD_LOCAL);
  if (notify == nullptr || gobject == nullptr) {
    lib.why_not = "libnotify is not installed (Debian: libnotify4)";
    return lib;
  }
  lib.init = reinterpret_cast<Libnotify::Init>(dlsym(notify, "notify_init"));
  lib.make = reinterpret_cast<Libnotify::New>(dlsym(notify, "notify_notification_new"));
  lib.show = reinterpret_cast<Libnotify::Show>(dlsym(notify, "notify_notification_show"));
  lib.unref = reinterpret_cast<Libnotify::Unref>(dlsym(gobject, "g_object_unref"));
  if (!lib.init || !lib.make || !lib.show || !lib.unref) {
    lib.why_not = "libnotify lacks the functions it should have";
    return lib;
  }
  if (!lib.init("Ambulance Rescue")) {
    lib.why_not = "the session's notification service did not answer";
    return lib;
  }
  lib.ready = true;
  return lib;
}

void show(const PostedNotification& posted) {
  static Libnotify lib = open_libnotify();
  static bool told = false;
  const platform::LocalNotification& n = posted.notification;
  if (lib.ready) {
    void* notification = lib.make(n.title.c_str(), n.text.c_str(), nullptr);
    const bool shown = notification != nullptr && lib.show(notification, nullptr);
    if (notification != nullptr) lib.unref(notification);
    if (shown) return;
  } else if (!told) {
    told = true;
    platform::log("Notifications: reminders are logged, not shown: " + lib.why_not);
  }
  platform::log("Notification: " + n.title + ": " + n.text);
}

}  // namespace

std::function<void(const PostedNotification&)> desktop_presenter() { return &show; }

}  // namespace engine
