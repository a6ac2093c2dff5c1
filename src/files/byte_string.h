#pragma once

#include <string>

namespace merivol {

// A byte string that can grow long: a line of the configuration file, and so each listed
// name. On a host with a C++ run-time library it is std::string. The DOS build finds a header
// of its own by this name first (src/dos/include/files/byte_string.h): in its one 64 KiB
// segment a line of 32,750 bytes has to grow in place, where std::string doubles its capacity.
using ByteString = std::string;

}  // namespace merivol
