// Parse and rotation of the placement sequences.
#include "monetization/ad_sequence.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

namespace monetization {

namespace {

// Turns the comma-separated sequence text into integer codes, lays them out four to a placement,
// and gives the slot order for a counter value. parse_sequence_string splits the whole text first,
// then converts the pieces through parse_code; apply_sequences copies only the pieces counted as
// parsed. The functions share no state: everything passes through arguments and results.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool parse_code(std::string_view piece, int& out) {
  while (!piece.empty() && is_blank(piece.front())) piece.remove_prefix(1);
  while (!piece.empty() && is_blank(piece.back())) piece.remove_suffix(1);
  const bool plus = !piece.empty() && piece.front() == '+';
  if (plus) piece.remove_prefix(1);
  // from_chars accepts a minus but no plus, so the plus is stripped by hand; this refuses an empty
  // piece, a lone plus, "++5" and "+-5".
  if (piece.empty() || piece.front() == '+' || (plus && piece.front() == '-')) return false;
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // The end check refuses trailing characters: "12x" converts to 12 but stops at the x.
  if (ec != std::errc() || end != piece.data() + piece.size()) return false;
  out = value;
  return true;
}

SequenceParse parse_sequence_string(std::string_view text) {
  SequenceParse result;
  if (text.size() > kMaxSequenceLength) {
    result.error = std::to_string(text.size()) + " characters, more than " + std::to_string(kMaxSequenceLength);
    return result;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    // Empty pieces are kept: "1,,2" gives three, and an empty text gives one, which then fails to
    // parse.
    result.pieces.emplace_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                    : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  result.codes.assign(result.pieces.size(), 0);
  for (std::size_t j = 0; j < result.pieces.size(); ++j) {
    if (!parse_code(result.pieces[j], result.codes[j])) {
      result.error = "piece " + std::to_string(j) + " \"" + result.pieces[j] + "\" is not an integer";
      break;
    }
    ++result.parsed;
  }
  return result;
}

int apply_sequences(const SequenceParse& parse, std::array<AdSequence, kPlacementCount>& sequences) {
  // With 6 parsed pieces, placement 0 is filled and placement 1 gets only its slots 0 and 1.
  const int pieces = std::min(parse.parsed, kPlacementCount * 4);
  for (int j = 0; j < pieces; ++j)
    sequences[static_cast<std::size_t>(j / 4)][static_cast<std::size_t>(j % 4)] =
        parse.codes[static_cast<std::size_t>(j)];
  return pieces;
}

std::vector<int> rotation_slots(int counter, bool rewarded) {
  switch (counter) {
    case 0: return {0, 1, 2, 3};
    case 1: return {1, 2, 3, 0};
    case 2: return {2, 3, 0, 1};
    case 3: return rewarded ? std::vector<int>{3, 2, 1, 0} : std::vector<int>{3, 0, 1, 2};
    default: return {};
  }
}

}  // namespace monetization
