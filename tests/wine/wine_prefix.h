#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/screen_snapshot.h"
#include "support/temp_dir.h"

// The Windows build's program run under wine, from the Linux tests.
namespace merivol::testing {

// The wine prefix of this test run: made fresh in a temporary directory before the first
// test, its wineserver kept running until the last one, then removed with every wine process
// of it. The runs of the tests never touch ~/.wine, and two test runs never meet. Its drive Q:
// is a directory on another file system (/dev/shm).
class WinePrefix {
 public:
  static const std::filesystem::path& path();
  // The directory that drive Q: stands for.
  static const std::filesystem::path& other_drive();
  // The environment every wine process of the run gets.
  static std::map<std::string, std::optional<std::string>> environment();
};

// The Windows program (the build's merivol.exe) run by wine in `dir`, with `arguments`
// after it on the command line that wine makes.
ChildCommand windows_merivol_command(const TempDir& dir, std::vector<std::string> arguments = {});

// The same program as `command`, run under strace with its own `strace_options` first.
ChildCommand traced(ChildCommand command, std::vector<std::string> strace_options);

// Runs `command` with wine's own cmd in `dir` (for `attrib +h NAME`); its exit code.
int run_wine_cmd(const TempDir& dir, const std::string& command);

// The screen as a PC display would show it: wine leaves foreground 7 and background 0 to the
// terminal's default colours, which count as those.
ScreenSnapshot with_default_colours_as_pc(ScreenSnapshot screen);

}  // namespace merivol::testing
