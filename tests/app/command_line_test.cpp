// The executable's options: values read as given, bad ones refused with a message naming the option.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

using Args = std::vector<std::string>;

// Flags such as --headless and --autoplay take no value, so --script directly after --headless is
// read as the next option.
TEST(CommandLine, options_take_their_values) {
  std::string error;
  auto line = app::parse_command_line({"--headless", "--script", "a.json", "--data-dir", "d", "--scene", "GamePlay",
                                       "--platform", "android", "--assets", "x", "--frames", "120", "--autoplay"},
                                      error);
  ASSERT_TRUE(line) << error;
  EXPECT_TRUE(line->headless);
  EXPECT_TRUE(line->autoplay);
  EXPECT_EQ(line->script, "a.json");
  EXPECT_EQ(line->data_dir, "d");
  EXPECT_EQ(line->scene, "GamePlay");
  EXPECT_EQ(line->platform, "android");
  EXPECT_EQ(line->assets, "x");
  EXPECT_EQ(line->frames, 120);

  // An empty list is valid and gives the defaults. data_dir is tested for being unset, so a caller
  // can tell a folder that was not given from one that was.
  auto defaults = app::parse_command_line({}, error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->frames, 600);
  EXPECT_FALSE(defaults->data_dir);
  EXPECT_EQ(defaults->platform, "desktop");
}

TEST(CommandLine, frame_counts_are_whole_numbers_within_range) {
  struct Case {
    const char* value;
    long frames;  // -1: refused
  };
  // The limits are inclusive: 0 and 100000000 pass, 100000001 does not. "5x", " 5" and "+3" are
  // texts strtol would take, at least in part, so the option needs a stricter reading. The last
  // value exceeds 64 bits and has to be refused, not wrapped or clamped.
  const Case cases[] = {{"0", 0},     {"1", 1},     {"100000000", 100000000}, {"-1", -1},
                        {"abc", -1},  {"5x", -1},   {" 5", -1},               {"", -1},
                        {"2.5", -1},  {"+3", -1},   {"100000001", -1},        {"99999999999999999999999", -1}};
  for (const Case& c : cases) {
    std::string error;
    auto line = app::parse_command_line({"--frames", c.value}, error);
    if (c.frames < 0) {
      EXPECT_FALSE(line) << c.value;
      // Only the option's name is required here; the tests below compare whole messages.
      EXPECT_THAT(error, testing::HasSubstr("--frames")) << c.value;
    } else {
      ASSERT_TRUE(line) << c.value << ": " << error;
      EXPECT_EQ(line->frames, c.frames);
    }
  }
}

TEST(CommandLine, bad_arguments_are_refused_with_what_is_wrong) {
  struct Case {
    Args args;
    const char* error;
  };
  // An option at the end of the list has no value, which is told apart from an empty value:
  // --scene alone and --data-dir followed by "" give different messages.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--headless", "-x"}, "unknown option -x"},
      {{"--scene"}, "--scene needs a value"},
      {{"--headless", "--frames"}, "--frames needs a value"},
      // An empty folder would mean the player's own data folder, or the working folder.
      {{"--data-dir", ""}, "--data-dir needs a value, got an empty one"},
      {{"--assets", ""}, "--assets needs a value, got an empty one"},
      {{"--script", ""}, "--script needs a value, got an empty one"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a message left by the case before cannot make this one
    // pass.
    std::string error;
    EXPECT_FALSE(app::parse_command_line(c.args, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(CommandLine, window_options_take_sizes_qualities_and_frame_counts) {
  struct Case {
    Args args;
    int width, height, quality;  // quality -1: not given
    long bench;
    const char* error;  // nullptr: accepted
  };
  // The first row states the defaults, 1280x720 with quality unset. 64x16384 lies on both limits
  // and passes, 63 is one too few; "01" is refused although its number is 1. In rows with an error
  // the numbers are fillers, since the loop moves on before comparing them.
  const Case cases[] = {
      {{}, 1280, 720, -1, 0, nullptr},
      {{"--size", "800x600", "--quality", "0", "--bench-frames", "300"}, 800, 600, 0, 300, nullptr},
      {{"--size", "64x16384", "--quality", "2"}, 64, 16384, 2, 0, nullptr},
      {{"--size", "800"}, 0, 0, 0, 0, "--size takes WIDTHxHEIGHT, each from 64 to 16384, got \"800\""},
      {{"--size", "800x"}, 0, 0, 0, 0, "--size takes WIDTHxHEIGHT, each from 64 to 16384, got \"800x\""},
      {{"--size", "63x600"}, 0, 0, 0, 0, "--size takes WIDTHxHEIGHT, each from 64 to 16384, got \"63x600\""},
      {{"--size", "800x600x2"}, 0, 0, 0, 0, "--size takes WIDTHxHEIGHT, each from 64 to 16384, got \"800x600x2\""},
      {{"--size", "-800x600"}, 0, 0, 0, 0, "--size takes WIDTHxHEIGHT, each from 64 to 16384, got \"-800x600\""},
      {{"--quality", "3"}, 0, 0, 0, 0, "--quality takes 0, 1 or 2, got \"3\""},
      {{"--quality", "01"}, 0, 0, 0, 0, "--quality takes 0, 1 or 2, got \"01\""},
      {{"--bench-frames", "-5"}, 0, 0, 0, 0, "--bench-frames takes a whole number from 0 to 100000000, got \"-5\""},
  };
  for (const Case& c : cases) {
    std::string error;
    auto line = app::parse_command_line(c.args, error);
    if (c.error) {
      EXPECT_FALSE(line) << c.error;
      EXPECT_EQ(error, c.error);
      continue;
    }
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->width, c.width);
    EXPECT_EQ(line->height, c.height);
    // Unset becomes -1, which keeps "not given" distinct from the valid quality 0.
    EXPECT_EQ(line->quality.value_or(-1), c.quality);
    EXPECT_EQ(line->bench_frames, c.bench);
  }
  std::string error;
  auto line = app::parse_command_line({"--fullscreen", "--screenshot", "out.png"}, error);
  ASSERT_TRUE(line) << error;
  EXPECT_TRUE(line->fullscreen);
  EXPECT_EQ(line->screenshot, "out.png");
}

// Arguments are read left to right and --help ends the checking: --bogus behind it goes unnoticed,
// while --bogus in front is refused before --help counts.
TEST(CommandLine, help_wins_over_what_follows_it) {
  std::string error;
  auto line = app::parse_command_line({"--help", "--bogus"}, error);
  ASSERT_TRUE(line) << error;
  EXPECT_TRUE(line->help);
  EXPECT_FALSE(app::parse_command_line({"--bogus", "--help"}, error));
}

}  // namespace
