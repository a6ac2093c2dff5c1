#include "console/display_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace merivol {
namespace {

struct OptionsCase {
  std::string name;
  bool terminal_opened;
  std::optional<std::string_view> term;
  std::optional<std::string_view> no_color;
  std::string_view codeset;
  bool use_terminal;
  bool color;
  GlyphSet glyphs;
};

void PrintTo(const OptionsCase& c, std::ostream* out) { *out << c.name; }

class DisplayOptionsDecision : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(DisplayOptionsDecision, FollowsTheEnvironment) {
  const OptionsCase& c = GetParam();
  const DisplayOptions options = decide_display_options({.terminal_opened = c.terminal_opened,
                                                         .term = c.term,
                                                         .no_color = c.no_color,
                                                         .codeset = c.codeset});
  EXPECT_EQ(options.use_terminal, c.use_terminal);
  EXPECT_EQ(options.render.color, c.color);
  EXPECT_EQ(options.render.glyphs, c.glyphs);
}

constexpr auto kUtf8 = GlyphSet::kUtf8;
constexpr auto kAscii = GlyphSet::kAscii;
constexpr std::string_view kAsciiCodeset = "ANSI_X3.4-1968";

INSTANTIATE_TEST_SUITE_P(
    Console, DisplayOptionsDecision,
    ::testing::Values(
        OptionsCase{"xterm_utf8", true, "xterm", std::nullopt, "UTF-8", true, true, kUtf8},
        OptionsCase{"xterm_ascii_locale", true, "xterm", std::nullopt, kAsciiCodeset, true, true,
                    kAscii},
        OptionsCase{"term_unset", true, std::nullopt, std::nullopt, "UTF-8", false, true, kUtf8},
        OptionsCase{"term_empty", true, "", std::nullopt, "UTF-8", false, true, kUtf8},
        OptionsCase{"term_dumb", true, "dumb", std::nullopt, "UTF-8", false, true, kUtf8},
        OptionsCase{"no_terminal", false, "xterm", std::nullopt, "UTF-8", false, true, kUtf8},
        OptionsCase{"no_color_empty_keeps_colour", true, "xterm", "", "UTF-8", true, true, kUtf8},
        OptionsCase{"no_color_set", true, "xterm", "1", "UTF-8", true, false, kUtf8},
        OptionsCase{"no_color_and_ascii", true, "xterm-256color", "yes", kAsciiCodeset, true, false,
                    kAscii},
        OptionsCase{"plain_mode_still_picks_glyphs", false, std::nullopt, std::nullopt,
                    kAsciiCodeset, false, true, kAscii}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return info.param.name; });

// Sets LC_ALL for the life of the object and puts the old value back.
class ScopedLcAll {
 public:
  explicit ScopedLcAll(const char* value) {
    if (const char* old = std::getenv("LC_ALL")) old_ = old;
    ::setenv("LC_ALL", value, 1);
  }
  ~ScopedLcAll() {
    if (old_) {
      ::setenv("LC_ALL", old_->c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(EnvironmentCodeset, ReadsTheLocaleOfTheEnvironment) {
  const struct {
    const char* lc_all;
    std::string_view codeset;
  } cases[] = {
      {"C.UTF-8", "UTF-8"}, {"C", "ANSI_X3.4-1968"}, {"xx_NOWHERE.bogus", "ANSI_X3.4-1968"}};
  for (const auto& c : cases) {
    ScopedLcAll lc_all(c.lc_all);
    EXPECT_EQ(environment_codeset(), c.codeset) << c.lc_all;
  }
}

}  // namespace
}  // namespace merivol
