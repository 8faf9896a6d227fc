// Where the data folder is: the override, then the XDG rules; created on demand; leftovers of killed writes cleared.
#include "engine/files/data_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/temp_folder.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;
using engine::DataDirEnv;

// Checks how the data folder is chosen, created and tidied. The path rules are tested as a table
// on resolve_data_dir, which gets its environment as a value, so no real variables are touched.
// The other tests call set_data_folder on temporary folders and look at the disk, the persistent
// path and the recorded log lines.
struct ResolveCase {
  const char* what;
  std::optional<fs::path> override_dir;
  DataDirEnv env;
  std::optional<fs::path> expected;
};

TEST(DataFolder, resolves_override_then_xdg_data_home_then_home) {
  // A relative override is expected under the current folder and normalised: "saves/../data"
  // becomes cwd / "data".
  const fs::path cwd = fs::current_path();
  const ResolveCase cases[] = {
      {"override wins over everything", fs::path("/srv/saves"), {"/xdg", "/home/p"}, fs::path("/srv/saves")},
      {"relative override is made absolute", fs::path("saves/../data"), {"/xdg", "/home/p"}, cwd / "data"},
      {"xdg data home", std::nullopt, {"/xdg/share", "/home/p"}, fs::path("/xdg/share/ambulance-rescue")},
      {"relative xdg data home is ignored", std::nullopt, {"share", "/home/p"},
       fs::path("/home/p/.local/share/ambulance-rescue")},
      {"home when xdg is unset", std::nullopt, {std::nullopt, "/home/p/"},
       fs::path("/home/p/.local/share/ambulance-rescue")},
      {"empty override counts as none", fs::path(), {std::nullopt, "/home/p"},
       fs::path("/home/p/.local/share/ambulance-rescue")},
      {"no home at all", std::nullopt, {std::nullopt, std::nullopt}, std::nullopt},
      {"relative home is no home", std::nullopt, {std::nullopt, "p"}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::resolve_data_dir(c.override_dir, c.env), c.expected) << c.what;
  }
}

TEST(DataFolder, set_data_folder_creates_missing_folders_and_is_the_persistent_path) {
  test::TempFolder temp;
  // None of the three levels below the temporary folder exists yet, so a single-level create would
  // fail.
  const fs::path folder = temp.path() / "a" / "b" / "ambulance-rescue";
  ASSERT_TRUE(engine::set_data_folder(folder));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(platform::persistent_data_path(), folder.string());
  EXPECT_EQ(platform::data_file_path("promo.json"), (folder / "promo.json").string());
}

TEST(DataFolder, folder_that_cannot_be_created_is_reported_and_logged) {
  test::TempFolder temp;
  // A regular file stands where a parent folder is needed, so "file/data" cannot be created.
  std::ofstream(temp.path() / "file") << "x";
  test::LogRecorder log;
  EXPECT_FALSE(engine::set_data_folder(temp.path() / "file" / "data"));
  EXPECT_EQ(log.count_containing("cannot create"), 1);
}

TEST(DataFolder, leftovers_of_dead_writers_are_removed_at_start_and_the_rest_is_kept) {
  test::TempFolder temp;
  // A process id that certainly has no running process: a child that has exited and been reaped.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit leaves at once, without running the exit handlers or flushing the stdio buffers the
  // child copied from the test process.
  if (child == 0) ::_exit(0);
  // Until it is waited for, an exited child is a zombie that still holds its process id and would
  // look alive.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);

  const std::string dead = std::to_string(child);
  const std::string alive = std::to_string(::getpid());
  // Near misses of the temporary name: no process id after "tmp-", an id that is not a number
  // ("12a"), and no leading dot.
  const char* kept[] = {"promo.json", ".hidden", ".promo.json.tmp-", ".x.tmp-12a-0", "y.tmp-1-0"};
  const std::string removed[] = {".promo.json.tmp-" + dead + "-0", ".Icon_0.png.tmp-" + dead + "-17"};
  const std::string own = ".video.mp4.tmp-" + alive + "-3";  // this process's own write in progress
  for (const char* name : kept) std::ofstream(temp.path() / name) << "keep";
  for (const auto& name : removed) std::ofstream(temp.path() / name) << "partial";
  std::ofstream(temp.path() / own) << "in progress";

  test::LogRecorder log;
  ASSERT_TRUE(engine::set_data_folder(temp.path()));
  // One summary line for both entries of removed, not a line per file.
  EXPECT_EQ(log.count_containing("removed 2 unfinished writes"), 1) << testing::PrintToString(log.lines);
  for (const char* name : kept) EXPECT_TRUE(fs::exists(temp.path() / name)) << name;
  for (const auto& name : removed) EXPECT_FALSE(fs::exists(temp.path() / name)) << name;
  EXPECT_TRUE(fs::exists(temp.path() / own));
}

}  // namespace
