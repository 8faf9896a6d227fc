// Keys whose names are built at run time.
#include "core/settings_keys.h"

namespace keys {

std::string calendar_key(std::string_view base, int instance) {
  std::string key(base);
  if (instance != 0) key += "_" + std::to_string(instance);
  return key;
}

}  // namespace keys
