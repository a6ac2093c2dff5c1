/*
 * Ends a run by closing the files, giving the console back and exiting, with the error line
 * written first after a failure.
 */
#include "process/process_end.h"

#include <cstdlib>

#include "process/termination.h"

namespace merivol {

std::string number_text(unsigned value) {
  std::string text = std::to_string(value);
  text.insert(text.begin(), ' ');
  return text;
}

void ProcessEnd::end_program() {
  // std::exit does not destroy main's local objects, so the files and the console are let go
  // explicitly here.
  files_.close_all();
  console_.show_cursor();
  console_.hand_over();
  console_.stop_break_watch();
  device_failures_.end();
  end_by_held_termination_signal();
  std::exit(0);
}

void ProcessEnd::fatal_error(const RunTimeError& error) {
  console_.show_cursor();
  ConsoleScreen& screen = console_.screen();
  screen.set_colors(7, 0);
  screen.end_line();
  screen.write_text("Error");
  screen.write_text(number_text(code_number(error.code)));
  screen.write_text(" at pgm-ctr:");
  screen.write_text(number_text(error.program_counter));
  end_program();
}

}  // namespace merivol
