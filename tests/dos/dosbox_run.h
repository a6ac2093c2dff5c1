#pragma once

// MERIVOL.COM under DOSBox, headless: each run is one DOSBox session of a batch file that
// starts the program between two runs of the tests' screen-dump program, and ends.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/screen_snapshot.h"
#include "support/temp_dir.h"

namespace merivol::testing {

// The DOS build directory the tests were built for: MERIVOL.COM, SCRDUMP.COM, BREAKTSR.COM
// and SETMODE.COM (tests/dos/programs/).
std::filesystem::path dos_build();

// The text display as SCRDUMP.COM found it, from what the BIOS says and the display's memory.
struct DosScreen {
  int columns = 0;
  int rows = 0;
  int mode = 0;
  ScreenPosition cursor;
  std::uint16_t cursor_shape = 0;   // start line in the high byte; bit 13 set hides it
  std::string waiting_keys;         // the characters of the keys in the BIOS keyboard buffer
  std::string errorlevel;           // "0" when the batch file found ERRORLEVEL 0, else "1"
  std::vector<std::uint8_t> cells;  // row by row: the character byte, then the colour byte

  std::uint8_t character(int row, int column) const;
  std::uint8_t attribute(int row, int column) const;
  bool cursor_hidden() const { return (cursor_shape & 0x2000) != 0; }
};

struct DosSession {
  // DOSBox's machine: svga_s3 (VGA), or hercules for a monochrome display.
  std::string machine = "svga_s3";
  // Batch lines before the screen is dumped the first time (SETMODE 40).
  std::vector<std::string> set_up;
  // Batch lines right before MERIVOL.COM (ver set 1 10, BREAKTSR 56 B xy) and right after it
  // (ver set 5 0), so that they change nothing the first dump sees, or the second one does.
  std::vector<std::string> just_before;
  std::vector<std::string> just_after;
  // What follows "D:\MERIVOL" on its line: the command tail as typed, with its leading blank,
  // and any redirection.
  std::string command_line_rest;
  // A second drive with files of the user's, as E:.
  std::optional<std::filesystem::path> drive_e;
};

struct DosRun {
  ChildExit dosbox;
  std::string dosbox_output;
  std::optional<DosScreen> before;  // right before MERIVOL.COM started
  std::optional<DosScreen> after;   // right after it ended
};

// Runs the session with `drive` as C:, the current drive: the user's files, nothing else. The
// programs and the batch file lie on D:, a scratch drive of the run's own, and DOSBox's home
// is a scratch directory too.
DosRun run_merivol_under_dosbox(const TempDir& drive, const DosSession& session);

}  // namespace merivol::testing
