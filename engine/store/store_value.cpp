// Typed access to any KeyValueStore by StoreValue.
#include "engine/store/store_value.h"

#include <string>
#include <type_traits>

namespace engine {

// Moves a StoreValue in and out of a backend through the call that fits its type: writing picks by
// the alternative held, reading probes int, then float, then string and returns the first hit.
void write_value(platform::KeyValueStore& store, std::string_view key, const platform::StoreValue& value) {
  std::visit(
      [&](const auto& held) {
        using T = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<T, int>) {
          store.write_int(key, held);
        } else if constexpr (std::is_same_v<T, float>) {
          store.write_float(key, held);
        } else {
          // Any alternative other than int or float ends up here, so one that write_string cannot
          // accept fails to compile.
          store.write_string(key, held);
        }
      },
      value);
}

std::optional<platform::StoreValue> read_value(platform::KeyValueStore& store, std::string_view key) {
  if (auto number = store.read_int(key)) return platform::StoreValue{*number};
  if (auto real = store.read_float(key)) return platform::StoreValue{*real};
  if (auto text = store.read_string(key)) return platform::StoreValue{std::move(*text)};
  return std::nullopt;
}

}  // namespace engine
