#pragma once

#include <string>

#include "files/file_descriptor.h"

namespace merivol {

// Opens an existing regular file for reading and writing, writing only or reading only,
// whichever is granted first, or creates a missing one empty. Reads and writes nothing.
FileDescriptor open_for_probe(const std::string& path);

// Opens an existing regular file for reading only. Never waits on a FIFO or a device: those
// are refused, and so is a directory.
FileDescriptor open_for_input(const std::string& path);

}  // namespace merivol
