#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/program_counters.h"
#include "app/run_outcome.h"

// Every text, position and colour of the status screen, in the order it is drawn. Texts are
// code page 437 bytes.
namespace merivol::status_layout {

inline constexpr std::string_view kBanner =
    "\xC4 \xC4 \xC4\xC4=\xF0              \xF0=\xC4\xC4 \xC4 \xC4";  // ─ ─ ──=≡ … ≡=── ─ ─
inline constexpr std::string_view kTitle = "MERIVOL v1.1";
inline constexpr std::string_view kTopEdge =
    "\xD5\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB8";             // ╒═…═╕
inline constexpr std::string_view kLeftPiece = "\xCD\xCD\xCD\xCD\xCD\xCD\xB5";  // ══════╡
inline constexpr std::string_view kRightPiece = "\xC6\xCD\xCD\xCD\xCD\xCD\xCD";  // ╞══════
inline constexpr std::string_view kSide = "\xB3";                                // │
inline constexpr std::string_view kBottomEdge =
    "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBE";     // ╘═…═╛
inline constexpr std::string_view kBlock = "\xDB\xDB\xDB\xDB\xDB\xDB";  // ██████

inline constexpr std::int16_t kBackground = 0;

// One text put on the screen: locate, set the foreground where it changes, print_line. Each
// piece's call sites are in app/program_counters.h, in the same order.
struct Piece {
  std::int16_t row;
  std::int16_t column;
  std::int16_t foreground;  // kKeepForeground: no set_colors call
  std::string_view text;
};
inline constexpr std::int16_t kKeepForeground = -1;

// The first set_colors, with the background, comes before the screen is cleared.
inline constexpr std::int16_t kFirstForeground = 3;

inline constexpr std::array<Piece, 13> kFrame{{
    {1, 22, kKeepForeground, kBanner},
    {1, 31, 11, kTitle},
    {3, 18, 7, kTopEdge},
    {4, 12, 8, kLeftPiece},
    {6, 12, kKeepForeground, kLeftPiece},
    {4, 55, 7, kRightPiece},
    {6, 55, kKeepForeground, kRightPiece},
    {5, 18, 8, kSide},
    {5, 55, 7, kSide},
    {7, 18, 8, kBottomEdge},
    {4, 19, 9, "Files to Rotate:"},
    {5, 24, kKeepForeground, "Completion:"},
    {6, 21, kKeepForeground, "Error Message:"},
}};

// The value fields: count, completion (with the indicator blocks in its colour), message.
struct OutcomeTexts {
  std::int16_t count_foreground;
  std::string_view count;
  std::int16_t completion_foreground;
  std::string_view completion;
  std::int16_t message_foreground;
  std::string_view message;
};

inline constexpr std::array<std::string_view, 11> kRotatedCounts{
    {"", "", "2", "3", "4", "5", "6", "7", "8", "9", "10"}};

constexpr OutcomeTexts outcome_texts(const RunOutcome& outcome) {
  switch (outcome.kind) {
    case RunOutcome::Kind::kRotated:
      return {10, kRotatedCounts[static_cast<std::size_t>(outcome.rotated_count)],
              14, "Successful",
              15, "None"};
    case RunOutcome::Kind::kTooFewFiles:
      return {10, "1", 4, "ERROR", 7, "ONLY 1 FILE!!"};
    case RunOutcome::Kind::kNoConfigFile:
      break;
  }
  return {10, "?", 4, "ERROR", 7, "NO CONFIG FILE!!"};
}

// The value fields in the order they are filled, each in its own foreground; the indicator
// blocks take the completion field's.
constexpr std::array<Piece, 5> outcome_pieces(const RunOutcome& outcome) {
  const OutcomeTexts t = outcome_texts(outcome);
  return {{
      {4, 36, t.count_foreground, t.count},
      {5, 36, t.completion_foreground, t.completion},
      {5, 12, kKeepForeground, kBlock},
      {5, 56, kKeepForeground, kBlock},
      {6, 36, t.message_foreground, t.message},
  }};
}

// A piece sets its foreground exactly where its call sites have a set_colors.
template <std::size_t N>
constexpr bool sites_fit(const std::array<Piece, N>& pieces,
                         const std::array<call_site::PieceSites, N>& sites) {
  for (std::size_t k = 0; k < N; ++k) {
    if ((pieces[k].foreground != kKeepForeground) != (sites[k].colors != 0)) return false;
  }
  return true;
}
static_assert(sites_fit(kFrame, call_site::kFramePieces));
static_assert(sites_fit(outcome_pieces(RunOutcome::rotated(3)), call_site::kOutcomePieces));

}  // namespace merivol::status_layout
