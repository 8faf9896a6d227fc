// The remote ad sequence string: its parse into eight placement sequences, and the rotation of a sequence.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace monetization {

/// Four network codes, tried in rotated order by one placement.
using AdSequence = std::array<int, 4>;

inline constexpr int kPlacementCount = 8;
inline constexpr std::string_view kDefaultAdsSequence =
    "0,1,2,3,0,2,1,3,1,2,0,3,0,1,2,3,1,2,0,3,2,0,1,3,0,2,1,3,0,1,2,3";

/// What a parse of the sequence string found.
struct SequenceParse {
  std::vector<std::string> pieces;  // the comma-separated pieces, as written
  std::vector<int> codes;           // one per piece; pieces from the bad one on stay 0
  int parsed = 0;                   // pieces parsed before the first bad one (all when none is bad)
  std::string error;                // empty, or why the parse stopped
};

/// Longest sequence string read: 32 codes take under a hundred characters, so anything this long is not
/// a sequence and splitting it would only cost time and memory.
inline constexpr std::size_t kMaxSequenceLength = 1024;

/// Splits at every comma and parses each piece as a 32-bit decimal integer (sign and blanks allowed),
/// stopping at the first piece that is not one. A text longer than kMaxSequenceLength gives no piece.
SequenceParse parse_sequence_string(std::string_view text);

/// Puts each parsed piece into its slot: piece j goes to placement j / 4, slot j % 4. Slots without a
/// piece, or whose piece comes at or after the first bad one, keep their codes; pieces beyond the 32nd
/// are not used. Returns how many pieces took effect.
int apply_sequences(const SequenceParse& parse, std::array<AdSequence, kPlacementCount>& sequences);

/// The slots (0 to 3) a request tries for a counter value, in order; empty outside 0 to 3.
/// At counter 3 the rewarded placement walks the sequence backwards.
std::vector<int> rotation_slots(int counter, bool rewarded);

/// Parses one piece as a 32-bit decimal integer with optional sign and surrounding blanks.
bool parse_code(std::string_view piece, int& out);

}  // namespace monetization
