/*
 * Prints the INFO of one equilibrium at 1400 K with equal amounts of two components; only the read
 * is asserted.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include "support/calculation.hpp"
namespace qv { namespace {
TEST(Explore, Degenerate)
{
    using namespace qv::testing;
    start_clean();
    ASSERT_EQ(read_file("/tmp/q25b/ideal_fes.dat", false), 0);
    set_condition("T", 0, 0, 1400.0);
    set_condition("IA", 0, 1, 0.25);
    set_condition("IA", 0, 2, 0.25);
    std::printf("ideal %d\n", calculate());
}
} }
