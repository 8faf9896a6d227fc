// Every key the game keeps in SettingsStore, with its type and the value a read yields when absent.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace keys {

struct IntKey {
  std::string_view name;
  int fallback;
  int get() const { return platform::SettingsStore::get_int(name, fallback); }
  void set(int value) const { platform::SettingsStore::set_int(name, value); }
};

struct FloatKey {
  std::string_view name;
  float fallback;
  float get() const { return platform::SettingsStore::get_float(name, fallback); }
  /// Reads with another fallback, for the keys that different screens read differently.
  float get(float other_fallback) const { return platform::SettingsStore::get_float(name, other_fallback); }
  void set(float value) const { platform::SettingsStore::set_float(name, value); }
};

struct StringKey {
  std::string_view name;
  std::string_view fallback;  // the store yields "" for an absent string
  std::string get() const { return platform::SettingsStore::get_string(name); }
  void set(std::string_view value) const { platform::SettingsStore::set_string(name, value); }
};

// Progress and economy.
inline constexpr IntKey kCoins{"coins", 0};
inline constexpr IntKey kUnlockLevel{"UnlockLevel", 0};
inline constexpr IntKey kLevelNo{"LevelNo", 0};
inline constexpr IntKey kWeaponNo{"WeaponNo", 0};
inline constexpr IntKey kOnetime{"Onetime", 0};
/// A garage vehicle's unlock flag: the key is its info-panel object's name (1 = owned).
inline IntKey vehicle_flag(std::string_view info_panel_name) { return {info_panel_name, 0}; }

// Hand-off from a mission to its result screen.
inline constexpr StringKey kGameOver{"GameOver", ""};
inline constexpr std::string_view kLevelCompleted = "LevelCompleted";
inline constexpr std::string_view kCrash = "Crash";
inline constexpr StringKey kTimeU{"TimeU", ""};
inline constexpr std::string_view kTimedOut = "TU";
inline constexpr std::string_view kNotTimedOut = "NoTU";
inline constexpr IntKey kEarning{"Earning", 0};
inline constexpr IntKey kTime{"Time", 0};

// Settings.
inline constexpr FloatKey kVolume{"volume", 0.0f};
/// Read with 3.5 in the settings panel and with 0.0 in the mission display.
inline constexpr FloatKey kGyro{"Gyro", 0.0f};
inline constexpr float kGyroSettingsFallback = 3.5f;
inline constexpr IntKey kControlsHowers{"ControlsHowers", 0};
inline constexpr IntKey kQualitySetting{"qualitySetting", 0};
inline constexpr IntKey kShadowSetting{"ShadowSetting", 0};
inline constexpr IntKey kGameSound{"GameSound", 0};
inline constexpr IntKey kSelectedLanguage{"SelectedLanguage", 0};
inline constexpr IntKey kIsLanguageSelected{"isLanguageSelected", 0};

// Ads, rewards and engagement.
inline constexpr IntKey kAdsid{"Adsid", 0};
inline constexpr IntKey kFreeCash{"FreeCash", 0};
inline constexpr StringKey kIsFreeCash{"IsFreeCash", ""};
inline constexpr IntKey kDoubleDailyReward{"DoubleDailyReward", 0};
inline constexpr IntKey kDailyRewardDoubleCount{"DailyRewardDoubleCount", 0};
inline constexpr IntKey kDayCounter{"DayCounter", 0};
inline constexpr IntKey kInfo5{"Info5", 0};
inline constexpr IntKey kInfo7{"Info7", 0};
inline constexpr IntKey kInfo10{"Info10", 0};
inline constexpr IntKey kNotificationsSent{"NotificationsSent", 0};
inline constexpr IntKey kRateUs{"RateUs", 0};

/// A coin balance plus an amount (negative to take), held within an int: a large balance read from the
/// store never wraps around to a negative one.
int coins_plus(long long balance, long long amount);

/// The calendar's keys carry its instance number: "LastReward", or "LastReward_2" for instance 2.
std::string calendar_key(std::string_view base, int instance);
inline constexpr std::string_view kLastReward = "LastReward";
inline constexpr std::string_view kLastRewardTime = "LastRewardTime";
inline constexpr std::string_view kDebugTime = "DebugTime";

}  // namespace keys
