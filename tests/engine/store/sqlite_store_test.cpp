// SqliteStore: typed values survive reopening exactly, and a file it cannot read is moved aside, kept and replaced.
#include "engine/store/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/store/store_value.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::StoreValue;
namespace fs = std::filesystem;

// A file that is missing or cannot be opened gives an empty string, with no error. The moved-aside
// test relies on this: an empty result for the "-wal" path means that case planted no journal.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for output truncates, so whatever was at the path is replaced. The temporary stream is
// destroyed at the end of the statement, which flushes and closes the file before a store opens
// it.
void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs SQL on a file with SQLite directly, as another program (or an older build) would have left it.
void run_sql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // ASSERT_EQ returns from run_sql only. The calling test is marked as failed but carries on with
  // its next line.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// Journal and index files moved along with a store are left out, so one broken store counts as one
// entry. Directory order is unspecified, so a caller expecting several copies has to sort.
std::vector<fs::path> broken_copies(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("settings.db.broken-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// Equal as stored values, floats compared bit for bit (NaN by being NaN).
bool same_value(const StoreValue& a, const StoreValue& b) {
  // The types must match before the values are compared: int 0 and float 0.0f are different stored
  // values, and std::get below would throw on a mismatch.
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    const float fb = std::get<float>(b);
    // Plain == would accept 0.0f for -0.0f and reject NaN against NaN. Comparing bits tells
    // 0x00000000 from 0x80000000, while for NaN the payload bits are ignored.
    return std::isnan(*fa) ? std::isnan(fb) : std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(fb);
  }
  return a == b;
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  fs::path file() const { return folder_.path() / engine::kStoreFileName; }
  // Uses EXPECT because ASSERT macros need a function returning void, so a failed open can still
  // hand back a null pointer. The other fields of the result are dropped; tests that check
  // moved_aside or the error call SqliteStore::open themselves.
  std::unique_ptr<engine::SqliteStore> open_store() {
    engine::SqliteStore::Result result = engine::SqliteStore::open(file());
    EXPECT_TRUE(result) << result.error;
    return std::move(result.store);
  }
  // GoogleTest builds a new fixture for each test, so stores do not leak from one test to the
  // next. Stores local to a test body are closed before this member is destroyed.
  test::TempFolder folder_;
};

struct RoundTripCase {
  const char* what;
  std::string key;
  StoreValue value;
};

// Keys must stay distinct, because the test compares the store's size with the number of cases.
// The value with a NUL byte passes its length, 3, explicitly; without it the string would end
// after "a".
const std::vector<RoundTripCase>& round_trip_cases() {
  static const std::vector<RoundTripCase> cases = {
      {"int zero", "LevelNo", 0},
      {"int lowest", "low", std::numeric_limits<int>::min()},
      {"int highest", "high", std::numeric_limits<int>::max()},
      {"float with no short decimal form", "volume", 0.1f},
      {"float one third", "third", 1.0f / 3.0f},
      {"float negative zero", "negzero", -0.0f},
      {"float smallest subnormal", "tiny", std::numeric_limits<float>::denorm_min()},
      {"float largest", "huge", std::numeric_limits<float>::max()},
      {"float infinity", "inf", std::numeric_limits<float>::infinity()},
      {"float not a number", "nan", std::numeric_limits<float>::quiet_NaN()},
      {"empty string", "IsFreeCash", std::string()},
      {"unicode value", "name", std::string("Krankenwagen \xF0\x9F\x9A\x91 \xE6\x95\x91\xE6\x8A\xA4\xE8\xBD\xA6")},
      {"unicode key", "\xC3\x84rzte_\xE2\x82\xAC", 5},
      {"key with quotes", "it's \"quoted\"", std::string("o'clock \"x\"")},
      {"key made of SQL", "'); DROP TABLE entries; --", 13},
      {"value made of SQL", "sql_value", std::string("x'); DELETE FROM entries; --")},
      {"value with a NUL byte", "nul", std::string("a\0b", 3)},
      {"empty key", "", std::string("empty key")},
  };
  return cases;
}

TEST_F(SqliteStoreTest, values_read_back_exactly_at_once_and_after_reopen) {
  {
    // The inner block destroys this store before the second open, so the later reads have to come
    // from the file and not from memory.
    auto store = open_store();
    ASSERT_TRUE(store);
    for (const auto& c : round_trip_cases()) {
      engine::write_value(*store, c.key, c.value);
      auto read = engine::read_value(*store, c.key);
      ASSERT_TRUE(read.has_value()) << c.what;
      EXPECT_TRUE(same_value(*read, c.value)) << c.what << " before reopening";
    }
  }
  auto store = open_store();
  ASSERT_TRUE(store);
  // Catches keys that were merged, dropped or added, which reading the cases one by one could
  // miss.
  EXPECT_EQ(store->size(), round_trip_cases().size());
  for (const auto& c : round_trip_cases()) {
    auto read = engine::read_value(*store, c.key);
    ASSERT_TRUE(read.has_value()) << c.what;
    EXPECT_TRUE(same_value(*read, c.value)) << c.what << " after reopening";
  }
}

// All three values amount to one, so any conversion between types would give a believable 1 or "1"
// instead of nullopt.
TEST_F(SqliteStoreTest, reads_of_another_type_yield_nothing_after_reopen) {
  {
    auto store = open_store();
    store->write_int("i", 1);
    store->write_float("f", 1.0f);
    store->write_string("s", "1");
  }
  auto store = open_store();
  EXPECT_EQ(store->read_float("i"), std::nullopt);
  EXPECT_EQ(store->read_string("i"), std::nullopt);
  EXPECT_EQ(store->read_int("f"), std::nullopt);
  EXPECT_EQ(store->read_string("f"), std::nullopt);
  EXPECT_EQ(store->read_int("s"), std::nullopt);
  EXPECT_EQ(store->read_float("s"), std::nullopt);
  EXPECT_EQ(store->read_int("absent"), std::nullopt);
}

TEST_F(SqliteStoreTest, last_write_of_a_key_wins_across_types_and_reopen) {
  {
    auto store = open_store();
    store->write_int("GameOver", 1);
    store->write_string("GameOver", "Crash");
    store->write_string("GameOver", "LevelCompleted");
  }
  auto store = open_store();
  // Three writes under two types must leave a single entry. A leftover int row would show up here
  // or in the read_int check below.
  EXPECT_EQ(store->size(), 1u);
  EXPECT_EQ(store->read_int("GameOver"), std::nullopt);
  EXPECT_EQ(store->read_string("GameOver"), std::optional<std::string>("LevelCompleted"));
}

TEST_F(SqliteStoreTest, a_removed_key_stays_gone_after_reopen_and_a_batch_keeps_removals_with_writes) {
  {
    auto store = open_store();
    store->write_int("LastReward", 3);
    store->write_string("LastRewardTime", "2026-03-02T10:00:00.0000000+01:00");
    store->remove("LastReward");
    // Removing a key that was never stored must do no harm to the entries around it.
    store->remove("never written");
    store->begin_batch();
    store->remove("LastRewardTime");
    store->write_int("DayCounter", 0);
    store->end_batch();
    EXPECT_EQ(store->read_int("LastReward"), std::nullopt);
  }
  auto store = open_store();
  // Three keys were written and two of them removed, one inside the batch, so only DayCounter is
  // left. Its value 0 also shows that a stored zero is not taken for an absent key.
  EXPECT_EQ(store->size(), 1u);
  EXPECT_EQ(store->read_int("LastReward"), std::nullopt);
  EXPECT_EQ(store->read_string("LastRewardTime"), std::nullopt);
  EXPECT_EQ(store->read_int("DayCounter"), std::optional<int>(0));
}

// plant is a plain function pointer, so the lambdas in the table cannot capture anything; all they
// get is the path where the store will be opened.
struct BrokenFileCase {
  const char* what;
  void (*plant)(const fs::path& file);
};

const BrokenFileCase kBrokenFiles[] = {
    {"garbage bytes with a garbage journal",
     [](const fs::path& file) {
       std::string garbage;
       // A fixed formula keeps the garbage the same on every run: i = 0 gives 13, i = 1 gives 7932
       // & 0xff = 252.
       for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919 + 13) & 0xff);
       write_bytes(file, garbage);
       write_bytes(file.string() + "-wal", "not a journal");
     }},
    {"database header followed by garbage",
     [](const fs::path& file) { write_bytes(file, std::string("SQLite format 3\0", 16) + std::string(4080, '\x5a')); }},
    {"another program's database",
     [](const fs::path& file) { run_sql(file, "CREATE TABLE other(x); INSERT INTO other VALUES(1);"); }},
    {"our version number with other columns",
     [](const fs::path& file) { run_sql(file, "CREATE TABLE entries(a, b); PRAGMA user_version = 1;"); }},
    {"a schema version from the future",
     [](const fs::path& file) {
       run_sql(file, "CREATE TABLE entries(key TEXT PRIMARY KEY, kind INTEGER, value); PRAGMA user_version = 9;");
     }},
    {"a folder where the file should be", [](const fs::path& file) { fs::create_directory(file); }},
};

TEST_F(SqliteStoreTest, unreadable_file_is_moved_aside_kept_and_logged_and_store_starts_empty) {
  for (const auto& c : kBrokenFiles) {
    SCOPED_TRACE(c.what);
    // Each case needs its own folder, since the check below expects exactly one broken copy in it.
    test::TempFolder folder;
    const fs::path file = folder.path() / engine::kStoreFileName;
    c.plant(file);
    // Must be read before the open, which moves the file away. For the planted folder this stays
    // empty, so the byte comparison is skipped and only the move itself is checked.
    const std::string planted = fs::is_regular_file(file) ? read_bytes(file) : std::string();
    const std::string planted_wal = read_bytes(file.string() + "-wal");

    test::LogRecorder log;
    engine::SqliteStore::Result result = engine::SqliteStore::open(file);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.store->size(), 0u);

    // The old file is kept, unchanged, next to the new store, with its journal beside it.
    ASSERT_EQ(broken_copies(folder.path()), std::vector<fs::path>{result.moved_aside});
    if (!planted.empty()) {
      // Compared inside EXPECT_TRUE so that a failure does not print thousands of binary bytes.
      EXPECT_TRUE(read_bytes(result.moved_aside) == planted) << "moved file differs from the planted one";
    }
    if (!planted_wal.empty()) {
      EXPECT_TRUE(read_bytes(result.moved_aside.string() + "-wal") == planted_wal) << "moved journal differs";
    }

    // Exactly one line is expected, and it has to name both the old path and the new one. ASSERT
    // also guards the indexing that follows.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("warning"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(file.string()), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(result.moved_aside.string()), std::string::npos) << log.lines[0];

    // The fresh store works and persists.
    result.store->write_int("coins", 250);
    // Closes the store first, so that the reopen reads what reached the file. That second open
    // must find the replacement readable and move nothing.
    result.store.reset();
    engine::SqliteStore::Result reopened = engine::SqliteStore::open(file);
    ASSERT_TRUE(reopened) << reopened.error;
    EXPECT_TRUE(reopened.moved_aside.empty());
    EXPECT_EQ(reopened.store->read_int("coins"), std::optional<int>(250));
  }
}

// Each round overwrites the fresh store left by the round before, whose result was already
// destroyed at the end of the loop body. If two moves in quick succession chose the same name,
// fewer than three copies would remain.
TEST_F(SqliteStoreTest, repeated_breakage_keeps_every_broken_copy) {
  for (int round = 0; round < 3; ++round) {
    write_bytes(file(), "garbage round " + std::to_string(round) + std::string(600, '#'));
    test::LogRecorder log;
    engine::SqliteStore::Result result = engine::SqliteStore::open(file());
    ASSERT_TRUE(result) << result.error;
  }
  std::vector<std::string> contents;
  // "garbage round 0" is 15 characters long, so the cut keeps the round number and drops the
  // padding.
  for (const auto& copy : broken_copies(folder_.path())) contents.push_back(read_bytes(copy).substr(0, 15));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"garbage round 0", "garbage round 1", "garbage round 2"}));
}

TEST_F(SqliteStoreTest, rows_that_do_not_hold_their_kind_are_skipped_and_the_rest_loads) {
  {
    // This store creates the entries table and must be closed before run_sql adds rows to it
    // directly.
    auto store = open_store();
    store->write_int("coins", 900);
  }
  // Each row fails differently: text under the int kind, 4294967296 (2^32, which would truncate to
  // 0 in 32 bits), a kind the store does not know, and a blob under the string kind.
  run_sql(file(),
          "INSERT INTO entries VALUES('text_as_int', 0, 'abc');"
          "INSERT INTO entries VALUES('too_big_int', 0, 4294967296);"
          "INSERT INTO entries VALUES('unknown_kind', 7, 1);"
          "INSERT INTO entries VALUES('blob_as_string', 2, x'00ff');");
  test::LogRecorder log;
  engine::SqliteStore::Result result = engine::SqliteStore::open(file());
  ASSERT_TRUE(result) << result.error;
  // Bad rows alone must not condemn the file: it stays in place and the good entry still loads.
  EXPECT_TRUE(result.moved_aside.empty());
  EXPECT_EQ(result.store->read_int("coins"), std::optional<int>(900));
  for (const char* key : {"text_as_int", "too_big_int", "unknown_kind", "blob_as_string"}) {
    EXPECT_FALSE(engine::read_value(*result.store, key).has_value()) << key;
  }
  EXPECT_EQ(log.count_containing("skipped 4 unreadable entries"), 1) << testing::PrintToString(log.lines);

  // A later write replaces a bad row for good.
  result.store->write_int("too_big_int", 3);
  result.store.reset();
  EXPECT_EQ(open_store()->read_int("too_big_int"), std::optional<int>(3));
}

// Opening reports failure through the result, with the full path in its message. The parent folder
// must still be absent afterwards, so a mistyped path does not leave a new folder behind.
TEST_F(SqliteStoreTest, missing_folder_is_an_error_value_and_creates_nothing) {
  const fs::path file = folder_.path() / "no-such-folder" / engine::kStoreFileName;
  engine::SqliteStore::Result result = engine::SqliteStore::open(file);
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find(file.string()), std::string::npos) << result.error;
  EXPECT_FALSE(fs::exists(file.parent_path()));
}

}  // namespace
