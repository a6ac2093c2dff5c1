// Several copies of the program rotating the same files at the same time. No rename
// replaces a file, so whatever the interleaving every file is still there exactly once, and
// every run ends with "Successful" or an error line.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "fault/fault_injection.h"
#include "support/case_names.h"

namespace merivol::testing {
namespace {

constexpr int kListLength = 5;
constexpr int kProcesses = 8;

struct Contention {
  const char* name;
  bool no_replace_refused;  // every renameat2 fails with EINVAL: link and unlink instead
  int runs_each;
};

using ConcurrentRuns = ::testing::TestWithParam<Contention>;

TEST_P(ConcurrentRuns, EveryFileSurvivesExactlyOnce) {
  const Contention contention = GetParam();
  const RotationSet files(kListLength);
  ChildCommand command;
  command.program = MERIVOL_BINARY;
  command.working_directory = files.dir().path();
  if (contention.no_replace_refused) {
    command = under_strace(files.dir(), {"-e", "inject=renameat2:error=EINVAL"});
  }

  std::mutex mutex;
  std::map<std::string, int> endings;
  std::vector<std::thread> processes;
  for (int p = 0; p < kProcesses; ++p) {
    processes.emplace_back([&] {
      for (int run = 0; run < contention.runs_each; ++run) {
        const std::string ending = ending_of(run_without_terminal(command));
        const std::lock_guard lock(mutex);
        ++endings[ending];
      }
    });
  }
  for (std::thread& process : processes) process.join();

  // Each content once, under a listed name or FILONE.TMP, and nothing else.
  std::multiset<std::string> contents;
  for (const auto& [name, data] : files.now()) {
    if (name != kConfigFile) contents.insert(data);
  }
  std::multiset<std::string> expected;
  for (int k = 1; k <= kListLength; ++k) expected.insert(files.contents(k));
  EXPECT_EQ(contents, expected);

  // A run holds the set's lock from before its first rename to its end, so no other run can
  // start its chain meanwhile: a run that collides fails at step 1 with 70 and changes
  // nothing, and the files stand rotated once per successful run.
  const std::set<std::string> collisions = {error_line(70, call_site::rename_step(kListLength, 1))};
  int successful = 0;
  std::cout << kProcesses << " processes x " << contention.runs_each << " runs, " << contention.name
            << ":";
  for (const auto& [ending, count] : endings) {
    std::cout << "\n  " << count << " x " << ending;
    EXPECT_TRUE(ending == "Successful" || collisions.contains(ending)) << count << " x " << ending;
    if (ending == "Successful") successful = count;
  }
  std::cout << "\n";
  EXPECT_EQ(files.now(), files.rotated_times(successful));
}

INSTANTIATE_TEST_SUITE_P(Renames, ConcurrentRuns,
                         ::testing::Values(Contention{"renameat2", false, 200},
                                           Contention{"LinkAndUnlink", true, 50}),
                         case_name);

}  // namespace
}  // namespace merivol::testing
