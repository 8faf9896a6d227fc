// SettingsStore's static calls: fallbacks, type mismatches, dispatch to the backend and the write observer.
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/store/memory_store.h"
#include "engine/store/store_value.h"

namespace {

using platform::SettingsStore;
using platform::StoreValue;

// Each test gets a new fixture and so an empty store. The earlier backend is put back afterwards,
// because the static calls would otherwise go on using a store that has been destroyed.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = platform::set_store_backend(&store_); }
  void TearDown() override { platform::set_store_backend(previous_); }
  engine::MemoryStore store_;

 private:
  platform::KeyValueStore* previous_ = nullptr;
};

class RecordingObserver : public platform::StoreObserver {
 public:
  // The key is copied into a string, as a string_view may point to memory that is gone after the
  // call.
  void on_write(std::string_view key, const StoreValue& value) override { writes.emplace_back(key, value); }
  std::vector<std::pair<std::string, StoreValue>> writes;
};

TEST_F(SettingsStoreTest, absent_key_yields_given_fallback_or_zero_value) {
  EXPECT_EQ(SettingsStore::get_int("coins"), 0);
  EXPECT_EQ(SettingsStore::get_int("coins", 1000), 1000);
  EXPECT_EQ(SettingsStore::get_float("volume"), 0.0f);
  EXPECT_EQ(SettingsStore::get_float("volume", 1.0f), 1.0f);
  EXPECT_EQ(SettingsStore::get_string("GameOver"), "");
}

// Types are never converted on a read: 7 does not become 7.0 and 0.5 is not cut to 0. A fallback
// of -1 shows that the value was refused, where zero might look like a conversion.
TEST_F(SettingsStoreTest, key_holding_another_type_reads_as_fallback) {
  SettingsStore::set_int("as_int", 7);
  SettingsStore::set_float("as_float", 0.5f);
  SettingsStore::set_string("as_string", "12");

  EXPECT_EQ(SettingsStore::get_float("as_int", -1.0f), -1.0f);
  EXPECT_EQ(SettingsStore::get_string("as_int"), "");
  EXPECT_EQ(SettingsStore::get_int("as_float", -1), -1);
  EXPECT_EQ(SettingsStore::get_string("as_float"), "");
  EXPECT_EQ(SettingsStore::get_int("as_string", -1), -1);  // no parsing of "12"
  EXPECT_EQ(SettingsStore::get_float("as_string", -1.0f), -1.0f);
}

TEST_F(SettingsStoreTest, write_of_another_type_replaces_the_entry) {
  SettingsStore::set_int("GameOver", 3);
  SettingsStore::set_string("GameOver", "Crash");
  EXPECT_EQ(SettingsStore::get_int("GameOver", -1), -1);
  EXPECT_EQ(SettingsStore::get_string("GameOver"), "Crash");
  // A key has one entry and not one for each type, so the string pushes the int out and the size
  // stays 1.
  EXPECT_EQ(store_.size(), 1u);
}

TEST_F(SettingsStoreTest, empty_string_value_is_present_not_absent) {
  SettingsStore::set_string("IsFreeCash", "");
  // The backend is read directly, because get_string() gives an empty string in both cases and
  // could not tell them apart.
  EXPECT_EQ(store_.read_string("IsFreeCash"), std::optional<std::string>(""));
  EXPECT_EQ(store_.read_string("never_written"), std::nullopt);
}

// Seeding goes straight to the store through write_value(), while the observer is told by
// SettingsStore's own setters. Code that should stay unseen must take the first way.
TEST_F(SettingsStoreTest, observer_sees_every_game_write_but_not_seeding) {
  RecordingObserver observer;
  platform::StoreObserver* previous = platform::set_store_observer(&observer);
  engine::write_value(store_, "coins", StoreValue{3000});  // the scenario's own seeding
  SettingsStore::set_int("coins", 3100);
  SettingsStore::set_float("volume", 0.25f);
  SettingsStore::set_string("GameOver", "LevelCompleted");
  SettingsStore::set_int("coins", 3200);
  // The observer is local, so it has to be removed before the test ends.
  platform::set_store_observer(previous);
  SettingsStore::set_int("coins", 1);  // after removal: not seen

  // The list keeps the order of the writes and repeats a key written twice, so coins appears with
  // both 3100 and 3200.
  const std::vector<std::pair<std::string, StoreValue>> expected = {
      {"coins", StoreValue{3100}},
      {"volume", StoreValue{0.25f}},
      {"GameOver", StoreValue{std::string("LevelCompleted")}},
      {"coins", StoreValue{3200}},
  };
  EXPECT_EQ(observer.writes, expected);
}

// The caller need not know the type beforehand: the value comes back holding the type it was
// written with, and an absent key gives nullopt instead of a default.
TEST_F(SettingsStoreTest, read_value_reports_each_entry_with_its_own_type) {
  engine::write_value(store_, "i", StoreValue{-5});
  engine::write_value(store_, "f", StoreValue{2.5f});
  engine::write_value(store_, "s", StoreValue{std::string("x")});
  EXPECT_EQ(engine::read_value(store_, "i"), StoreValue{-5});
  EXPECT_EQ(engine::read_value(store_, "f"), StoreValue{2.5f});
  EXPECT_EQ(engine::read_value(store_, "s"), StoreValue{std::string("x")});
  EXPECT_EQ(engine::read_value(store_, "absent"), std::nullopt);
}

// This is a plain test because the fixture would install a store of its own. With a null backend
// the calls must still find somewhere to keep an int and a string between a write and a read.
TEST(SettingsStoreDefault, values_are_kept_in_memory_when_no_backend_is_installed) {
  platform::KeyValueStore* previous = platform::set_store_backend(nullptr);
  SettingsStore::set_int("default_backend_key", 41);
  SettingsStore::set_string("default_backend_text", "kept");
  EXPECT_EQ(SettingsStore::get_int("default_backend_key"), 41);
  EXPECT_EQ(SettingsStore::get_string("default_backend_text"), "kept");
  platform::set_store_backend(previous);
}

}  // namespace
