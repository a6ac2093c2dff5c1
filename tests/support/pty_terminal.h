#pragma once

#include <string>

#include "support/child_process.h"
#include "support/screen_snapshot.h"

namespace merivol::testing {

struct TerminalSize {
  int rows = 25;
  int columns = 80;
};

// What a program left on a real terminal: the final screen, how it ended and every byte it
// wrote to the terminal.
struct TerminalRun {
  ScreenSnapshot screen;
  bool cursor_was_hidden = false;  // hidden at some moment of the run
  ChildExit exit;
  std::string raw_bytes;
};

// Starts the program on a new pseudo-terminal of the given size, which becomes its
// controlling terminal (its /dev/tty), and feeds everything it writes there into a terminal
// emulator until the program has ended and closed the terminal.
TerminalRun run_in_terminal(const ChildCommand& command, TerminalSize size = {});

}  // namespace merivol::testing
