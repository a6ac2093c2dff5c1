// Ctrl+C typed into the Windows build's console while the configuration file is read: wine
// makes it the console's Ctrl+C event. strace holds every read of that file back for a moment,
// so that the key comes before the rename chain has begun.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/expected_screen.h"
#include "support/file_set.h"
#include "support/pty_terminal.h"
#include "support/status_picture.h"
#include "support/temp_dir.h"
#include "wine/wine_prefix.h"

namespace merivol::testing {
namespace {

// Each read of the configuration file waits half a second before it is made.
std::vector<std::string> slow_reads_of(const std::filesystem::path& file) {
  return {"--seccomp-bpf",
          "-e",
          "trace=read",
          "-P",
          file.string(),
          "-e",
          "inject=read:delay_enter=500000"};
}

TEST(WindowsBreakKey, CtrlCBeforeTheChainStopsTheRunOnlyAfterTheLastRename) {
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace cannot trace here";
  }
  TempDir dir;
  const std::string config = config_file({"A.DAT", "B.DAT", "C.DAT"});
  dir.write("MERIVOL.CFG", config);
  make_files(dir, {"A.DAT", "B.DAT", "C.DAT"});

  // The frame is drawn before the configuration file is opened; the key comes then.
  TerminalScript script;
  script.keys = "\x03";
  script.when_shown = "Error Message:";
  script.without_echo = true;
  script.until_program_exit = true;
  const TerminalRun run = run_in_terminal(
      traced(windows_merivol_command(dir), slow_reads_of(dir / "MERIVOL.CFG")), {}, script);

  EXPECT_EQ(describe(run.exit), "exit code 0");
  EXPECT_EQ(files_in(dir), (FileSet{{"MERIVOL.CFG", config},
                                    {"A.DAT", "B.DAT contents"},
                                    {"B.DAT", "C.DAT contents"},
                                    {"C.DAT", "A.DAT contents"}}))
      << "the whole chain is done";
  // The break is acted on at the first line of the outcome: the fields stay blank, and the
  // cursor stays where that line's position put it.
  EXPECT_TRUE(screen_matches(with_default_colours_as_pc(run.screen), expected_screen({})));
  EXPECT_EQ(to_string(run.screen.cursor), to_string({4, 36}));
  EXPECT_TRUE(run.screen.cursor_visible);
}

}  // namespace
}  // namespace merivol::testing
