// Keys whose names are built at run time.
#include "core/settings_keys.h"

#include <algorithm>
#include <limits>

namespace keys {

int coins_plus(long long balance, long long amount) {
  constexpr long long kLow = std::numeric_limits<int>::min();
  constexpr long long kHigh = std::numeric_limits<int>::max();
  // Both sides are within an int's range in every use, so the sum of two clamped values cannot overflow.
  const long long sum = std::clamp(balance, kLow, kHigh) + std::clamp(amount, kLow - kHigh, kHigh - kLow);
  return static_cast<int>(std::clamp(sum, kLow, kHigh));
}

std::string calendar_key(std::string_view base, int instance) {
  std::string key(base);
  if (instance != 0) key += "_" + std::to_string(instance);
  return key;
}

}  // namespace keys
