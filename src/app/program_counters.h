#pragma once

#include <array>
#include <cstddef>

#include "errors/failure.h"

// The fixed number of every call site of the run sequence that can fail, the screen's
// included: this is the one table of them. A site that runs later in a run has a larger
// number; an error line names the site by it.
namespace merivol::call_site {

// Drawing the screen (app/status_layout.h): the first set_colors, then for each piece of the
// frame, in the order drawn, its locate and, where the foreground changes, its set_colors
// (0: the piece keeps the foreground and has none).
struct PieceSites {
  ProgramCounter locate;
  ProgramCounter colors;
};
inline constexpr ProgramCounter kFirstColors = 305;
inline constexpr std::array<PieceSites, 13> kFramePieces{{
    {331, 0},    // banner
    {350, 361},  // title
    {376, 387},  // top edge
    {402, 413},  // left piece, row 4
    {428, 0},    // left piece, row 6
    {441, 452},  // right piece, row 4
    {467, 0},    // right piece, row 6
    {480, 491},  // left side
    {506, 517},  // right side
    {532, 543},  // bottom edge
    {558, 569},  // "Files to Rotate:"
    {584, 0},    // "Completion:"
    {597, 0},    // "Error Message:"
}};

// Probing the default configuration file.
inline constexpr ProgramCounter kProbeOpen = 777;
inline constexpr ProgramCounter kProbeLength = 797;
inline constexpr ProgramCounter kProbeCloseEmpty = 820;
inline constexpr ProgramCounter kProbeDelete = 831;
inline constexpr ProgramCounter kProbeCloseNotEmpty = 841;

// Reading the configuration file.
inline constexpr ProgramCounter kOpenConfig = 865;
inline constexpr ProgramCounter kAtEndBeforeLine1 = 872;
inline constexpr ProgramCounter kReadLine1 = 888;
inline constexpr ProgramCounter kAtEndBeforeEntry1 = 937;
inline constexpr ProgramCounter kReadEntry1 = 953;
inline constexpr ProgramCounter kAtEndAfterEntry1 = 967;
inline constexpr ProgramCounter kAtEndBeforeEntry2 = 980;
inline constexpr ProgramCounter kReadEntry2 = 996;

// Entries 3 to 10: the sites for list length k = 2 to 9 before entry k+1 is read.
struct NextEntrySites {
  ProgramCounter at_end_ending_list;
  ProgramCounter at_end_before_entry;
  ProgramCounter read_entry;
};
inline constexpr std::array<NextEntrySites, 8> kNextEntry{{
    {1036, 1072, 1088},  // k = 2, entry 3
    {1128, 1141, 1157},  // k = 3, entry 4
    {1197, 1210, 1226},  // k = 4, entry 5
    {1266, 1279, 1295},  // k = 5, entry 6
    {1335, 1348, 1364},  // k = 6, entry 7
    {1404, 1417, 1433},  // k = 7, entry 8
    {1473, 1486, 1502},  // k = 8, entry 9
    {1542, 1555, 1571},  // k = 9, entry 10
}};
constexpr const NextEntrySites& next_entry_sites(int k) {
  return kNextEntry[static_cast<std::size_t>(k - 2)];
}

// The rename chain for n files: steps 1 to n from a base that grows with n, step n+1 last.
constexpr ProgramCounter rename_base(int n) {
  return static_cast<ProgramCounter>(10 * n * n + 50 * n + 1486);
}
constexpr ProgramCounter rename_step(int n, int step) {
  const auto offset = static_cast<ProgramCounter>(step <= n ? 20 * (step - 1) : 20 * (n - 1) + 19);
  return rename_base(n) + offset;
}

static_assert(rename_step(2, 1) == 1626 && rename_step(2, 2) == 1646 && rename_step(2, 3) == 1665);
static_assert(rename_step(10, 1) == 2986 && rename_step(10, 10) == 3166);
static_assert(rename_step(10, 11) == 3185);

// Making the renames of the chain durable: one site for every list length, after the last
// rename of the longest chain and before the outcome is filled in.
inline constexpr ProgramCounter kMakeRenamesDurable = 3200;

// Filling in the fields, after every other site: count, completion, the two blocks, message.
inline constexpr std::array<PieceSites, 5> kOutcomePieces{{
    {3221, 3232},  // count
    {3257, 3268},  // completion
    {3293, 0},     // left block
    {3306, 0},     // right block
    {3319, 3330},  // message
}};

namespace detail {

template <std::size_t N>
constexpr std::size_t site_count(const std::array<PieceSites, N>& pieces) {
  std::size_t count = 0;
  for (const PieceSites& piece : pieces) count += piece.colors != 0 ? 2 : 1;
  return count;
}

constexpr std::size_t rename_site_count() {
  std::size_t count = 0;
  for (int n = 2; n <= 10; ++n) count += static_cast<std::size_t>(n + 1);
  return count;
}

inline constexpr std::size_t kSiteCount = 1 + site_count(kFramePieces) + 13 +
                                          3 * kNextEntry.size() + rename_site_count() + 1 +
                                          site_count(kOutcomePieces);

}  // namespace detail

// Every site above, in the order a run reaches them (the rename chains by list length).
constexpr std::array<ProgramCounter, detail::kSiteCount> every_site() {
  std::array<ProgramCounter, detail::kSiteCount> sites{};
  std::size_t next = 0;
  auto add = [&](ProgramCounter pc) { sites[next++] = pc; };
  auto add_pieces = [&](const auto& pieces) {
    for (const PieceSites& piece : pieces) {
      add(piece.locate);
      if (piece.colors != 0) add(piece.colors);
    }
  };
  add(kFirstColors);
  add_pieces(kFramePieces);
  for (ProgramCounter pc :
       {kProbeOpen, kProbeLength, kProbeCloseEmpty, kProbeDelete, kProbeCloseNotEmpty, kOpenConfig,
        kAtEndBeforeLine1, kReadLine1, kAtEndBeforeEntry1, kReadEntry1, kAtEndAfterEntry1,
        kAtEndBeforeEntry2, kReadEntry2}) {
    add(pc);
  }
  for (const NextEntrySites& entry : kNextEntry) {
    add(entry.at_end_ending_list);
    add(entry.at_end_before_entry);
    add(entry.read_entry);
  }
  for (int n = 2; n <= 10; ++n) {
    for (int step = 1; step <= n + 1; ++step) add(rename_step(n, step));
  }
  add(kMakeRenamesDurable);
  add_pieces(kOutcomePieces);
  return sites;
}

// Distinct, below 65536, and larger for a site that comes later.
constexpr bool rises_below_65536(const std::array<ProgramCounter, detail::kSiteCount>& sites) {
  for (std::size_t k = 1; k < sites.size(); ++k) {
    if (sites[k - 1] >= sites[k]) return false;
  }
  return sites.front() > 0 && sites.back() < 65536;
}
static_assert(rises_below_65536(every_site()));

}  // namespace merivol::call_site
