// In-memory KeyValueStore: typed entries in a hash map; rewrites of a key reuse its slot.
#include "engine/store/memory_store.h"

namespace engine {

// Null means absent. The typed readers go through here and then check the held type themselves.
const platform::StoreValue* MemoryStore::find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

// A missing key gets a default value that the caller is expected to overwrite at once. The key is
// copied into a string only on that first insertion.
platform::StoreValue& MemoryStore::slot(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) it = entries_.emplace(std::string(key), platform::StoreValue{}).first;
  return it->second;
}

// No conversion between types: after write_int("k", 3), read_int gives 3 but read_float and
// read_string give nullopt, just as for an absent key.
std::optional<int> MemoryStore::read_int(std::string_view key) {
  const platform::StoreValue* value = find(key);
  if (value == nullptr || !std::holds_alternative<int>(*value)) return std::nullopt;
  return std::get<int>(*value);
}

// Replaces whatever was held, so the entry's type follows the latest write.
void MemoryStore::write_int(std::string_view key, int value) { slot(key) = value; }

// Removing an absent key does nothing.
void MemoryStore::remove(std::string_view key) {
  if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
}

std::optional<float> MemoryStore::read_float(std::string_view key) {
  const platform::StoreValue* value = find(key);
  if (value == nullptr || !std::holds_alternative<float>(*value)) return std::nullopt;
  return std::get<float>(*value);
}

void MemoryStore::write_float(std::string_view key, float value) { slot(key) = value; }

// Returns a copy, which stays valid after the entry is rewritten or removed.
std::optional<std::string> MemoryStore::read_string(std::string_view key) {
  const platform::StoreValue* value = find(key);
  if (value == nullptr || !std::holds_alternative<std::string>(*value)) return std::nullopt;
  return std::get<std::string>(*value);
}

void MemoryStore::write_string(std::string_view key, std::string_view value) {
  platform::StoreValue& entry = slot(key);
  // Assigning into the held string keeps its buffer, so a steady rewrite does not allocate.
  if (auto* text = std::get_if<std::string>(&entry)) {
    text->assign(value);
  } else {
    // Reached when the entry holds another type; the assignment switches it to a string.
    entry = std::string(value);
  }
}

}  // namespace engine
