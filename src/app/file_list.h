#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "files/byte_string.h"
#include "files/file_services.h"

// The configuration file: its default name, the file number it is open as, and the list of
// names it holds.
namespace merivol {

// The configuration file used when the command tail names none, in the current directory.
inline constexpr std::string_view kDefaultConfigName = "MERIVOL.CFG";
// The configuration file is always open as this number.
inline constexpr FileNumber kConfigFile = 1;

inline constexpr int kMaxFiles = 10;

// The names to rotate, in file order, exactly as their lines were read: 2 to 10 entries.
using FileList = std::vector<ByteString>;

// Reads the list from an open configuration file: line 1 is dropped, entry 1 is taken even
// when empty, and the list ends before the first empty entry after it, at the end of the
// data, or after entry 10. Nothing when it holds fewer than two files.
// Each call is made at its own call site (app/program_counters.h), which a failure names.
std::optional<FileList> read_file_list(FileServices& files, FileNumber config_file);

}  // namespace merivol
