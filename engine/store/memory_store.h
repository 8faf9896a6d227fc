// A KeyValueStore kept in memory only: the default backend, and the read mirror of the SQLite store.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/settings_store.h"

namespace engine {

class MemoryStore final : public platform::KeyValueStore {
 public:
  std::optional<int> read_int(std::string_view key) override;
  void write_int(std::string_view key, int value) override;
  std::optional<float> read_float(std::string_view key) override;
  void write_float(std::string_view key, float value) override;
  std::optional<std::string> read_string(std::string_view key) override;
  void write_string(std::string_view key, std::string_view value) override;
  void remove(std::string_view key) override;

  /// The entry under key, whatever its type; nullptr when absent. Valid until the next write.
  const platform::StoreValue* find(std::string_view key) const;
  std::size_t size() const { return entries_.size(); }
  void clear() { entries_.clear(); }

 private:
  // Transparent hashing lets reads look up a string_view without building a std::string.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using Map = std::unordered_map<std::string, platform::StoreValue, KeyHash, std::equal_to<>>;

  platform::StoreValue& slot(std::string_view key);

  Map entries_;
};

}  // namespace engine
