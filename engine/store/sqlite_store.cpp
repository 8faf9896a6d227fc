// SqliteStore: opening (with broken files moved aside), loading the mirror, and write-through with bound parameters.
#include "engine/store/sqlite_store.h"

#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "platform/log.h"

namespace engine {
namespace {

long g_kill_after_write = 0;  // see kill_after_write
long g_writes_seen = 0;

// Called after each row write reaches SQLite (committed or inside a transaction).
void count_write_for_faults() {
  if (g_kill_after_write > 0 && ++g_writes_seen == g_kill_after_write) ::raise(SIGKILL);
}

// The kind column says which type a row holds; the value column has no declared
// type, so SQLite keeps each value in the storage class it was bound with.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindString = 2;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 1000;
constexpr std::string_view kDatabaseHeader{"SQLite format 3\0", 16};

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
    "PRAGMA user_version = 1;"  // kSchemaVersion
    "COMMIT;";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO entries(key, kind, value) VALUES(?1, ?2, ?3)";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM entries";

// What one attempt at opening the file gave: a ready connection, or why not.
struct Attempt {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  MemoryStore mirror;
  std::string error;
  bool file_is_broken = false;  // the file itself is unusable (as opposed to, say, a busy lock)
  bool content_broken = false;  // ...because of what it holds, not because of who may open it
  bool read_only = false;       // opened and read, but SQLite can write nothing to it
};

// Codes that say the file's content cannot be used as a store.
bool is_broken_content(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return true;
    case SQLITE_IOERR:
      return code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ;
    default:
      return false;
  }
}

// Codes that say the file itself cannot be used as a store (its content, or a thing that is no file).
// A busy lock, a full disk, a read-only folder or a missing folder are not the file's fault and leave it in place.
bool is_broken_file(int code) {
  const int primary = code & 0xff;
  return is_broken_content(code) || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

void fail(Attempt& attempt, int code, std::string what) {
  attempt.error = std::move(what);
  attempt.error += ": ";
  attempt.error += attempt.db != nullptr ? sqlite3_errmsg(attempt.db) : sqlite3_errstr(code);
  attempt.file_is_broken = attempt.file_is_broken || is_broken_file(code);
  attempt.content_broken = attempt.content_broken || is_broken_content(code);
}

void close_attempt(Attempt& attempt) {
  sqlite3_finalize(attempt.upsert);
  attempt.upsert = nullptr;
  sqlite3_close_v2(attempt.db);
  attempt.db = nullptr;
}

// Runs a statement that yields at most one row and hands its first column to read.
template <class Read>
bool query_one(Attempt& attempt, const char* sql, Read&& read) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(attempt.db, sql, -1, &statement, nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
      read(statement);
      code = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  if (code != SQLITE_OK) {
    fail(attempt, code, sql);
    return false;
  }
  return true;
}

bool query_int(Attempt& attempt, const char* sql, std::int64_t& out) {
  return query_one(attempt, sql, [&](sqlite3_stmt* row) { out = sqlite3_column_int64(row, 0); });
}

bool query_text(Attempt& attempt, const char* sql, std::string& out) {
  return query_one(attempt, sql, [&](sqlite3_stmt* row) {
    const unsigned char* text = sqlite3_column_text(row, 0);
    out = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  });
}

// Copies one row into the mirror; false when the row does not hold a value of its kind.
bool load_row(sqlite3_stmt* row, MemoryStore& mirror) {
  const char* key_text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
  if (key_text == nullptr) return false;
  std::string_view key(key_text, static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
  const int value_type = sqlite3_column_type(row, 2);
  switch (sqlite3_column_int(row, 1)) {
    case kKindInt: {
      if (value_type != SQLITE_INTEGER) return false;
      const std::int64_t value = sqlite3_column_int64(row, 2);
      if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
      mirror.write_int(key, static_cast<int>(value));
      return true;
    }
    case kKindFloat:
      // SQLite has no NaN: binding one stores NULL, so NULL reads back as NaN.
      if (value_type == SQLITE_NULL) {
        mirror.write_float(key, std::numeric_limits<float>::quiet_NaN());
        return true;
      }
      if (value_type != SQLITE_FLOAT && value_type != SQLITE_INTEGER) return false;
      mirror.write_float(key, static_cast<float>(sqlite3_column_double(row, 2)));
      return true;
    case kKindString: {
      if (value_type != SQLITE_TEXT) return false;
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
      if (text == nullptr) return false;
      mirror.write_string(key, std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(row, 2))));
      return true;
    }
    default:
      return false;
  }
}

// True when the file is absent, empty, or starts the way every SQLite database does.
bool has_database_header(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error) || !std::filesystem::is_regular_file(file, error)) return true;
  if (std::filesystem::file_size(file, error) == 0 && !error) return true;
  std::ifstream in(file, std::ios::binary);
  char header[kDatabaseHeader.size()] = {};
  in.read(header, sizeof header);
  return in && std::string_view(header, sizeof header) == kDatabaseHeader;
}

// Tells a new, empty file (fresh) from our store and from anything else (broken).
bool check_schema(Attempt& attempt, bool& fresh) {
  std::int64_t version = 0;
  std::int64_t objects = 0;
  if (!query_int(attempt, "PRAGMA user_version", version)) return false;
  if (!query_int(attempt, "SELECT count(*) FROM sqlite_master", objects)) return false;
  fresh = version == 0 && objects == 0;
  if (fresh) return true;
  if (version != kSchemaVersion) {
    attempt.error = "not a store of this game (schema version " + std::to_string(version) + ")";
    attempt.file_is_broken = attempt.content_broken = true;
    return false;
  }
  // Preparing the load checks that the table has the columns we read.
  sqlite3_stmt* statement = nullptr;
  const int code = sqlite3_prepare_v2(attempt.db, kSelectAll, -1, &statement, nullptr);
  sqlite3_finalize(statement);
  if (code != SQLITE_OK) {
    fail(attempt, code, "not a store of this game");
    attempt.file_is_broken = attempt.content_broken = true;
    return false;
  }
  return true;
}

bool create_schema(Attempt& attempt) {
  const int code = sqlite3_exec(attempt.db, kCreateSchema, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    fail(attempt, code, "creating the store's table");
    sqlite3_exec(attempt.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

bool load_mirror(Attempt& attempt, const std::filesystem::path& file) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(attempt.db, kSelectAll, -1, &statement, nullptr);
  if (code != SQLITE_OK) {
    fail(attempt, code, "reading the entries");
    return false;
  }
  int skipped = 0;
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    if (!load_row(statement, attempt.mirror)) ++skipped;
  }
  sqlite3_finalize(statement);
  if (code != SQLITE_DONE) {
    fail(attempt, code, "reading the entries");
    return false;
  }
  if (skipped > 0) {
    // Single rows are outside input too; the rest of the store stays usable and a later write replaces them.
    platform::log("SettingsStore: skipped " + std::to_string(skipped) + " unreadable entries in " + file.string());
  }
  return true;
}

// Opens the connection and runs every check that can reject the file. They only read it, so a
// rejected file is moved aside exactly as it was found.
bool open_and_check(Attempt& attempt, const char* name, int flags, bool& fresh) {
  int code = sqlite3_open_v2(name, &attempt.db, flags | SQLITE_OPEN_EXRESCODE, nullptr);
  if (code != SQLITE_OK) {
    fail(attempt, code, "opening");
    return false;
  }
  sqlite3_extended_result_codes(attempt.db, 1);
  sqlite3_busy_timeout(attempt.db, kBusyTimeoutMs);
  // The first statement reads the header page: a damaged one shows here.
  if (!check_schema(attempt, fresh)) return false;
  std::string check;
  if (!query_text(attempt, "PRAGMA quick_check", check)) return false;
  if (check != "ok") {
    attempt.error = "damaged file (" + check + ")";
    attempt.file_is_broken = attempt.content_broken = true;
    return false;
  }
  return true;
}

// The steps of one open; on false, attempt says why and still holds what must be closed.
bool open_steps(Attempt& attempt, const std::filesystem::path& file) {
  // SQLite may delete a -wal file beside a file it cannot read, so garbage is turned away before
  // SQLite sees it; the journal is then kept too. An empty file is a new database.
  if (!has_database_header(file)) {
    attempt.error = "not a database file";
    attempt.file_is_broken = attempt.content_broken = true;
    return false;
  }
  bool fresh = false;
  if (!open_and_check(attempt, file.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, fresh)) return false;
  int code = SQLITE_OK;

  std::string journal_mode;
  if (!query_text(attempt, "PRAGMA journal_mode=WAL", journal_mode)) return false;
  if (journal_mode != "wal") {
    platform::log("SettingsStore: " + file.string() + " runs in journal mode " + journal_mode + " instead of wal");
  }
  // NORMAL rather than FULL: in WAL mode each commit has been handed to the OS (written to the
  // -wal file) before the write call returns, so killing the process at any moment loses nothing;
  // only an OS crash or power loss can drop the last commits, and even then the file stays intact.
  // FULL would add an fsync, milliseconds on the main thread, to every single store write.
  code = sqlite3_exec(attempt.db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    fail(attempt, code, "setting synchronous");
    return false;
  }
  if (fresh && !create_schema(attempt)) return false;
  if (!load_mirror(attempt, file)) return false;
  // SQLite opens a file it may not write (its mode, a read-only mount) read-only without a word.
  if (sqlite3_db_readonly(attempt.db, "main") == 1) {
    attempt.read_only = true;
    attempt.error = "the file is read-only";
    return true;
  }
  code = sqlite3_prepare_v3(attempt.db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &attempt.upsert, nullptr);
  if (code != SQLITE_OK) {
    fail(attempt, code, "preparing the write");
    return false;
  }
  return true;
}

Attempt try_open(const std::filesystem::path& file) {
  Attempt attempt;
  if (!open_steps(attempt, file)) close_attempt(attempt);
  return attempt;
}

// Reads the whole store through one connection opened with flags, then closes it.
bool read_through(Attempt& attempt, const std::string& name, int flags, const std::filesystem::path& file) {
  bool fresh = false;
  const bool read = open_and_check(attempt, name.c_str(), flags, fresh) && (fresh || load_mirror(attempt, file));
  close_attempt(attempt);
  return read;
}

// An SQLite URI for the file, with everything but plain path characters escaped.
std::string file_uri(const std::filesystem::path& file, const char* query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '-' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xf];
    }
  }
  return uri + "?" + query;
}

std::uintmax_t size_or_zero(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Reads the saved values of a store that cannot be opened for writing. A WAL store needs a
// writable -shm file beside it: a read-only connection manages when the journal files are
// there; with no journal the file alone holds everything and opens as immutable; otherwise
// the file and its journal are copied to a private temporary folder and read there.
bool read_saved_values(Attempt& attempt, const std::filesystem::path& file) {
  if (read_through(attempt, file.string(), SQLITE_OPEN_READONLY, file)) return true;
  if (attempt.content_broken) return false;
  attempt = Attempt{};
  const std::filesystem::path wal = file.string() + "-wal";
  if (size_or_zero(wal) == 0) {
    return read_through(attempt, file_uri(file, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, file);
  }
  std::error_code error;
  std::filesystem::path folder;
  for (const std::filesystem::path& temp : {std::filesystem::temp_directory_path(error), std::filesystem::path("/dev/shm")}) {
    std::string pattern = (temp / "amb-store-XXXXXX").string();
    if (!temp.empty() && ::mkdtemp(pattern.data()) != nullptr) {
      folder = pattern;
      break;
    }
  }
  if (folder.empty()) {
    attempt.error = "no temporary folder to read the journal in";
    return false;
  }
  const std::filesystem::path copy = folder / file.filename();
  bool read = false;
  // The copies must be writable for SQLite to replay the journal into its index.
  const auto writable = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  std::filesystem::copy_file(file, copy, error);
  if (!error) std::filesystem::permissions(copy, writable, error);
  if (!error) std::filesystem::copy_file(wal, copy.string() + "-wal", error);
  if (!error) std::filesystem::permissions(copy.string() + "-wal", writable, error);
  if (error) {
    attempt.error = "copying the store to read its journal: " + error.message();
  } else {
    read = read_through(attempt, copy.string(), SQLITE_OPEN_READWRITE, file);
  }
  std::filesystem::remove_all(folder, error);
  return read;
}

// Binds without copying. A null pointer would bind SQL NULL, so an empty view binds "" instead.
void bind_text(sqlite3_stmt* statement, int index, std::string_view text) {
  const char* bytes = text.empty() ? "" : text.data();
  sqlite3_bind_text(statement, index, bytes, static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string utc_stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

bool exists_at(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Renames the file and its -wal/-shm companions to <file>.broken-<stamp>[-n], keeping SQLite's
// naming so the moved copy can still be opened with its journal. Returns the new main path, or "".
std::filesystem::path move_aside(const std::filesystem::path& file, std::string& error_text) {
  const std::string base = file.string() + ".broken-" + utc_stamp();
  std::filesystem::path aside = base;
  for (int n = 1; exists_at(aside) || exists_at(aside.string() + "-wal"); ++n) {
    aside = base + "-" + std::to_string(n);
  }
  std::error_code error;
  std::filesystem::rename(file, aside, error);
  if (error) {
    error_text = "could not move " + file.string() + " aside: " + error.message();
    return {};
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::filesystem::path companion = file.string() + suffix;
    if (!exists_at(companion)) continue;
    std::filesystem::rename(companion, aside.string() + suffix, error);
    // A companion left behind would be read as the new store's journal, so it must not stay.
    if (error) {
      error_text = "could not move " + companion.string() + " aside: " + error.message();
      return {};
    }
  }
  return aside;
}

}  // namespace

void SqliteStore::kill_after_write(long n) {
  g_kill_after_write = n;
  g_writes_seen = 0;
}

SqliteStore::Result SqliteStore::open(const std::filesystem::path& given) {
  static const bool from_environment = [] {
    if (const char* n = std::getenv("AMB_STORE_KILL_AFTER_WRITE"); n != nullptr && g_kill_after_write == 0) {
      kill_after_write(std::strtol(n, nullptr, 10));
    }
    return true;
  }();
  (void)from_environment;
  Result result;
  // An absolute path keeps SQLite from ever reading a name like "file:..." as a URI.
  std::error_code path_error;
  const std::filesystem::path file = std::filesystem::absolute(given, path_error);
  if (path_error) {
    result.error = given.string() + ": " + path_error.message();
    return result;
  }
  Attempt attempt = try_open(file);
  // A store that cannot be written is still played with: never an empty store over saved progress.
  if ((attempt.db == nullptr && !attempt.content_broken && std::filesystem::is_regular_file(file, path_error)) ||
      attempt.read_only) {
    const std::string why = attempt.error;
    close_attempt(attempt);
    Attempt reading;
    if (attempt.read_only) reading.mirror = std::move(attempt.mirror);
    if (attempt.read_only || read_saved_values(reading, file)) {
      platform::log("SettingsStore: " + file.string() + " cannot be written (" + why +
                    "); playing with the saved progress, but progress from now on is not saved");
      result.store.reset(new SqliteStore(file, nullptr, nullptr, std::move(reading.mirror)));
      result.read_only = true;
      return result;
    }
    // Unreadable as well: on as before, with the reason of the first attempt.
  }
  if (attempt.db == nullptr && attempt.file_is_broken && exists_at(file)) {
    std::string move_error;
    result.moved_aside = move_aside(file, move_error);
    if (result.moved_aside.empty()) {
      result.error = attempt.error + "; " + move_error;
      return result;
    }
    platform::log("SettingsStore: warning: " + file.string() + " could not be read (" + attempt.error +
                  "); moved it to " + result.moved_aside.string() + " and started an empty store");
    attempt = try_open(file);
  }
  if (attempt.db == nullptr) {
    result.error = file.string() + ": " + attempt.error;
    return result;
  }
  result.store.reset(new SqliteStore(file, attempt.db, attempt.upsert, std::move(attempt.mirror)));
  return result;
}

SqliteStore::SqliteStore(std::filesystem::path file, sqlite3* db, sqlite3_stmt* upsert, MemoryStore&& mirror)
    : file_(std::move(file)), db_(db), upsert_(upsert), mirror_(std::move(mirror)) {}

SqliteStore::~SqliteStore() {
  if (in_batch_) end_batch();
  sqlite3_finalize(upsert_);
  sqlite3_finalize(begin_);
  sqlite3_finalize(commit_);
  sqlite3_finalize(delete_);
  sqlite3_close_v2(db_);
}

void SqliteStore::report_failure(const std::string& what) {
  // The mirror still holds the value for this run; say so once, not on every write of a failing run.
  if (!write_failing_) platform::log("SettingsStore: could not save to " + file_.string() + ": " + what);
  write_failing_ = true;
  if (!told_ && on_save_failed_) {
    told_ = true;
    on_save_failed_(what);
  }
}

// Runs a statement of no parameters, prepared once and kept.
bool SqliteStore::run(sqlite3_stmt*& statement, const char* sql) {
  if (statement == nullptr &&
      sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    return false;
  }
  const int code = sqlite3_step(statement);
  sqlite3_reset(statement);
  return code == SQLITE_DONE;
}

void SqliteStore::begin_batch() {
  if (db_ == nullptr || in_batch_) return;
  // IMMEDIATE takes the write lock now, so the batch cannot fail half way for want of it.
  if (run(begin_, "BEGIN IMMEDIATE")) {
    in_batch_ = true;
  } else {
    // Kept as single writes, as without a batch; only the all-or-nothing is lost.
    report_failure(std::string("starting a transaction: ") + sqlite3_errmsg(db_));
  }
}

void SqliteStore::end_batch() {
  if (!in_batch_) return;
  in_batch_ = false;
  const bool broken = batch_broken_;
  batch_broken_ = false;
  if (sqlite3_get_autocommit(db_) != 0) return;  // already rolled back after a failed write
  if (!broken && run(commit_, "COMMIT")) {
    write_failing_ = false;
    return;
  }
  report_failure(std::string("keeping a transaction: ") + sqlite3_errmsg(db_));
  // Nothing of the batch reaches the file then, rather than a part of it.
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

template <typename Bind>
void SqliteStore::persist(std::string_view key, int kind, Bind&& bind) {
  if (db_ == nullptr || batch_broken_) return;  // read-only, or the rest of a batch that failed
  // SQLITE_STATIC: the key outlives the step, and copying it would cost an allocation per write.
  bind_text(upsert_, 1, key);
  sqlite3_bind_int(upsert_, 2, kind);
  bind(upsert_);
  const int code = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
  if (code == SQLITE_DONE) {
    if (!in_batch_) write_failing_ = false;
    count_write_for_faults();
    return;
  }
  report_failure(sqlite3_errmsg(db_));
  if (in_batch_) {
    // The writes before this one in the batch must not be kept alone.
    batch_broken_ = true;
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

std::optional<int> SqliteStore::read_int(std::string_view key) { return mirror_.read_int(key); }

void SqliteStore::write_int(std::string_view key, int value) {
  persist(key, kKindInt, [value](sqlite3_stmt* statement) { sqlite3_bind_int(statement, 3, value); });
  mirror_.write_int(key, value);
}

std::optional<float> SqliteStore::read_float(std::string_view key) { return mirror_.read_float(key); }

void SqliteStore::write_float(std::string_view key, float value) {
  // A double holds every float exactly, so the value reads back bit for bit.
  persist(key, kKindFloat, [value](sqlite3_stmt* statement) { sqlite3_bind_double(statement, 3, value); });
  mirror_.write_float(key, value);
}

std::optional<std::string> SqliteStore::read_string(std::string_view key) { return mirror_.read_string(key); }

void SqliteStore::write_string(std::string_view key, std::string_view value) {
  persist(key, kKindString, [value](sqlite3_stmt* statement) { bind_text(statement, 3, value); });
  mirror_.write_string(key, value);
}

void SqliteStore::remove(std::string_view key) {
  mirror_.remove(key);
  if (db_ == nullptr || batch_broken_) return;
  if (delete_ == nullptr && sqlite3_prepare_v3(db_, "DELETE FROM entries WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                               &delete_, nullptr) != SQLITE_OK) {
    report_failure(sqlite3_errmsg(db_));
    return;
  }
  bind_text(delete_, 1, key);
  const int code = sqlite3_step(delete_);
  sqlite3_reset(delete_);
  sqlite3_clear_bindings(delete_);
  if (code == SQLITE_DONE) return;
  report_failure(sqlite3_errmsg(db_));
  if (in_batch_) {
    batch_broken_ = true;
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

}  // namespace engine
