#pragma once

#include <string>

#include "console/console.h"
#include "errors/failure.h"
#include "files/device_failures.h"
#include "files/file_services.h"

namespace merivol {

// " 53": a blank, then the decimal digits.
std::string number_text(unsigned value);

// The one way out of a run that got past the start checks. Every end closes the files,
// gives the console back and exits with code 0.
class ProcessEnd {
 public:
  ProcessEnd(Console& console, FileServices& files, DeviceFailureHandling& device_failures)
      : console_(console), files_(files), device_failures_(device_failures) {}

  // The normal end: after the run, and after a break.
  [[noreturn]] void end_program();
  // The end after a failure: the error line below the screen, then the normal end.
  [[noreturn]] void fatal_error(const RunTimeError& error);

 private:
  Console& console_;
  FileServices& files_;
  DeviceFailureHandling& device_failures_;
};

}  // namespace merivol
