#include "files/host_file_system.h"

namespace merivol {

// Every rename is written through to the disk before MoveFileExW returns
// (MOVEFILE_WRITE_THROUGH, files/renaming-win32.cpp): there is nothing left to flush.
void flush_directories_of(std::span<const std::string_view>) {}

}  // namespace merivol
