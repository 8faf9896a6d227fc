// platform/files.h: names stay inside the data folder, and whole-file writes are never seen partial.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "engine/files/data_folder.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Exercises the platform file functions against a real folder on disk. Before each test the data
// folder is set to "data" inside a fresh temporary folder, which leaves room beside it for a file
// that must stay out of reach. Most tests write through write_file_atomic and then look at the
// result both through the platform calls and directly on disk. The last one forks a writer process
// and reads while it is rewriting the same file.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(engine::set_data_folder(data())); }
  fs::path data() const { return temp_.path() / "data"; }
  test::TempFolder temp_;
};

TEST_F(FilesTest, names_that_could_leave_the_data_folder_are_refused_with_a_log_line) {
  std::ofstream(temp_.path() / "outside.txt") << "secret";
  // The explicit length 3 keeps the zero byte inside the last name; built from the literal alone,
  // the string would end at "x". "a/.." stays inside but names the data folder itself.
  const std::string refused[] = {"",          "/etc/passwd", "../outside.txt", "a/../../outside.txt", "..",
                                 "a/..",      ".",           "sub/",           std::string("x\0y", 3)};
  for (const auto& name : refused) {
    SCOPED_TRACE(testing::PrintToString(name));
    test::LogRecorder log;
    EXPECT_FALSE(platform::write_file_atomic(name, "overwrite"));
    EXPECT_FALSE(platform::read_file_text(name).has_value());
    EXPECT_FALSE(platform::read_file_bytes(name).has_value());
    EXPECT_FALSE(platform::file_exists(name));
    EXPECT_FALSE(platform::delete_file(name));
    EXPECT_EQ(platform::data_file_path(name), "");
    // The six calls above log one refusal each; the recorder is new for every name, so counts do
    // not add up across names.
    EXPECT_EQ(log.count_containing("Files: refused"), 6) << testing::PrintToString(log.lines);
  }
  std::ifstream in(temp_.path() / "outside.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "secret");
}

TEST_F(FilesTest, plain_and_nested_names_write_and_read_back) {
  // Two dots are refused only as a whole path component, so "..hidden" and "a..b" pass. The folder
  // "cache" does not exist yet, so the write has to create it.
  const char* accepted[] = {"promo.json", "Icon_0.png", "cache/v0.mp4", "..hidden", "a..b", "./dot"};
  for (const char* name : accepted) {
    SCOPED_TRACE(name);
    const std::string text = std::string("content of ") + name;
    ASSERT_TRUE(platform::write_file_atomic(name, text));
    EXPECT_TRUE(platform::file_exists(name));
    EXPECT_EQ(platform::read_file_text(name), text);
    EXPECT_TRUE(fs::is_regular_file(data() / name));
  }
}

TEST_F(FilesTest, bytes_are_kept_exactly_including_zero_and_empty_files) {
  // Zero bytes in the middle and at the end catch handling as C strings, and 0x0d 0x0a catches
  // newline translation.
  const std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x00, 0x0d, 0x0a, 0xff, 0x00};
  ASSERT_TRUE(platform::write_file_atomic("Icon_1.png", bytes));
  EXPECT_EQ(platform::read_file_bytes("Icon_1.png"), bytes);
  ASSERT_TRUE(platform::write_file_atomic("empty.json", ""));
  EXPECT_TRUE(platform::file_exists("empty.json"));
  // An empty file gives an optional holding "", which differs from the nullopt of a failed read.
  EXPECT_EQ(platform::read_file_text("empty.json"), std::optional<std::string>(""));
}

TEST_F(FilesTest, write_over_a_longer_file_replaces_it_whole) {
  // 100000 bytes are followed by 7, so overwriting in place without truncating would leave a tail
  // of 'A's.
  ASSERT_TRUE(platform::write_file_atomic("promo.json", std::string(100000, 'A')));
  ASSERT_TRUE(platform::write_file_atomic("promo.json", "{\"v\":2}"));
  EXPECT_EQ(platform::read_file_text("promo.json"), std::optional<std::string>("{\"v\":2}"));
  // Only the target remains: no temporary is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(data())) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(FilesTest, temporary_left_by_a_killed_write_never_replaces_the_target) {
  ASSERT_TRUE(platform::write_file_atomic("promo.json", "old complete"));
  // What a write killed before its rename leaves: a temporary under our own process id, which
  // also takes the name the next write would pick first.
  const std::string leftover = ".promo.json.tmp-" + std::to_string(::getpid());
  // Suffixes 0 to 3 are taken, so the write below must succeed even if its own temporary name
  // collides with one of them.
  for (int n = 0; n < 4; ++n) std::ofstream(data() / (leftover + "-" + std::to_string(n))) << "partial";
  EXPECT_EQ(platform::read_file_text("promo.json"), std::optional<std::string>("old complete"));
  EXPECT_TRUE(platform::write_file_atomic("promo.json", "new complete"));
  EXPECT_EQ(platform::read_file_text("promo.json"), std::optional<std::string>("new complete"));
}

TEST_F(FilesTest, delete_removes_the_file_and_an_absent_file_counts_as_gone) {
  ASSERT_TRUE(platform::write_file_atomic("v0.mp4", "video"));
  EXPECT_TRUE(platform::delete_file("v0.mp4"));
  EXPECT_FALSE(platform::file_exists("v0.mp4"));
  // Created after the first delete, so it records only the calls made on the absent file.
  test::LogRecorder log;
  EXPECT_TRUE(platform::delete_file("v0.mp4"));
  EXPECT_FALSE(platform::read_file_bytes("v0.mp4").has_value());
  EXPECT_TRUE(log.lines.empty()) << "an absent file is not an error";
}

TEST_F(FilesTest, folders_are_neither_files_nor_deleted) {
  fs::create_directories(data() / "sub");
  test::LogRecorder log;
  EXPECT_FALSE(platform::file_exists("sub"));
  EXPECT_FALSE(platform::read_file_bytes("sub").has_value());
  EXPECT_FALSE(platform::delete_file("sub"));
  EXPECT_TRUE(fs::is_directory(data() / "sub"));
}

TEST_F(FilesTest, write_recreates_a_data_folder_removed_while_running) {
  fs::remove_all(data());
  EXPECT_TRUE(platform::write_file_atomic("promo.json", "{}"));
  EXPECT_EQ(platform::read_file_text("promo.json"), std::optional<std::string>("{}"));
}

// A file of one repeated byte, so any mix of two versions or a cut-off one is visible.
bool is_one_whole_version(const std::optional<std::vector<std::uint8_t>>& bytes, std::size_t size) {
  // The size is checked first because a cut-off file of one repeated byte would pass the loop
  // below.
  if (!bytes || bytes->size() != size) return false;
  for (std::uint8_t b : *bytes) {
    if (b != bytes->front()) return false;
  }
  return true;
}

TEST_F(FilesTest, reader_sees_only_whole_versions_while_the_writer_rewrites_and_is_killed) {
  constexpr std::size_t kSize = 256 << 10;
  int pipe_fds[2];
  // The pipe carries one byte from the child once the first version is in place; before that, a
  // read could find no file.
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    std::vector<std::uint8_t> bytes(kSize);
    // The loop has no end: the child leaves through _exit or the kill. The counter wraps from 255
    // to 0, so another byte is sent every 256 rounds, and the parent therefore keeps its read end
    // open until after the kill.
    for (std::uint8_t round = 0;; ++round) {
      std::fill(bytes.begin(), bytes.end(), round);
      if (!platform::write_file_atomic("v0.mp4", bytes)) ::_exit(3);
      const char ack = 1;
      if (round == 0 && ::write(pipe_fds[1], &ack, 1) != 1) ::_exit(4);
    }
  }
  ::close(pipe_fds[1]);
  char ack = 0;
  ssize_t got;
  do {
    // Since the parent has closed its own write end, a child that dies early makes this return 0
    // instead of blocking for ever. A read interrupted by a signal is repeated.
    got = ::read(pipe_fds[0], &ack, 1);
  } while (got < 0 && errno == EINTR);
  ASSERT_EQ(got, 1) << "writer failed before its first write";
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(is_one_whole_version(platform::read_file_bytes("v0.mp4"), kSize)) << "read " << i;
  }
  ::kill(child, SIGKILL);
  ::close(pipe_fds[0]);
  int status = 0;
  // Waiting here ensures the writer is gone before the last read, which then checks what the kill
  // left behind.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // If the child ended by itself, the message shows its code: 3 for a failed write, 4 for a failed
  // pipe write.
  ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
  EXPECT_TRUE(is_one_whole_version(platform::read_file_bytes("v0.mp4"), kSize));
}

}  // namespace
