#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/file_services.h"

namespace merivol {

inline constexpr int kMaxFiles = 10;

// The names to rotate, in file order, exactly as their lines were read: 2 to 10 entries.
using FileList = std::vector<std::string>;

// Reads the list from an open configuration file: line 1 is dropped, entry 1 is taken even
// when empty, and the list ends before the first empty entry after it, at the end of the
// data, or after entry 10. Nothing when it holds fewer than two files.
std::optional<FileList> read_file_list(FileServices& files, FileNumber config_file);

}  // namespace merivol
