#pragma once

#include <string>
#include <string_view>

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
  // Whether a cell changed before the cursor was first hidden: the drawing of a run should
  // begin under a hidden cursor.
  bool drew_before_cursor_hidden = false;
  // The terminal's echo setting once the program had ended.
  bool echo_at_end = false;
  ChildExit exit;
  std::string raw_bytes;
};

// What a run on the terminal does besides starting the program.
struct TerminalScript {
  // Typed into the terminal once some row of the screen shows `when_shown` (UTF-8; at once
  // when empty). Nothing is typed when `keys` is empty.
  std::string keys;
  std::string when_shown;
  // The terminal does not echo what is typed, as a console does not: under wine the terminal's
  // own echo would write the keys over the screen.
  bool without_echo = false;
  // The run also ends when the program has exited and the terminal has stayed quiet for a
  // moment, although it is still open: wine's services, started by a program's first run in
  // a wine prefix, can hold it open long after.
  bool until_program_exit = false;
};

// Starts the program on a new pseudo-terminal of the given size, which becomes its
// controlling terminal (its /dev/tty), and feeds everything it writes there into a terminal
// emulator until the program has ended and closed the terminal.
TerminalRun run_in_terminal(const ChildCommand& command, TerminalSize size = {},
                            const TerminalScript& script = {});

// Writes `bytes` to a pseudo-terminal's master side, as keys typed or a terminal's replies;
// once the other side has gone, the rest no longer matters and is dropped.
void write_all(int master, std::string_view bytes);

}  // namespace merivol::testing
