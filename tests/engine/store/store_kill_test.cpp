// The store keeps every write that returned, even when the process is killed with SIGKILL right after it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/store/sqlite_store.h"
#include "platform/settings_store.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::SettingsStore;
namespace fs = std::filesystem;

constexpr int kChildCouldNotOpen = 3;

// Installs the store the way the engine does, so the child writes through SettingsStore.
std::unique_ptr<engine::SqliteStore> install_store_or_exit(const fs::path& file) {
  engine::SqliteStore::Result result = engine::SqliteStore::open(file);
  if (!result) ::_exit(kChildCouldNotOpen);
  platform::set_store_backend(result.store.get());
  return std::move(result.store);
}

// Waits for the child and expects it to have died of SIGKILL rather than exiting.
void expect_killed(pid_t child) {
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(StoreKill, value_survives_sigkill_right_after_the_write) {
  test::TempFolder folder;
  const fs::path file = folder.path() / engine::kStoreFileName;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = install_store_or_exit(file);
    SettingsStore::set_int("coins", 4321);
    SettingsStore::set_float("volume", 0.7f);
    SettingsStore::set_string("GameOver", "LevelCompleted");
    ::raise(SIGKILL);
    ::_exit(5);
  }
  expect_killed(child);

  engine::SqliteStore::Result reopened = engine::SqliteStore::open(file);
  ASSERT_TRUE(reopened) << reopened.error;
  EXPECT_TRUE(reopened.moved_aside.empty());
  EXPECT_EQ(reopened.store->read_int("coins"), std::optional<int>(4321));
  EXPECT_EQ(reopened.store->read_float("volume"), std::optional<float>(0.7f));
  EXPECT_EQ(reopened.store->read_string("GameOver"), std::optional<std::string>("LevelCompleted"));
}

TEST(StoreKill, every_acknowledged_write_survives_a_kill_in_the_middle_of_writing) {
  test::TempFolder folder;
  const fs::path file = folder.path() / engine::kStoreFileName;
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    auto store = install_store_or_exit(file);
    // Keeps writing until killed; each byte on the pipe says one more pair of writes has returned.
    for (int i = 0;; ++i) {
      SettingsStore::set_int("counter", i);
      SettingsStore::set_string("label", "value " + std::to_string(i));
      const char ack = 1;
      if (::write(pipe_fds[1], &ack, 1) != 1) ::_exit(4);
    }
  }
  ::close(pipe_fds[1]);
  constexpr int kAcks = 150;
  int acked = 0;
  char ack = 0;
  while (acked < kAcks) {
    const ssize_t got = ::read(pipe_fds[0], &ack, 1);
    if (got < 0 && errno == EINTR) continue;
    ASSERT_EQ(got, 1) << "child stopped after " << acked << " writes";
    ++acked;
  }
  ::kill(child, SIGKILL);  // while the child is in the middle of more writes
  ::close(pipe_fds[0]);
  expect_killed(child);

  engine::SqliteStore::Result reopened = engine::SqliteStore::open(file);
  ASSERT_TRUE(reopened) << reopened.error;
  EXPECT_TRUE(reopened.moved_aside.empty());
  const std::optional<int> counter = reopened.store->read_int("counter");
  ASSERT_TRUE(counter.has_value());
  EXPECT_GE(*counter, kAcks - 1);
  // The label is the same round's or, if the kill fell between the two writes, the round before.
  const std::optional<std::string> label = reopened.store->read_string("label");
  ASSERT_TRUE(label.has_value());
  EXPECT_TRUE(*label == "value " + std::to_string(*counter) || *label == "value " + std::to_string(*counter - 1))
      << *label << " with counter " << *counter;
}

}  // namespace
