// The persistent SettingsStore backend: one SQLite file in WAL mode, read through an in-memory mirror.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/store/memory_store.h"
#include "platform/settings_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The store's file name inside the data folder.
inline constexpr std::string_view kStoreFileName = "settings.db";

class SqliteStore final : public platform::KeyValueStore {
 public:
  struct Result {
    std::unique_ptr<SqliteStore> store;  // null when the store could not be opened at all
    std::string error;                   // why, when store is null
    std::filesystem::path moved_aside;   // where an unreadable old file was put, if one was found
    bool read_only = false;              // the saved values were read but nothing can be written back
    explicit operator bool() const { return store != nullptr; }
  };

  /// Opens or creates the store file. A file that cannot be read as our store is moved aside
  /// (kept, with its -wal/-shm files), a warning is logged, and the store starts empty.
  /// A file that can be read but not written (a read-only folder or file, a full disk) opens
  /// read-only: its values are played with, writes stay in memory, and one line is logged.
  /// Other failures (no folder, a file that cannot even be read) come back in error, unlogged.
  static Result open(const std::filesystem::path& file);

  /// Fault tests: the process kills itself (SIGKILL) right after the nth row write of any store
  /// reaches SQLite, counted from this call; 0 never. A run started with the environment variable
  /// AMB_STORE_KILL_AFTER_WRITE=n does the same from its first open.
  static void kill_after_write(long n);

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // Reads come from the mirror only; writes go to the mirror and to the file at once.
  std::optional<int> read_int(std::string_view key) override;
  void write_int(std::string_view key, int value) override;
  std::optional<float> read_float(std::string_view key) override;
  void write_float(std::string_view key, float value) override;
  std::optional<std::string> read_string(std::string_view key) override;
  void write_string(std::string_view key, std::string_view value) override;
  void remove(std::string_view key) override;
  // One SQLite transaction (BEGIN IMMEDIATE ... COMMIT) around the writes in between.
  void begin_batch() override;
  void end_batch() override;

  const std::filesystem::path& file() const { return file_; }
  std::size_t size() const { return mirror_.size(); }
  /// True when nothing written reaches the file (it opened read-only).
  bool read_only() const { return db_ == nullptr; }
  /// Called once, with the reason, the first time a write cannot be kept (a full disk, say).
  void on_save_failed(std::function<void(const std::string&)> handler) { on_save_failed_ = std::move(handler); }

 private:
  SqliteStore(std::filesystem::path file, sqlite3* db, sqlite3_stmt* upsert, MemoryStore&& mirror);
  // Binds the value with bind(upsert_) and runs the statement; logs the first of a run of failures.
  template <typename Bind>
  void persist(std::string_view key, int kind, Bind&& bind);
  void report_failure(const std::string& what);
  bool run(sqlite3_stmt*& statement, const char* sql);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  MemoryStore mirror_;
  bool write_failing_ = false;
  bool in_batch_ = false;      // a transaction is open on the file
  bool batch_broken_ = false;  // a write of this batch failed: the rest of it is not written either
  bool told_ = false;
  std::function<void(const std::string&)> on_save_failed_;
};

}  // namespace engine
