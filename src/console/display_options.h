#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/terminal_renderer.h"

namespace merivol {

// What the display decision looks at: whether the controlling terminal opened, TERM and
// NO_COLOR (nullopt when unset), and the character set of the user's locale.
struct DisplayEnvironment {
  bool terminal_opened = false;
  std::optional<std::string_view> term;
  std::optional<std::string_view> no_color;
  std::string_view codeset;
};

struct DisplayOptions {
  // false: plain mode, the screen is written once as text to standard error at the end.
  bool use_terminal = false;
  RenderOptions render;
};

DisplayOptions decide_display_options(const DisplayEnvironment& environment);

// The character set of the locale the environment names (LC_ALL, LC_CTYPE, LANG), that of
// the "C" locale ("ANSI_X3.4-1968") when it names none or one that is not installed. The
// process's locale is the same afterwards.
std::string environment_codeset();

}  // namespace merivol
