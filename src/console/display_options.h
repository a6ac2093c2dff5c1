#pragma once

#include <optional>
#include <string_view>

#include "console/terminal_renderer.h"

namespace merivol {

// What the display decision looks at: whether the controlling terminal opened, TERM and
// NO_COLOR (nullopt when unset), and whether the user's locale is UTF-8.
struct DisplayEnvironment {
  bool terminal_opened = false;
  std::optional<std::string_view> term;
  std::optional<std::string_view> no_color;
  bool utf8_locale = false;
};

struct DisplayOptions {
  // false: plain mode, the screen is written once as text to standard error at the end.
  bool use_terminal = false;
  RenderOptions render;
};

DisplayOptions decide_display_options(const DisplayEnvironment& environment);

}  // namespace merivol
