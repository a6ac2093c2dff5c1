#pragma once

#include <string>

#include "errors/failure.h"

namespace merivol::recover {

// The host's own words for its failure number, so that a message can name the cause as the
// system does: strerror's text on POSIX, the system's message on Windows, without a full stop
// at the end. Empty for kNoHostError, or a number the host has no words for.
std::string system_message(HostError error);

}  // namespace merivol::recover
