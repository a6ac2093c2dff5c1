/*
 * Turns facts about the environment into display choices: an unset, empty or "dumb" TERM rules out
 * the terminal, while an empty NO_COLOR leaves colour on.
 */
#include "console/display_options.h"

namespace merivol {

DisplayOptions decide_display_options(const DisplayEnvironment& environment) {
  DisplayOptions options;
  const bool term_usable =
      environment.term && !environment.term->empty() && *environment.term != "dumb";
  options.use_terminal = environment.terminal_opened && term_usable;
  options.render.color = !(environment.no_color && !environment.no_color->empty());
  options.render.glyphs = environment.utf8_locale ? GlyphSet::kUtf8 : GlyphSet::kAscii;
  return options;
}

}  // namespace merivol
