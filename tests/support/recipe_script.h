#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace merivol::testing {

// The script of "In scripts and timers": it turns the screen of a run into an exit status.
inline const std::filesystem::path kRecipeScript =
    std::filesystem::path(MERIVOL_SOURCE_DIR) / "examples" / "timers" / "merivol-checked";

// Its lines after the opening comment: what the README and the manual page show.
inline std::vector<std::string> recipe_code_lines() {
  std::vector<std::string> lines;
  std::istringstream script(read_file(kRecipeScript));
  for (std::string line; std::getline(script, line);) {
    if (lines.empty() && line.starts_with("#")) continue;
    lines.push_back(line);
  }
  return lines;
}

}  // namespace merivol::testing
