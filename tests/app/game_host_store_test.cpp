// The player is told once when progress cannot be saved, and plays with the saved progress.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "app/game_host.h"
#include "engine/store/sqlite_store.h"
#include "platform/settings_store.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSkipped = 77;

// File modes stop everyone but root: as root, body runs in a child that has become nobody.
// Returns what body returned ("" when all was well), or "skip".
std::string as_player(const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(kSkipped);
    const std::string report = body();
    const ssize_t written = ::write(fds[1], report.data(), report.size());
    ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipped) return "skip";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child did not end well)";
  return report;
}

// Starts the host over the folder and reports what differs from the expected coins and toasts.
std::string start_and_check(const fs::path& data, int coins, const std::vector<std::string>& toasts) {
  test::LogRecorder log;
  app::HostConfig config;
  config.assets_dir = fs::path(AMB_SOURCE_DIR) / "assets";
  config.data_dir = data;
  std::string report;
  {
    app::GameHost host(config);
    if (platform::SettingsStore::get_int("coins") != coins) report += "coins are not the saved ones; ";
    platform::SettingsStore::set_int("coins", coins + 1);  // a write the run keeps to itself
    platform::SettingsStore::set_int("coins", coins + 2);
    if (host.device().toasts() != toasts) {
      report += "toasts:";
      for (const auto& toast : host.device().toasts()) report += " \"" + toast + "\"";
      report += "; ";
    }
  }
  if (log.count_containing("cannot be written") != (toasts.empty() ? 0 : 1)) report += "not logged once; ";
  return report;
}

TEST(GameHostStore, a_read_only_data_folder_plays_the_saved_progress_and_says_once_it_cannot_be_saved) {
  test::TempFolder top;
  const fs::path data = top.path() / "data";
  fs::create_directory(data);
  {
    engine::SqliteStore::Result result = engine::SqliteStore::open(data / engine::kStoreFileName);
    ASSERT_TRUE(result) << result.error;
    result.store->write_int("coins", 6040);
  }
  ::chmod(top.path().c_str(), 0755);
  ::chmod((data / engine::kStoreFileName).c_str(), 0444);
  ::chmod(data.c_str(), 0555);
  const std::string report = as_player([&] { return start_and_check(data, 6040, {app::kCannotSaveToast}); });
  ::chmod(data.c_str(), 0755);
  if (report == "skip") GTEST_SKIP() << "cannot become another user";
  EXPECT_EQ(report, "");

  // Writable again: the saved progress is there, untouched, and nobody is told anything.
  EXPECT_EQ(start_and_check(data, 6040, {}), "");
}

}  // namespace
