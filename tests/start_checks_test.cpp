#include "process/start_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "process/start_checks-posix.h"

namespace merivol {
namespace {

struct StartCase {
  HostFacts facts;
  std::optional<std::string_view> refusal;
};

class StartChecks : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartChecks, RefuseAtTheFirstFailingCheck) {
  EXPECT_EQ(start_refusal(GetParam().facts), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(Hosts, StartChecks,
                         ::testing::Values(StartCase{{true, true, true}, std::nullopt},
                                           StartCase{{false, true, true}, "No DOS 2.0+"},
                                           StartCase{{false, false, false}, "No DOS 2.0+"},
                                           StartCase{{true, false, false}, "Program too big"},
                                           StartCase{{true, true, false}, "No 80386+"}));

struct KernelCase {
  std::string_view release;
  bool supported;
};

class KernelRelease : public ::testing::TestWithParam<KernelCase> {};

TEST_P(KernelRelease, IsSupportedFromTheFirstKernelWithTheNoReplaceRename) {
  EXPECT_EQ(kernel_release_supported(GetParam().release), GetParam().supported)
      << GetParam().release;
}

INSTANTIATE_TEST_SUITE_P(Releases, KernelRelease,
                         ::testing::Values(KernelCase{"6.1.0-13-amd64", true},
                                           KernelCase{"3.15.0", true}, KernelCase{"4.0", true},
                                           KernelCase{"3.14.79", false},
                                           KernelCase{"2.6.32-754.el6", false},
                                           KernelCase{"", false}, KernelCase{"garbage", false}));

TEST(StartChecks, ThisHostPasses) { EXPECT_EQ(start_refusal_on_this_host(), std::nullopt); }

}  // namespace
}  // namespace merivol
