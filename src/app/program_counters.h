#pragma once

#include <array>

#include "errors/failure.h"

// The fixed number of every call site of the run sequence that can fail. A site that runs
// later in a run has a larger number; an error line names the site by it.
namespace merivol::call_site {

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
constexpr const NextEntrySites& next_entry_sites(int k) { return kNextEntry[k - 2]; }

// The rename chain for n files: steps 1 to n from a base that grows with n, step n+1 last.
constexpr ProgramCounter rename_base(int n) {
  return static_cast<ProgramCounter>(10 * n * n + 50 * n + 1486);
}
constexpr ProgramCounter rename_step(int n, int step) {
  return step <= n ? rename_base(n) + 20 * (step - 1) : rename_base(n) + 20 * (n - 1) + 19;
}

static_assert(rename_step(2, 1) == 1626 && rename_step(2, 2) == 1646 && rename_step(2, 3) == 1665);
static_assert(rename_step(10, 1) == 2986 && rename_step(10, 10) == 3166);
static_assert(rename_step(10, 11) == 3185);

// Making the renames of the chain durable: one site for every list length, after the last
// rename of the longest chain and before the outcome is filled in.
inline constexpr ProgramCounter kMakeRenamesDurable = 3200;
static_assert(kMakeRenamesDurable > rename_step(10, 11));

}  // namespace merivol::call_site
