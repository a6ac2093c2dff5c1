/*
 * Compiles and links one call and pins the number it returns.
 */
#include <gtest/gtest.h>

#include "app/program_counters.h"

TEST(Smoke, Builds) { EXPECT_EQ(merivol::call_site::rename_step(3, 1), 1726u); }
