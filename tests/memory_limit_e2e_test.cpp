// The program under a memory limit (ulimit -v), from limits too small to load it to limits
// that let it rotate: every limit gives one of the ends docs/linux.md names, in their order as
// the limit grows, none is a crash of the program's own start, and each end begins within
// kTolerance of the limit that docs/linux.md and merivol(1) give for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "fault/fault_injection.h"
#include "support/case_names.h"
#include "support/merivol_command.h"

namespace merivol::testing {
namespace {

enum class End {
  kNotLoaded,        // the kernel cannot map the program: killed by SIGSEGV at exec
  kNoThreadStorage,  // the C library's start-up: its own message, exit status 127
  kProgramTooBig,    // the start check: "Program too big" on standard output, nothing else
  kLineOutOfMemory,  // the longest line cannot be had: "Error 7 at pgm-ctr: 888"
  kRotated,          // the whole run
  kOther,
};

const char* name_of(End end) {
  switch (end) {
    case End::kNotLoaded:
      return "killed by SIGSEGV, nothing written";
    case End::kNoThreadStorage:
      return "no thread storage (127)";
    case End::kProgramTooBig:
      return "Program too big";
    case End::kLineOutOfMemory:
      return "Error 7 at pgm-ctr: 888";
    case End::kRotated:
      return "rotated";
    case End::kOther:
      break;
  }
  return "something else";
}

End end_of(const ProgramRun& run) {
  if (killed_by(run, SIGSEGV) && run.standard_output.empty() && run.standard_error.empty()) {
    return End::kNotLoaded;
  }
  if (run.exit.exited && run.exit.code == 127 && holds(run.standard_error, "Cannot allocate TLS")) {
    return End::kNoThreadStorage;
  }
  if (!exited_normally(run)) return End::kOther;
  if (run.standard_output == "Program too big" && run.standard_error.empty()) {
    return End::kProgramTooBig;
  }
  if (last_line(run.standard_error) == "Error 7 at pgm-ctr: 888") return End::kLineOutOfMemory;
  if (holds(run.standard_error, "Successful")) return End::kRotated;
  return End::kOther;
}

struct LimitCase {
  std::string name;
  std::string first_line;  // line 1 of the configuration file, which is read and dropped
  std::vector<End> ends;   // the ends every limit gives, in this order as the limit grows
  std::vector<int> from;   // the limit in KiB where each end but the first begins, as documented
};

// How far from the documented limit an end may begin: the limits move a little with the size
// of the program and of its environment. The sweep goes in steps of 8 KiB.
constexpr int kTolerance = 32;

class MemoryLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(MemoryLimit, EndsInTheDocumentedOrder) {
  if (!MERIVOL_EARLY_START_CHECK) {
    GTEST_SKIP() << "the program is not linked statically with the early start check";
  }
  const LimitCase& c = GetParam();
  TempDir dir;
  dir.write("MERIVOL.CFG", c.first_line + "\r\nA\r\nB\r\n");
  dir.write("A", "a");
  dir.write("B", "b");

  std::vector<End> seen;   // each end once, in the order the limits first gave it
  std::vector<int> first;  // the limit that first gave it
  std::string sweep;
  for (int kib = 512; kib <= 1536; kib += 8) {
    ChildCommand command = merivol_command(dir);
    command.program = "/bin/sh";
    command.arguments = {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\"",
                         MERIVOL_BINARY};
    const ProgramRun run = run_without_terminal(command);
    const End end = end_of(run);
    if (seen.empty() || seen.back() != end) {
      seen.push_back(end);
      first.push_back(kib);
      sweep += "\n  from " + std::to_string(kib) + " KiB: " + name_of(end);
      if (end == End::kOther) sweep += " (" + describe(run.exit) + ") " + run.standard_error;
    }
  }

  // The ends in their order, each at most once; the start check's refusal and a whole run
  // must both be among them.
  std::size_t next = 0;
  for (const End end : seen) {
    while (next < c.ends.size() && c.ends[next] != end) ++next;
    EXPECT_LT(next, c.ends.size()) << "out of order or not expected: " << name_of(end) << sweep;
  }
  for (const End needed : {End::kProgramTooBig, End::kRotated}) {
    EXPECT_NE(std::find(seen.begin(), seen.end(), needed), seen.end())
        << "no limit gave " << name_of(needed) << sweep;
  }
  if (seen == c.ends) {
    for (std::size_t i = 1; i < seen.size(); ++i) {
      EXPECT_NEAR(first[i], c.from[i - 1], kTolerance)
          << name_of(seen[i]) << " begins elsewhere than documented" << sweep;
    }
  }
  std::cout << "ulimit -v from 512 to 1536 KiB:" << sweep << "\n";
}

INSTANTIATE_TEST_SUITE_P(Limits, MemoryLimit,
                         ::testing::Values(LimitCase{"ShortLines",
                                                     "list",
                                                     {End::kNotLoaded, End::kNoThreadStorage,
                                                      End::kProgramTooBig, End::kRotated},
                                                     {1008, 1040, 1176}},
                                           LimitCase{"LongestLine",
                                                     std::string(32750, 'x'),
                                                     {End::kNotLoaded, End::kNoThreadStorage,
                                                      End::kProgramTooBig, End::kLineOutOfMemory,
                                                      End::kRotated},
                                                     {1008, 1040, 1176, 1312}}),
                         case_name);

}  // namespace
}  // namespace merivol::testing
