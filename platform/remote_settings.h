// Values the publisher sets remotely (ad sequence, banner switch), read by key with a default.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// Read-only remote settings. They live apart from SettingsStore and are never written into it.
class RemoteSettings {
 public:
  /// The value under key as text (a number yields its decimal text); fallback when absent or not a string or number.
  static std::string get_string(std::string_view key, std::string_view fallback);
  /// The integer under key; fallback when absent, not an integer, or outside the 32-bit range.
  static int get_int(std::string_view key, int fallback);
};

}  // namespace platform
