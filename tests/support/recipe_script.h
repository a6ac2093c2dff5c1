#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace merivol::testing {

// The script of docs/scripts.md: it tells from the listed names how a run of merivol
// left them.
inline const std::filesystem::path kRecipeScript =
    std::filesystem::path(MERIVOL_SOURCE_DIR) / "examples" / "timers" / "merivol-checked";

// Its lines after the opening comment: what docs/scripts.md and the manual page show.
inline std::vector<std::string> recipe_code_lines() {
  std::vector<std::string> lines;
  std::istringstream script(read_file(kRecipeScript));
  for (std::string line; std::getline(script, line);) {
    if (lines.empty() && line.starts_with("#")) continue;
    lines.push_back(line);
  }
  return lines;
}

// The programs where a PATH that begins with `bin` finds them, as installed: merivol-checked,
// merivol-recover (unless left out), and merivol: the program itself, or, when
// `merivol_script` is given, a shell script of those lines, which find the program in
// "$MERIVOL".
inline void install_recipe_programs(const TempDir& bin, const std::string& merivol_script = "",
                                    bool with_merivol_recover = true) {
  namespace fs = std::filesystem;
  fs::create_symlink(kRecipeScript, bin / "merivol-checked");
  if (with_merivol_recover) fs::create_symlink(MERIVOL_RECOVER_BINARY, bin / "merivol-recover");
  if (merivol_script.empty()) {
    fs::create_symlink(MERIVOL_BINARY, bin / "merivol");
    return;
  }
  bin.write("merivol", "#!/bin/sh\nMERIVOL='" MERIVOL_BINARY "'\n" + merivol_script);
  fs::permissions(bin / "merivol", fs::perms::owner_all);
}

}  // namespace merivol::testing
