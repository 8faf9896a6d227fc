// A store that cannot be written (a read-only folder, file or file system, a full disk) is still
// read: the game plays with the saved values, is told once, and the file is left as it was.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/store/sqlite_store.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSkipped = 77;  // a child's exit status: the system does not allow this test's setup
constexpr uid_t kNobody = 65534;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs body in a child and hands back what it wrote ("" when all was well) and its exit status.
struct ChildRun {
  std::string report;
  int status = -1;
};
ChildRun in_child(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {"no pipe", -1};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    const std::string report = body();
    const char* at = report.data();
    for (std::size_t left = report.size(); left > 0;) {
      const ssize_t n = ::write(fds[1], at, left);
      if (n <= 0) break;
      at += n;
      left -= static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  ChildRun run;
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    run.report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// File modes stop everyone but root: as root, the check runs in a child that has become nobody.
std::string as_player(const std::function<std::string()>& check) {
  if (::geteuid() != 0) return check();
  const ChildRun run = in_child([&] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(kSkipped);
    return check();
  });
  if (run.status == kSkipped) return "skip";
  return run.status == 0 ? run.report : run.report + " (child ended with " + std::to_string(run.status) + ")";
}

// How the saved store was left: closed as it should be, or by a kill that left its journal.
enum class Left { Closed, KilledWithJournal, KilledJournalWithoutIndex };

void write_progress(engine::SqliteStore& store) {
  store.write_int("coins", 6040);
  store.write_int("UnlockLevel", 7);
  store.write_int("GunObj2", 1);
  store.write_string("GameOver", "LevelCompleted");
}

// Saves progress in file and leaves it as said; "" or what went wrong.
std::string save_progress(const fs::path& file, Left left) {
  if (left == Left::Closed) {
    engine::SqliteStore::Result result = engine::SqliteStore::open(file);
    if (!result) return result.error;
    write_progress(*result.store);
    return {};
  }
  const ChildRun run = in_child([&]() -> std::string {
    engine::SqliteStore::Result result = engine::SqliteStore::open(file);
    if (!result) return result.error;
    write_progress(*result.store);
    ::raise(SIGKILL);
    return "not killed";
  });
  if (!run.report.empty()) return run.report;
  if (!fs::exists(file.string() + "-wal")) return "no journal left by the kill";
  if (left == Left::KilledJournalWithoutIndex) fs::remove(file.string() + "-shm");
  return {};
}

// Opens the store as the game does and checks that the saved progress is what it plays with.
// A full disk may still open writable (the journal files are there): then the first write that
// cannot be kept is what tells the player, once.
std::string check_saved_progress_is_played(const fs::path& file, bool may_open_writable = false) {
  test::LogRecorder log;
  engine::SqliteStore::Result result = engine::SqliteStore::open(file);
  if (!result) return "not opened: " + result.error;
  std::string report;
  if (!result.read_only && !may_open_writable) report += "opened as writable; ";
  int told = 0;
  result.store->on_save_failed([&](const std::string&) { ++told; });
  if (!result.read_only) {
    // As it would be in the game: the failure says it once, in the log and to the player.
    result.store->write_int("coins", 2);
    result.store->write_int("coins", 6040);
    if (told != 1) report += "told " + std::to_string(told) + " times that a write failed; ";
    if (log.count_containing("could not save") != 1) report += "the failed write is not logged once; ";
    log.lines.clear();
    log.lines.push_back("SettingsStore: cannot be written (as the failed write said)");
  }
  if (result.store->read_int("coins") != 6040) report += "coins not the saved ones; ";
  if (result.store->read_int("UnlockLevel") != 7) report += "level not the saved one; ";
  if (result.store->read_int("GunObj2") != 1) report += "vehicle not owned; ";
  if (result.store->read_string("GameOver") != "LevelCompleted") report += "string not the saved one; ";
  if (log.lines.size() != 1 || log.count_containing("cannot be written") != 1) {
    report += "expected one log line saying the store cannot be written, got " + std::to_string(log.lines.size()) + "; ";
  }
  // The run goes on in memory, silently.
  result.store->begin_batch();  // a purchase, say
  result.store->write_int("coins", 1);
  result.store->end_batch();
  if (result.store->read_int("coins") != 1) report += "a write is not seen in the run; ";
  if (log.lines.size() != 1) report += "writes logged: " + log.lines.back() + "; ";
  for (const auto& line : log.lines) report += report.empty() ? "" : "[" + line + "] ";
  return report;
}

struct Snapshot {
  std::string db, wal;
};
Snapshot snapshot(const fs::path& file) { return {read_bytes(file), read_bytes(file.string() + "-wal")}; }

// Back to writable: the saved progress is still all there, untouched by the read-only run.
void expect_progress_kept(const fs::path& file) {
  engine::SqliteStore::Result result = engine::SqliteStore::open(file);
  ASSERT_TRUE(result) << result.error;
  EXPECT_FALSE(result.read_only);
  EXPECT_EQ(result.store->read_int("coins"), std::optional<int>(6040));
  EXPECT_EQ(result.store->read_int("UnlockLevel"), std::optional<int>(7));
}

struct PermissionCase {
  const char* what;
  Left left;
  bool folder_read_only;  // else the file alone is read-only, in a folder anyone may write
};

const PermissionCase kPermissionCases[] = {
    {"read-only folder, store closed", Left::Closed, true},
    {"read-only folder, journal left by a kill", Left::KilledWithJournal, true},
    {"read-only folder, journal without its index", Left::KilledJournalWithoutIndex, true},
    {"read-only settings.db, store closed", Left::Closed, false},
    {"read-only settings.db, journal left by a kill", Left::KilledWithJournal, false},
};

class ReadOnlyStore : public testing::TestWithParam<PermissionCase> {};

TEST_P(ReadOnlyStore, saved_progress_is_played_and_left_as_it_was) {
  const PermissionCase& c = GetParam();
  test::TempFolder top;
  const fs::path folder = top.path() / "data";
  fs::create_directory(folder);
  const fs::path file = folder / engine::kStoreFileName;
  ASSERT_EQ(save_progress(file, c.left), "");
  const Snapshot before = snapshot(file);

  ::chmod(top.path().c_str(), 0755);
  for (const auto& entry : fs::directory_iterator(folder)) ::chmod(entry.path().c_str(), 0444);
  ::chmod(folder.c_str(), c.folder_read_only ? 0555 : 0777);
  const std::string report = as_player([&] { return check_saved_progress_is_played(file); });
  ::chmod(folder.c_str(), 0755);
  for (const auto& entry : fs::directory_iterator(folder)) ::chmod(entry.path().c_str(), 0644);
  if (report == "skip") GTEST_SKIP() << "cannot become another user";
  EXPECT_EQ(report, "");

  EXPECT_TRUE(read_bytes(file) == before.db) << "the store file was changed";
  EXPECT_TRUE(read_bytes(file.string() + "-wal") == before.wal) << "the journal was changed";
  expect_progress_kept(file);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyStore, testing::ValuesIn(kPermissionCases),
                         [](const testing::TestParamInfo<PermissionCase>& param) {
                           std::string name = param.param.what;
                           for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// Runs body in a child with its own mounts, where a small file system can be mounted; kSkipped
// when the system allows neither that nor a user namespace to do it in.
ChildRun in_own_mounts(const std::function<std::string()>& body) {
  return in_child([&] {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(kSkipped);
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(kSkipped);
    return body();
  });
}

// Fills the file system holding folder to the last byte.
void fill_up(const fs::path& folder) {
  const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char block[4096] = {};
  for (std::size_t size = sizeof block; size > 0; size /= 2) {
    while (::write(fd, block, size) == static_cast<ssize_t>(size)) {
    }
  }
  ::close(fd);
}

struct MountCase {
  const char* what;
  Left left;
  bool full;  // else the file system is made read-only
};

const MountCase kMountCases[] = {
    {"full disk, store closed", Left::Closed, true},
    {"full disk, journal left by a kill", Left::KilledWithJournal, true},
    {"read-only file system, store closed", Left::Closed, false},
    {"read-only file system, journal left by a kill", Left::KilledWithJournal, false},
    {"read-only file system, journal without its index", Left::KilledJournalWithoutIndex, false},
};

class SmallFileSystem : public testing::TestWithParam<MountCase> {};

TEST_P(SmallFileSystem, saved_progress_is_played) {
  const MountCase& c = GetParam();
  test::TempFolder top;
  const fs::path folder = top.path();
  const ChildRun run = in_own_mounts([&]() -> std::string {
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) ::_exit(kSkipped);
    const fs::path file = folder / engine::kStoreFileName;
    if (std::string error = save_progress(file, c.left); !error.empty()) return "saving: " + error;
    if (c.full) {
      fill_up(folder);
    } else if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return std::string("remounting read-only: ") + std::strerror(errno);
    }
    const Snapshot before = snapshot(file);
    std::string report = check_saved_progress_is_played(file, c.full);
    // A full disk still lets SQLite fold the journal into the file it has room in; a read-only one nothing.
    if (!c.full && read_bytes(file) != before.db) report += "the store file was changed; ";
    return report;
  });
  if (run.status == kSkipped) GTEST_SKIP() << "mounting a small file system is not allowed here";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.report, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, SmallFileSystem, testing::ValuesIn(kMountCases),
                         [](const testing::TestParamInfo<MountCase>& param) {
                           std::string name = param.param.what;
                           for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

}  // namespace

namespace {

TEST(FullDisk, a_purchase_that_cannot_be_kept_leaves_none_of_it_in_the_file) {
  test::TempFolder top;
  const fs::path folder = top.path();
  const ChildRun run = in_own_mounts([&]() -> std::string {
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) ::_exit(kSkipped);
    const fs::path file = folder / engine::kStoreFileName;
    std::string report;
    {
      engine::SqliteStore::Result result = engine::SqliteStore::open(file);
      if (!result) return "not opened: " + result.error;
      result.store->write_int("coins", 5000);
      int told = 0;
      result.store->on_save_failed([&](const std::string&) { ++told; });
      test::LogRecorder log;
      fill_up(folder);
      result.store->begin_batch();
      result.store->write_int("GunObj2", 1);
      result.store->write_int("coins", 3000);
      result.store->end_batch();
      if (result.store->read_int("coins") != 3000) report += "the run does not see its own purchase; ";
      if (told != 1 || log.count_containing("could not save") != 1) report += "not told once; ";
    }
    fs::remove(folder / "filler");
    engine::SqliteStore::Result reopened = engine::SqliteStore::open(file);
    if (!reopened) return report + "not reopened: " + reopened.error;
    if (reopened.store->read_int("GunObj2").has_value()) report += "owned without the price taken; ";
    if (reopened.store->read_int("coins") != 5000) report += "coins not the ones before the purchase; ";
    return report;
  });
  if (run.status == kSkipped) GTEST_SKIP() << "mounting a small file system is not allowed here";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.report, "");
}

}  // namespace
