// A strict umask at a terminal. It would make the configuration file that the probe creates
// read-only, and the delete after the probe would then refuse it. The probe's file is
// writable by its owner whatever the umask: it is deleted again, and the next run finds
// nothing either.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/case_names.h"
#include "support/expected_screen.h"
#include "support/file_set.h"
#include "support/merivol_command.h"
#include "support/pty_terminal.h"
#include "support/status_picture.h"
#include "support/temp_dir.h"

namespace merivol::testing {
namespace {

struct UmaskCase {
  std::string name;
  mode_t umask;
};

class StrictUmask : public ::testing::TestWithParam<UmaskCase> {};

TEST_P(StrictUmask, NoConfigFileAndNothingLeftBehind) {
  TempDir dir;
  ChildCommand command = merivol_command(dir, {});
  command.umask = GetParam().umask;

  for (const char* run_number : {"first run", "second run"}) {
    SCOPED_TRACE(run_number);
    const TerminalRun run = run_in_terminal(command);
    EXPECT_EQ(describe(run.exit), "exit code 0");
    EXPECT_TRUE(screen_matches(run.screen, expected_screen(no_config_file())));
    EXPECT_EQ(files_in(dir), FileSet{});
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, StrictUmask,
                         ::testing::Values(UmaskCase{"NoWriteForAnyone", 0222},
                                           UmaskCase{"OwnerReadOnly", 0277},
                                           UmaskCase{"NoPermissionAtAll", 0777}),
                         case_name);

}  // namespace
}  // namespace merivol::testing
