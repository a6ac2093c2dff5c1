/*
 * Checks the decision whether the program may start: from made-up host facts, from kernel release
 * strings, and on the machine running the tests. The two tables become one test per row, each
 * comparing a single result with the row's expectation. The last test takes no table input, so its
 * result depends on the host.
 */
#include "process/start_checks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "process/start_checks-linux.h"
#include "support/case_names.h"

namespace merivol {
namespace {

struct StartCase {
  const char* name;
  HostFacts facts;
  std::optional<std::string_view> refusal;
};

class StartChecks : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartChecks, RefuseAtTheFirstFailingCheck) {
  EXPECT_EQ(start_refusal(GetParam().facts), GetParam().refusal);
}

// Rows that fail several checks pin the order: all three false gives the message of the first, and
// {true, false, false} that of the second.
INSTANTIATE_TEST_SUITE_P(
    Hosts, StartChecks,
    ::testing::Values(StartCase{"AllPass", {true, true, true}, std::nullopt},
                      StartCase{"OldSystem", {false, true, true}, "No DOS 2.0+"},
                      StartCase{"NothingPasses", {false, false, false}, "No DOS 2.0+"},
                      StartCase{"NoMemory", {true, false, false}, "Program too big"},
                      StartCase{"OldProcessor", {true, true, false}, "No 80386+"}),
    case_name);

struct KernelCase {
  std::string_view release;
  bool supported;
};

// The quotes keep the empty release visible in a failure message.
void PrintTo(const KernelCase& c, std::ostream* out) { *out << '"' << c.release << '"'; }

// The release with every character that cannot stand in a test name made an underscore.
std::string release_name(const ::testing::TestParamInfo<KernelCase>& info) {
  // GoogleTest rejects an empty test name.
  if (info.param.release.empty()) return "Empty";
  std::string name(info.param.release);
  for (char& c : name) {
    // The cast matters because isalnum is undefined for negative char values. "3.15.0" becomes
    // "3_15_0"; releases that differ only in punctuation would clash.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class KernelRelease : public ::testing::TestWithParam<KernelCase> {};

TEST_P(KernelRelease, SupportsTheNoReplaceRename) {
  EXPECT_EQ(kernel_release_supported(GetParam().release), GetParam().supported)
      << GetParam().release;
}

// 3.14.79 and 3.15.0 sit on either side of the limit, and 4.0 shows that a higher major number
// outweighs a lower minor one.
INSTANTIATE_TEST_SUITE_P(Releases, KernelRelease,
                         ::testing::Values(KernelCase{"6.1.0-13-amd64", true},
                                           KernelCase{"3.15.0", true}, KernelCase{"4.0", true},
                                           KernelCase{"3.14.79", false},
                                           KernelCase{"2.6.32-754.el6", false},
                                           KernelCase{"", false}, KernelCase{"garbage", false}),
                         release_name);

TEST(StartChecks, ThisHostPasses) { EXPECT_EQ(start_refusal_on_this_host(), std::nullopt); }

}  // namespace
}  // namespace merivol
