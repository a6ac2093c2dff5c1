// Root's walk from "/" to each name, cut short by a failure on the way up from the current
// directory: the run ends with the failure, the end of the process lets go of what the walk
// held without crashing, and a later walk starts again from the top instead of taking the
// part it had found for the whole way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "errors/failure.h"
#include "files/others_reach.h"
#include "support/system_call_faults.h"
#include "support/temp_dir.h"

namespace merivol {
namespace {

using testing::Call;
using testing::SystemCallFaults;

TEST(RootWalk, AFailureOnTheWayUpKeepsNothingOfIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root walks its names";
  testing::TempDir dir;
  testing::WorkingDirectory cwd{dir.path()};
  const std::array<std::string_view, 3> names{"FILONE.TMP", "a", "b"};
  {
    SystemCallFaults faults;
    // The first open of "..", just above the current directory.
    faults.fail(Call::kOpenat, EIO, 2);
    try {
      refuse_entries_others_could_change(names);
      ADD_FAILURE() << "the walk went on past a directory it could not open";
    } catch (const RunTimeError& failure) {
      EXPECT_EQ(failure.host_error, EIO);
    }
    forget_checked_directories();
  }
  EXPECT_NO_THROW(refuse_entries_others_could_change(names));
  forget_checked_directories();
}

}  // namespace
}  // namespace merivol
