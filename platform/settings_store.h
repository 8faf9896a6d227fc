// The game's persistent key-value store of ints, floats and strings (SettingsStore) and its backend seam.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace platform {

/// One stored entry: a 32-bit signed int, a 32-bit float or a string.
using StoreValue = std::variant<int, float, std::string>;

/// The game's persistent store. Main thread only. A write is visible to every
/// later read at once and is kept without any flush call.
class SettingsStore {
 public:
  /// The int under key; fallback when absent or when the key holds another type.
  static int get_int(std::string_view key, int fallback = 0);
  /// Stores an int under key, replacing whatever the key held.
  static void set_int(std::string_view key, int value);
  /// The float under key; fallback when absent or when the key holds another type.
  static float get_float(std::string_view key, float fallback = 0.0f);
  /// Stores a float under key, replacing whatever the key held.
  static void set_float(std::string_view key, float value);
  /// The string under key; "" when absent or when the key holds another type.
  static std::string get_string(std::string_view key);
  /// Stores a string under key, replacing whatever the key held.
  static void set_string(std::string_view key, std::string_view value);
  /// Forgets a key: reads give their fallback again.
  static void delete_key(std::string_view key);

  /// Writes that belong together (a price and what it bought): while one is alive, the writes
  /// made are kept all together or, if the game dies before it ends, not at all. Reads see every
  /// write at once as always. Nested ones join the outermost, which keeps them when it ends.
  class Transaction {
   public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
  };
  /// Runs writes inside one Transaction.
  template <class Writes>
  static void transaction(Writes&& writes) {
    Transaction together;
    std::forward<Writes>(writes)();
  }
};

/// The backend behind SettingsStore (a service; the engine installs one).
/// A read yields nothing when the key is absent or holds another type.
class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  /// The int under key, if the key holds one.
  virtual std::optional<int> read_int(std::string_view key) = 0;
  /// Stores an int under key; kept from the moment the call returns.
  virtual void write_int(std::string_view key, int value) = 0;
  /// The float under key, if the key holds one.
  virtual std::optional<float> read_float(std::string_view key) = 0;
  /// Stores a float under key; kept from the moment the call returns.
  virtual void write_float(std::string_view key, float value) = 0;
  /// The string under key, if the key holds one ("" is a value, not absence).
  virtual std::optional<std::string> read_string(std::string_view key) = 0;
  /// Stores a string under key; kept from the moment the call returns.
  virtual void write_string(std::string_view key, std::string_view value) = 0;
  /// Forgets the key, whatever it holds; nothing when it is absent.
  virtual void remove(std::string_view key) = 0;
  /// Writes up to the matching end_batch are kept together or not at all (never nested here).
  virtual void begin_batch() {}
  virtual void end_batch() {}
};

/// Installs the store backend; returns the previous one. With none installed, an in-memory one is used.
KeyValueStore* set_store_backend(KeyValueStore* backend);

/// Observer of every write the game makes through SettingsStore (the headless runner traces and counts them).
class StoreObserver {
 public:
  virtual ~StoreObserver() = default;
  /// A write the game made, with the value and type written.
  virtual void on_write(std::string_view key, const StoreValue& value) = 0;
};

/// Installs the write observer (nullptr: none); returns the previous one.
StoreObserver* set_store_observer(StoreObserver* observer);

}  // namespace platform
