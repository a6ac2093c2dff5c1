/*
 * Checks which display options follow from the terminal, TERM, NO_COLOR and the locale. Each row
 * holds four inputs and three expected answers, and one test body compares them. The inputs are
 * passed in as values, so no row has to change an environment variable.
 */
#include "console/display_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/case_names.h"

namespace merivol {
namespace {

struct OptionsCase {
  std::string name;
  bool terminal_opened;
  // std::nullopt stands for an unset variable, which is kept apart from one set to an empty
  // string.
  std::optional<std::string_view> term;
  std::optional<std::string_view> no_color;
  bool utf8_locale;
  bool use_terminal;
  bool color;
  GlyphSet glyphs;
};

class DisplayOptionsDecision : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(DisplayOptionsDecision, FollowsEnvironment) {
  const OptionsCase& c = GetParam();
  const DisplayOptions options = decide_display_options({.terminal_opened = c.terminal_opened,
                                                         .term = c.term,
                                                         .no_color = c.no_color,
                                                         .utf8_locale = c.utf8_locale});
  EXPECT_EQ(options.use_terminal, c.use_terminal);
  EXPECT_EQ(options.render.color, c.color);
  EXPECT_EQ(options.render.glyphs, c.glyphs);
}

constexpr auto kUtf8 = GlyphSet::kUtf8;
constexpr auto kAscii = GlyphSet::kAscii;
constexpr bool kUtf8Locale = true;
constexpr bool kAsciiLocale = false;

// The answers are independent of each other. The terminal is used only if it was opened and TERM
// is not unset, empty or "dumb"; a non-empty NO_COLOR turns colour off; the locale picks the
// glyphs. So term_dumb expects false, true, kUtf8: colour and glyphs are still decided when the
// terminal is not used.
INSTANTIATE_TEST_SUITE_P(
    Console, DisplayOptionsDecision,
    ::testing::Values(
        OptionsCase{"xterm_utf8", true, "xterm", std::nullopt, kUtf8Locale, true, true, kUtf8},
        OptionsCase{"xterm_ascii_locale", true, "xterm", std::nullopt, kAsciiLocale, true, true,
                    kAscii},
        OptionsCase{"term_unset", true, std::nullopt, std::nullopt, kUtf8Locale, false, true,
                    kUtf8},
        OptionsCase{"term_empty", true, "", std::nullopt, kUtf8Locale, false, true, kUtf8},
        OptionsCase{"term_dumb", true, "dumb", std::nullopt, kUtf8Locale, false, true, kUtf8},
        OptionsCase{"no_terminal", false, "xterm", std::nullopt, kUtf8Locale, false, true, kUtf8},
        OptionsCase{"empty_no_color_ignored", true, "xterm", "", kUtf8Locale, true, true, kUtf8},
        OptionsCase{"no_color_set", true, "xterm", "1", kUtf8Locale, true, false, kUtf8},
        OptionsCase{"no_color_and_ascii", true, "xterm-256color", "yes", kAsciiLocale, true, false,
                    kAscii},
        OptionsCase{"plain_text_picks_glyphs", false, std::nullopt, std::nullopt, kAsciiLocale,
                    false, true, kAscii}),
    case_name);

}  // namespace
}  // namespace merivol
