#pragma once

// A table of cases names each case by a field of its own: its `label` where it has one (its
// `name` is then data of the case, such as a file name), else its `name` or its `what`. One
// template gives both GoogleTest's name for the case's test and what a failure message shows
// of the case:
//
//   INSTANTIATE_TEST_SUITE_P(Runs, ScreenErrorLine, ::testing::ValuesIn(error_cases()),
//                            case_name);

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace merivol::testing {

template <typename Case>
concept HasLabel = requires(const Case& c) {
  std::string(c.label);
};
template <typename Case>
concept HasName = requires(const Case& c) {
  std::string(c.name);
};
template <typename Case>
concept HasWhat = requires(const Case& c) {
  std::string(c.what);
};
template <typename Case>
concept NamedCase = HasLabel<Case> || HasName<Case> || HasWhat<Case>;

template <NamedCase Case>
std::string name_of_case(const Case& c) {
  if constexpr (HasLabel<Case>) {
    return std::string(c.label);
  } else if constexpr (HasName<Case>) {
    return std::string(c.name);
  } else {
    return std::string(c.what);
  }
}

// The name of each case's test, for INSTANTIATE_TEST_SUITE_P.
inline constexpr auto case_name = []<NamedCase Case>(const ::testing::TestParamInfo<Case>& info) {
  return name_of_case(info.param);
};

// A case with an operator<< of its own is shown by that.
template <typename Case>
concept HasOutput = requires(std::ostream& out, const Case& c) {
  out << c;
};
template <typename Case>
concept ShownByName = NamedCase<Case> && !HasOutput<Case>;

template <ShownByName Case>
void PrintTo(const Case& c, std::ostream* out) {
  *out << name_of_case(c);
}

}  // namespace merivol::testing

// GoogleTest looks a printer up in the namespace of the printed case, and the test files keep
// their cases in an unnamed namespace: both are made known in the unnamed namespace of each
// namespace the tests are written in.
namespace merivol {
namespace {
using testing::case_name;
using testing::PrintTo;
}  // namespace
}  // namespace merivol

namespace merivol::testing {
namespace {
using testing::PrintTo;
}  // namespace
}  // namespace merivol::testing

namespace merivol::recover {
namespace {
using testing::case_name;
using testing::PrintTo;
}  // namespace
}  // namespace merivol::recover
