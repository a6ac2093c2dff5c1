#pragma once

#include <string_view>

#include "app/run_outcome.h"
#include "files/file_services.h"

namespace merivol {

// One run: draws the status screen, reads the configuration file the command tail names
// (or the default one), rotates the files it lists and shows the outcome. A failure leaves
// as a RunTimeError, a break as BreakStop; the configuration file is left open either way.
void run_sequence(std::string_view command_tail, FileServices& files, StatusView& view);

}  // namespace merivol
