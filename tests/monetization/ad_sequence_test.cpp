// The remote ad sequence: which pieces parse, which placements take new codes, and the rotation orders.
#include <gtest/gtest.h>

#include "monetization/ad_sequence.h"
#include "monetization/network_b.h"

namespace {

using monetization::AdSequence;
using monetization::kPlacementCount;
using Sequences = std::array<AdSequence, kPlacementCount>;

// Checks the remote ad sequence from text to rotation, plus the reward message test of NetworkB.
// parse_sequence_string splits the text at commas and parse_code reads the pieces up to the first
// bad one. apply_sequences then writes the codes into placements of four slots each, in order, and
// leaves slots without a code as they were. rotation_slots separately gives the order in which the
// four slots are tried for a counter value.
TEST(AdSequence, pieces_parse_as_32_bit_integers_with_sign_and_blanks) {
  struct Case {
    const char* piece;
    bool ok;
    int value;
  };
  // Blanks are accepted around the number but not inside it or after its sign. The smallest int is
  // written as -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
  const Case cases[] = {
      {"0", true, 0},          {" 3 ", true, 3},       {"+2", true, 2},          {"-1", true, -1},
      {"\t7\n", true, 7},      {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"", false, 0},         {"  ", false, 0},         {"x", false, 0},
      {"1x", false, 0},        {"1.0", false, 0},      {"+-1", false, 0},        {"++1", false, 0},
      {"- 1", false, 0},       {"1 2", false, 0},      {"0x1", false, 0},
  };
  for (const Case& c : cases) {
    int value = 0;
    EXPECT_EQ(monetization::parse_code(c.piece, value), c.ok) << '"' << c.piece << '"';
    // The value is compared only for accepted pieces, so what parse_code leaves in it after a
    // failure is not part of the contract.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << '"' << c.piece << '"';
    }
  }
}

// Parses and applies the text over slots that all hold 9, a code no row's text contains, so a 9 in
// the result means the slot was not written. The count and the parse error come back through the
// reference parameters.
Sequences nines_then(std::string_view text, int& applied, std::string& error) {
  Sequences s{};
  for (auto& seq : s) seq = {9, 9, 9, 9};  // "previous" codes, to see which slots keep theirs
  auto parse = monetization::parse_sequence_string(text);
  error = parse.error;
  applied = monetization::apply_sequences(parse, s);
  return s;
}

TEST(AdSequence, each_piece_before_the_first_bad_one_fills_its_slot) {
  struct Case {
    std::string_view text;
    int applied;
    bool error;
    AdSequence main_menu;
    AdSequence pause_menu;
  };
  // An error does not undo the codes before it. In the row with x, six codes are applied: four
  // fill the main menu, two start the pause menu, and the valid codes after x are ignored.
  const Case cases[] = {
      {monetization::kDefaultAdsSequence, 32, false, {0, 1, 2, 3}, {0, 2, 1, 3}},
      {"3,2,1,0,1,0,3,2", 8, false, {3, 2, 1, 0}, {1, 0, 3, 2}},  // 8 codes: main menu and pause only
      {"3,2,1,0,1,0,3", 7, false, {3, 2, 1, 0}, {1, 0, 3, 9}},    // the missing fourth piece keeps its code
      {"3,2,1,0,1,0,x,3,1,1,1,1", 6, true, {3, 2, 1, 0}, {1, 0, 9, 9}},  // stops at the bad piece
      {"1,x,2,3", 1, true, {1, 9, 9, 9}, {9, 9, 9, 9}},
      {"", 0, true, {9, 9, 9, 9}, {9, 9, 9, 9}},     // one empty piece
      {"0,1,2,3,", 4, true, {0, 1, 2, 3}, {9, 9, 9, 9}},  // trailing comma: an empty fifth piece
  };
  for (const Case& c : cases) {
    int applied = -1;
    std::string error;
    Sequences s = nines_then(c.text, applied, error);
    EXPECT_EQ(applied, c.applied) << c.text;
    EXPECT_EQ(!error.empty(), c.error) << c.text;
    EXPECT_EQ(s[0], c.main_menu) << c.text;
    EXPECT_EQ(s[1], c.pause_menu) << c.text;
    // Starts at the first placement that received no code, rounding up so a partly filled one is
    // skipped. With 7 codes, (7 + 3) / 4 = 2, so placements 2 and up must be untouched; with 32 it
    // is 8 and the loop has nothing to check.
    for (std::size_t p = static_cast<std::size_t>((c.applied + 3) / 4); p < s.size(); ++p) {
      EXPECT_EQ(s[p], (AdSequence{9, 9, 9, 9})) << c.text << " placement " << p;
    }
  }
}

TEST(AdSequence, pieces_beyond_the_32nd_are_parsed_but_fill_nothing) {
  std::string text(monetization::kDefaultAdsSequence);
  text += ",3,3,3,3,3,3,3,3";
  auto parse = monetization::parse_sequence_string(text);
  ASSERT_EQ(parse.codes.size(), 40u);
  EXPECT_EQ(parse.parsed, 40);
  Sequences s{};
  EXPECT_EQ(monetization::apply_sequences(parse, s), 32);
  // The last placement must keep its own codes from the default text; the extra 3s neither wrap
  // round nor overwrite it.
  EXPECT_EQ(s[7], (AdSequence{0, 1, 2, 3}));
  EXPECT_EQ(s[5], (AdSequence{2, 0, 1, 3}));
}

TEST(AdSequence, text_beyond_the_length_limit_gives_no_piece) {
  // The default sequence padded with blanks to exactly the limit still parses; one character more does not.
  std::string at_limit(monetization::kDefaultAdsSequence);
  at_limit.resize(monetization::kMaxSequenceLength, ' ');
  auto parse = monetization::parse_sequence_string(at_limit);
  EXPECT_EQ(parse.parsed, 32);
  EXPECT_TRUE(parse.error.empty()) << parse.error;

  // Covers one character too many in valid text, one too many in bare commas, and a very long
  // text. The limit applies before splitting, so even the list of pieces stays empty.
  for (const std::string& text : {at_limit + " ", std::string(monetization::kMaxSequenceLength + 1, ','),
                                  std::string(5'000'000, ',')}) {
    auto over = monetization::parse_sequence_string(text);
    EXPECT_TRUE(over.pieces.empty());
    EXPECT_TRUE(over.codes.empty());
    EXPECT_EQ(over.parsed, 0);
    EXPECT_EQ(over.error, std::to_string(text.size()) + " characters, more than 1024");
    Sequences s{};
    for (auto& seq : s) seq = {9, 9, 9, 9};
    EXPECT_EQ(monetization::apply_sequences(over, s), 0);
    EXPECT_EQ(s[0], (AdSequence{9, 9, 9, 9}));
  }
}

// A counter n from 0 to 3 starts at slot n and wraps round, so 2 gives 2, 3, 0, 1. With the flag
// set, only counter 3 changes, counting down instead. A counter outside 0..3 gives an empty list.
TEST(AdSequence, rotation_orders_differ_only_at_counter_3) {
  using V = std::vector<int>;
  EXPECT_EQ(monetization::rotation_slots(0, false), (V{0, 1, 2, 3}));
  EXPECT_EQ(monetization::rotation_slots(1, false), (V{1, 2, 3, 0}));
  EXPECT_EQ(monetization::rotation_slots(2, false), (V{2, 3, 0, 1}));
  EXPECT_EQ(monetization::rotation_slots(3, false), (V{3, 0, 1, 2}));
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(monetization::rotation_slots(n, true), monetization::rotation_slots(n, false));
  }
  EXPECT_EQ(monetization::rotation_slots(3, true), (V{3, 2, 1, 0}));
  EXPECT_TRUE(monetization::rotation_slots(4, false).empty());
  EXPECT_TRUE(monetization::rotation_slots(-1, true).empty());
}

// The marker may sit inside a longer first field, and fields past the third are allowed. The
// number may have blanks around it or be negative, but an empty or worded second field is refused.
TEST(NetworkBMessages, approval_needs_the_marker_three_fields_and_a_number_second) {
  struct Case {
    const char* message;
    bool approves;
  };
  const Case cases[] = {
      {"REWARDAPPROVEDINFO|1|reward", true},
      {"REWARDAPPROVEDINFO| 25 |coins|extra", true},
      {"xREWARDAPPROVEDINFOx|-3|coins", true},
      {"REWARDAPPROVEDINFO|1", false},
      {"REWARDAPPROVEDINFO|one|reward", false},
      {"REWARDAPPROVEDINFO||reward", false},
      {"REWARDEDCLOSED|1|rewarded", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(monetization::NetworkB::is_reward_approval(c.message), c.approves) << c.message;
  }
}

}  // namespace
