#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace merivol::testing {

// A listed name that some shell would change, and what merivol-recover's report can offer for
// it: commands that every shell of the host takes as they are shown, or none.
struct AwkwardName {
  const char* label;
  std::string name;       // as listed on Linux, in UTF-8
  std::string oem_name;   // as listed on Windows, in code page 437
  bool renamable = true;  // false for a name no rename accepts (a wildcard)
  bool written_for_posix_shells = true;
  bool written_for_cmd = true;
  bool on_windows = true;  // a name Windows can hold
};

inline void PrintTo(const AwkwardName& c, std::ostream* out) { *out << c.label; }

inline std::vector<AwkwardName> awkward_names() {
  return {
      {"EqualsFirst", "=eq", "=eq"},
      {"TildeFirst", "~x", "~x"},
      {"Blank", "a b", "a b"},
      {"SingleQuote", "it's", "it's"},
      {"Star", "*", "*", false},
      {"Dollar", "$HOME", "$HOME"},
      {"Backquotes", "`x`", "`x`"},
      {"ExclamationFirst", "!x", "!x", true, true, false},
      {"DashFirst", "-x", "-x"},
      {"Dash", "-", "-"},
      {"Acute", "\xc3\xa9", "\x82"},
      {"Caret", "c^d", "c^d"},
      {"Percent", "x%OS%y", "x%OS%y", true, true, false},
      {"Ampersand", "a&b", "a&b"},
      {"ExclamationInside", "a!b", "a!b", true, true, false},
      {"Parentheses", "(x)", "(x)"},
      {"Tab", "a\tb", "a\tb", true, false, false, false},
  };
}

// The list of the sets that hold an awkward name: a name before it and one after, so that both
// plans of a run cut short after its second step move it.
inline std::vector<std::string> listed_around(const std::string& name) {
  return {"first", name, "last"};
}

}  // namespace merivol::testing
