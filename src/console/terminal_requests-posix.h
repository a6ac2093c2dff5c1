#pragma once

#include <termios.h>

namespace merivol {

// The requests to the terminal driver that each Unix makes in its own way (terminal-linux.cpp
// on Linux); the rest of the terminal code is the same on every POSIX system. All three are
// safe in a signal handler.

// Reads the settings of the terminal `fd`. False when `fd` is no terminal.
bool read_terminal_settings(int fd, termios& settings);

// Sets them at once: typed keys are kept and queued output is not waited for. False when the
// terminal refused them.
bool set_terminal_settings(int fd, const termios& settings);

// Whether `fd` is the master side of a pseudo-terminal, where a write becomes the terminal's
// input rather than its output.
bool is_pseudo_terminal_master(int fd);

}  // namespace merivol
