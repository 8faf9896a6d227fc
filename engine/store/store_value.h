// Typed access to any KeyValueStore by StoreValue, for the scenario runner's seeding and checks.
#pragma once

#include <optional>
#include <string_view>

#include "platform/settings_store.h"

namespace engine {

/// Writes the value with its own type straight to the backend (no observer: seeding is not a game write).
void write_value(platform::KeyValueStore& store, std::string_view key, const platform::StoreValue& value);

/// The entry under key whatever its type; nothing when absent.
std::optional<platform::StoreValue> read_value(platform::KeyValueStore& store, std::string_view key);

}  // namespace engine
