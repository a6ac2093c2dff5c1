/*
 * Tells the program that this build runs on Windows.
 */
#include "process/host.h"

namespace merivol {

Host this_host() { return Host::kWindows; }

}  // namespace merivol
