#include "console/locale_charset.h"
#include "console/locale_codeset-posix.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/case_names.h"
#include "support/temp_dir.h"

namespace merivol {
namespace {

// Stands for a variable that is absent, as distinct from one set to an empty string; the table
// covers both.
constexpr std::nullopt_t kUnset = std::nullopt;
constexpr const char* kUtf8Codeset = "UTF-8";
// The name glibc gives the character set of the "C" locale, which is plain ASCII.
constexpr const char* kAsciiCodeset = "ANSI_X3.4-1968";

struct LocaleCase {
  std::string name;
  std::optional<std::string_view> lc_all;
  std::optional<std::string_view> lc_ctype;
  std::optional<std::string_view> lang;
  // What the system would answer for the locale named. Where the name alone decides, the
  // opposite of the expected answer, so that asking the system shows.
  std::string system_codeset;
  bool utf8;
};

class LocaleDecision : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleDecision, ReadsTheNameInForce) {
  const LocaleCase& c = GetParam();
  // The callable captures by reference, which is enough because the case outlives the call; it
  // hands back a copy of the string.
  const bool utf8 = locale_is_utf8({.lc_all = c.lc_all, .lc_ctype = c.lc_ctype, .lang = c.lang},
                                   [&] { return c.system_codeset; });
  EXPECT_EQ(utf8, c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Console, LocaleDecision,
    ::testing::Values(
        // No name, and the two names of the "C" locale.
        LocaleCase{"nothing_set", kUnset, kUnset, kUnset, kUtf8Codeset, false},
        LocaleCase{"all_empty", "", "", "", kUtf8Codeset, false},
        LocaleCase{"lang_c", kUnset, kUnset, "C", kUtf8Codeset, false},
        LocaleCase{"lang_posix", kUnset, kUnset, "POSIX", kUtf8Codeset, false},
        // A character set in the name decides, installed or not.
        LocaleCase{"c_utf8", kUnset, kUnset, "C.UTF-8", kAsciiCodeset, true},
        LocaleCase{"lower_case_without_dash", kUnset, kUnset, "en_US.utf8", kAsciiCodeset, true},
        LocaleCase{"upper_case_without_dash", kUnset, kUnset, "en_US.UTF8", kAsciiCodeset, true},
        LocaleCase{"mixed_case", kUnset, kUnset, "en_US.Utf-8", kAsciiCodeset, true},
        LocaleCase{"utf8_not_installed", kUnset, kUnset, "xx_YY.UTF-8", kAsciiCodeset, true},
        LocaleCase{"utf8_with_modifier", kUnset, kUnset, "sr_RS.UTF-8@latin", kAsciiCodeset, true},
        LocaleCase{"latin1", kUnset, kUnset, "de_DE.ISO-8859-1", kUtf8Codeset, false},
        LocaleCase{"latin9_with_modifier", kUnset, kUnset, "de_DE.ISO-8859-15@euro", kUtf8Codeset,
                   false},
        LocaleCase{"euc", kUnset, kUnset, "ja_JP.eucJP", kUtf8Codeset, false},
        LocaleCase{"utf16_is_not_utf8", kUnset, kUnset, "en_US.UTF-16", kUtf8Codeset, false},
        LocaleCase{"utf8_as_a_prefix_only", kUnset, kUnset, "en_US.utf8x", kUtf8Codeset, false},
        LocaleCase{"empty_codeset", kUnset, kUnset, "en_US.", kUtf8Codeset, false},
        // No character set in the name: the system answers.
        LocaleCase{"no_codeset_utf8_locale", kUnset, kUnset, "en_US", kUtf8Codeset, true},
        LocaleCase{"no_codeset_other_locale", kUnset, kUnset, "en_US", "ISO-8859-1", false},
        LocaleCase{"no_codeset_not_installed", kUnset, kUnset, "xx_YY", kAsciiCodeset, false},
        LocaleCase{"modifier_only", kUnset, kUnset, "de_DE@euro", "ISO-8859-15", false},
        LocaleCase{"modifier_only_utf8_locale", kUnset, kUnset, "de_DE@euro", kUtf8Codeset, true},
        LocaleCase{"dot_inside_the_modifier", kUnset, kUnset, "de_DE@a.UTF-8", kAsciiCodeset,
                   false},
        // The first variable that is set and not empty wins.
        LocaleCase{"lc_all_over_lang", "C.UTF-8", kUnset, "C", kAsciiCodeset, true},
        LocaleCase{"lc_all_c_over_lang_utf8", "C", kUnset, "C.UTF-8", kUtf8Codeset, false},
        LocaleCase{"lc_all_over_lc_ctype", "C.UTF-8", "C", kUnset, kAsciiCodeset, true},
        LocaleCase{"lc_ctype_c_over_lang_utf8", kUnset, "C", "C.UTF-8", kUtf8Codeset, false},
        LocaleCase{"lc_ctype_over_lang", kUnset, "en_US.UTF-8", "C", kAsciiCodeset, true},
        LocaleCase{"empty_lc_all_passed_over", "", "C.UTF-8", "C", kAsciiCodeset, true},
        LocaleCase{"empty_lc_ctype_passed_over", kUnset, "", "de_DE.ISO-8859-1", kUtf8Codeset,
                   false}),
    case_name);

// Sets LC_ALL for the life of the object and puts the old value back.
class ScopedLcAll {
 public:
  explicit ScopedLcAll(const char* value) {
    // The value is copied into a string before setenv runs, because the pointer from getenv may no
    // longer be valid once the variable changes.
    if (const char* old = std::getenv("LC_ALL")) old_ = old;
    ::setenv("LC_ALL", value, 1);
  }
  ~ScopedLcAll() {
    // A variable that was set but empty still has a value here and is restored as empty; it is
    // removed only if it was absent before.
    if (old_) {
      ::setenv("LC_ALL", old_->c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> old_;
};

// LC_ALL overrides LC_CTYPE and LANG, so the result does not depend on the locale of whoever runs
// the tests. The first case needs C.UTF-8 to be present on the machine; the last expects a locale
// that does not exist to answer as "C" does.
TEST(EnvironmentCodeset, ReadsTheLocaleOfTheEnvironment) {
  const struct {
    const char* lc_all;
    std::string_view codeset;
  } cases[] = {
      {"C.UTF-8", "UTF-8"}, {"C", "ANSI_X3.4-1968"}, {"xx_NOWHERE.bogus", "ANSI_X3.4-1968"}};
  for (const auto& c : cases) {
    // Lives for one turn of the loop, so the old value is back before the next case saves it
    // again.
    ScopedLcAll lc_all(c.lc_all);
    EXPECT_EQ(environment_codeset(), c.codeset) << c.lc_all;
  }
}

// A locale of someone's own, made with localedef in a directory that LOCPATH names: another
// user's run reads it, root's never does (it would parse a file whoever set LOCPATH chose), and
// LOCPATH is gone from root's environment afterwards.
TEST(EnvironmentCodeset, RootTakesLocalesFromTheSystemAlone) {
  const testing::TempDir dir;
  const std::string locale = (dir / "xx_YY").string();
  if (std::system(("localedef -i POSIX -f UTF-8 '" + locale + "' >/dev/null 2>&1").c_str()) != 0 &&
      !std::filesystem::exists(dir / "xx_YY" / "LC_CTYPE")) {
    GTEST_SKIP() << "localedef cannot make a locale here (Debian package locales)";
  }
  ScopedLcAll lc_all("xx_YY");
  ::setenv("LOCPATH", dir.path().c_str(), 1);
  const bool root = ::geteuid() == 0;

  EXPECT_EQ(environment_codeset(), root ? "ANSI_X3.4-1968" : "UTF-8");
  EXPECT_EQ(std::getenv("LOCPATH") == nullptr, root);
  ::unsetenv("LOCPATH");
}

}  // namespace
}  // namespace merivol
