#include "process/start_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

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
                         ::testing::Values(StartCase{{"6.1.0-13-amd64", true, true}, std::nullopt},
                                           StartCase{{"3.15.0", true, true}, std::nullopt},
                                           StartCase{{"4.0", true, true}, std::nullopt},
                                           StartCase{{"3.14.79", true, true}, "No DOS 2.0+"},
                                           StartCase{{"2.6.32-754.el6", true, true}, "No DOS 2.0+"},
                                           StartCase{{"", true, true}, "No DOS 2.0+"},
                                           StartCase{{"garbage", true, true}, "No DOS 2.0+"},
                                           StartCase{{"2.6.32", false, false}, "No DOS 2.0+"},
                                           StartCase{{"6.1.0", false, false}, "Program too big"},
                                           StartCase{{"6.1.0", true, false}, "No 80386+"}));

TEST(StartChecks, ThisHostPasses) { EXPECT_EQ(start_refusal_on_this_host(), std::nullopt); }

}  // namespace
}  // namespace merivol
