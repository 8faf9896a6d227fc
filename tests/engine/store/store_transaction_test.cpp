// Writes that belong together: a process killed after any write of a transaction leaves the file
// with all of the transaction's writes or none of them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/store/sqlite_store.h"
#include "platform/settings_store.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::SettingsStore;
namespace fs = std::filesystem;

constexpr int kBalance = 5000;
constexpr int kPrice = 2000;

void seed(const fs::path& file) {
  engine::SqliteStore::Result result = engine::SqliteStore::open(file);
  ASSERT_TRUE(result) << result.error;
  result.store->write_int("coins", kBalance);
}

// A purchase of three writes; nested says it is made of two transactions inside an outer one.
void purchase(bool nested) {
  SettingsStore::Transaction purchase;
  SettingsStore::set_int("GunObj2", 1);
  if (nested) {
    SettingsStore::Transaction inner;
    SettingsStore::set_int("coins", kBalance - kPrice);
  } else {
    SettingsStore::set_int("coins", kBalance - kPrice);
  }
  SettingsStore::set_string("LastBought", "GunObj2");
}

// Runs the purchase in a child that kills itself after its nth write; true when it was killed.
bool purchase_killed_after_write(const fs::path& file, long n, bool nested, bool together = true) {
  const pid_t child = ::fork();
  if (child == 0) {
    engine::SqliteStore::Result result = engine::SqliteStore::open(file);
    if (!result) ::_exit(3);
    platform::set_store_backend(result.store.get());
    engine::SqliteStore::kill_after_write(n);
    if (together) {
      purchase(nested);
    } else {
      SettingsStore::set_int("GunObj2", 1);
      SettingsStore::set_int("coins", kBalance - kPrice);
      SettingsStore::set_string("LastBought", "GunObj2");
    }
    SettingsStore::set_int("AfterPurchase", 1);  // the next action's write
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 0) << "child could not open the store";
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct Found {
  std::optional<int> owned;
  std::optional<int> coins;
  std::optional<std::string> label;
};

Found reopen(const fs::path& file) {
  engine::SqliteStore::Result result = engine::SqliteStore::open(file);
  EXPECT_TRUE(result) << result.error;
  EXPECT_FALSE(result.read_only);
  if (!result) return {};
  return {result.store->read_int("GunObj2"), result.store->read_int("coins"), result.store->read_string("LastBought")};
}

TEST(StoreTransaction, a_kill_after_any_write_of_a_purchase_keeps_all_of_it_or_none) {
  for (const bool nested : {false, true}) {
    // Writes 1-3 are the purchase's; 4 is the next action's, after the purchase has been kept.
    for (long n = 1; n <= 4; ++n) {
      SCOPED_TRACE((nested ? "nested, killed after write " : "killed after write ") + std::to_string(n));
      test::TempFolder folder;
      const fs::path file = folder.path() / engine::kStoreFileName;
      seed(file);
      ASSERT_TRUE(purchase_killed_after_write(file, n, nested));
      const Found found = reopen(file);
      if (n <= 3) {
        EXPECT_EQ(found.owned, std::nullopt);
        EXPECT_EQ(found.coins, std::optional<int>(kBalance));
        EXPECT_EQ(found.label, std::nullopt);
      } else {
        EXPECT_EQ(found.owned, std::optional<int>(1));
        EXPECT_EQ(found.coins, std::optional<int>(kBalance - kPrice));
        EXPECT_EQ(found.label, std::optional<std::string>("GunObj2"));
      }
    }
  }
}

TEST(StoreTransaction, without_one_a_kill_between_the_writes_leaves_the_vehicle_owned_and_unpaid) {
  // The fault the transaction exists for, shown by the same kill.
  test::TempFolder folder;
  const fs::path file = folder.path() / engine::kStoreFileName;
  seed(file);
  ASSERT_TRUE(purchase_killed_after_write(file, 1, false, false));
  const Found found = reopen(file);
  EXPECT_EQ(found.owned, std::optional<int>(1));
  EXPECT_EQ(found.coins, std::optional<int>(kBalance));
}

// Counts what the game wrote, as the headless runner's trace does.
struct WriteCounter final : platform::StoreObserver {
  void on_write(std::string_view key, const platform::StoreValue&) override { keys.emplace_back(key); }
  std::vector<std::string> keys;
};

TEST(StoreTransaction, reads_see_each_write_at_once_and_every_write_is_observed_once) {
  test::TempFolder folder;
  const fs::path file = folder.path() / engine::kStoreFileName;
  seed(file);
  engine::SqliteStore::Result result = engine::SqliteStore::open(file);
  ASSERT_TRUE(result) << result.error;
  platform::KeyValueStore* previous = platform::set_store_backend(result.store.get());
  WriteCounter counter;
  platform::StoreObserver* previous_observer = platform::set_store_observer(&counter);
  SettingsStore::transaction([] {
    SettingsStore::set_int("coins", 1);
    EXPECT_EQ(SettingsStore::get_int("coins"), 1);
    SettingsStore::transaction([] { SettingsStore::set_float("volume", 0.5f); });
    EXPECT_EQ(SettingsStore::get_float("volume"), 0.5f);
  });
  platform::set_store_observer(previous_observer);
  platform::set_store_backend(previous);
  EXPECT_EQ(counter.keys, (std::vector<std::string>{"coins", "volume"}));
  result.store.reset();
  engine::SqliteStore::Result reopened = engine::SqliteStore::open(file);
  ASSERT_TRUE(reopened) << reopened.error;
  EXPECT_EQ(reopened.store->read_int("coins"), std::optional<int>(1));
  EXPECT_EQ(reopened.store->read_float("volume"), std::optional<float>(0.5f));
}

TEST(StoreTransaction, a_backend_swapped_inside_a_transaction_keeps_what_it_was_given) {
  test::TempFolder folder;
  const fs::path file = folder.path() / engine::kStoreFileName;
  {
    engine::SqliteStore::Result result = engine::SqliteStore::open(file);
    ASSERT_TRUE(result) << result.error;
    platform::KeyValueStore* previous = platform::set_store_backend(result.store.get());
    SettingsStore::Transaction together;
    SettingsStore::set_int("coins", 7);
    platform::set_store_backend(previous);  // and the store goes away before the transaction ends
    result.store.reset();
    SettingsStore::set_int("elsewhere", 1);  // the in-memory store now
  }
  engine::SqliteStore::Result reopened = engine::SqliteStore::open(file);
  ASSERT_TRUE(reopened) << reopened.error;
  EXPECT_EQ(reopened.store->read_int("coins"), std::optional<int>(7));
  EXPECT_EQ(reopened.store->read_int("elsewhere"), std::nullopt);
}

}  // namespace
