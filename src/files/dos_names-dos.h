#pragma once

#include <cstdint>
#include <string_view>

#include "files/file_names.h"

namespace merivol {

// A name as DOS takes it: its bytes with a NUL after them, in the program's segment. The name
// checks of the file services have refused a NUL in it and names longer than 127 bytes.
class DosName {
 public:
  enum class Letters { kAsGiven, kUpperCase };

  // A longer name than DOS takes is raised as "path not found", as DOS itself answers one.
  explicit DosName(std::string_view name, Letters letters = Letters::kAsGiven);
  DosName(const DosName&) = delete;
  DosName& operator=(const DosName&) = delete;

  // Where DOS finds it: DS:DX or ES:DI.
  std::uint16_t offset() const;

 private:
  char bytes_[kMaxNameLength + 1];
};

}  // namespace merivol
