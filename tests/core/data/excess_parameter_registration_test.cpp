// Registration of interaction parameters: sublattice order, the registered order and the kinds.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/loaded_system.hpp"
#include "data/sublattice_tables.hpp"

namespace {

// Builds a small sublattice phase directly in the global tables, stores a constituent list under
// one parameter number, registers it and reads back the sublattice, slot and kind. The tests share
// the same phase and parameter number, so each sets the sublattices first, then the list, and
// registers last. Constituent numbers count from 1 within the phase; the offset of 10 is not zero
// so that a slot cannot be mistaken for such a number.
constexpr int kPhase = 2;
constexpr int kOffset = 10;
constexpr int kNumber = 40;

// Phase 2 with sublattices holding the given numbers of constituents.
void set_sublattices(const std::vector<int>& counts)
{
    auto& s = qv::loaded_system.sublattice_table;
    qv::loaded_system.phase_table.constituent_offset[kPhase] = kOffset;
    qv::loaded_system.phase_table.model_name[kPhase].assign(" SUBL ");
    s.sublattice_count[kPhase] = static_cast<int>(counts.size());
    // Entry 0 must be zero because the base and running total of sublattice 1 are both worked out
    // from it.
    s.sublattice_cumulative_count(kPhase, 0) = 0;
    int sublattice = 0;
    for (int count : counts) {
        ++sublattice;
        s.sublattice_constituent_count(kPhase, sublattice) = count;
        // Adding this base to a constituent number gives its slot. With counts {2, 2} the base of
        // sublattice 2 is 10 - 2 = 8, so constituent 3 gets slot 11, the same as constituent 1
        // with base 10.
        qv::loaded_system.sublattice_bounds.sublattice_slot_base(kPhase, sublattice) =
            kOffset - s.sublattice_cumulative_count(kPhase, sublattice - 1);
        s.sublattice_cumulative_count(kPhase, sublattice) = s.sublattice_cumulative_count(kPhase, sublattice - 1) + count;
    }
}

// Fills entries from 1 upwards and leaves those past the end of the list as they were, so a
// shorter list does not clear a longer one stored earlier.
void set_list(const std::vector<int>& numbers)
{
    int i = 0;
    for (int n : numbers) qv::loaded_system.excess_parameter_data.parameter_constituents(kNumber, ++i) = n;
}

std::vector<int> registered_sublattices(int m)
{
    std::vector<int> out;
    for (int i = 1; i <= m; ++i) out.push_back(qv::parameter_index_tables.parameter_sublattice(kNumber, i));
    return out;
}

std::vector<int> registered_slots(int m)
{
    std::vector<int> out;
    for (int i = 1; i <= m; ++i) out.push_back(qv::parameter_index_tables.parameter_slot(kNumber, i));
    return out;
}

struct OrderCase {
    std::vector<int> sublattices;
    std::vector<int> list;
    std::vector<int> sublattice_order;  // sublattice of each registered position
    std::vector<int> slots;
    // In the cases below this is 3 for a single interacting pair, 4 for three constituents on one
    // sublattice and 5 for a pair on each of two sublattices.
    int kind;
};

class RegisteredOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(RegisteredOrder, PutsTheInteractingConstituentsFirst)
{
    const OrderCase& c = GetParam();
    set_sublattices(c.sublattices);
    set_list(c.list);
    const int m = static_cast<int>(c.list.size());
    std::vector<int> numbers(c.list);
    // Registration as an interaction is tried here only on lists that pass this check; a list that
    // fails it is registered as unordered in a later test.
    ASSERT_TRUE(qv::in_sublattice_order(kPhase, numbers.data(), m));
    qv::register_excess_parameter(kPhase, kNumber, qv::RegisteredParameter::interaction, m);
    EXPECT_EQ(registered_sublattices(m), c.sublattice_order);
    EXPECT_EQ(registered_slots(m), c.slots);
    EXPECT_EQ(qv::parameter_index_tables.parameter_kind[kNumber], c.kind);
}

// Slots: sublattice 1 from offset 10 + 1, sublattice 2 from offset 10 + 1 again, and so on.
INSTANTIATE_TEST_SUITE_P(
    Examples, RegisteredOrder,
    ::testing::Values(OrderCase{{2, 2}, {1, 2, 3}, {1, 1, 2}, {11, 12, 11}, 3},            // (A,B : C)
                      OrderCase{{1, 2}, {1, 2, 3}, {2, 2, 1}, {11, 12, 11}, 3},            // (A : B,C)
                      OrderCase{{1, 2, 1}, {1, 2, 3, 4}, {2, 2, 1, 3}, {11, 12, 11, 11}, 3},  // (A : B,C : D)
                      OrderCase{{2, 2}, {1, 2, 3, 4}, {1, 1, 2, 2}, {11, 12, 11, 12}, 5},     // (A,B : C,D)
                      OrderCase{{3, 1}, {1, 2, 3, 4}, {1, 1, 1, 2}, {11, 12, 13, 11}, 4}));

TEST(ExcessParameterRegistration, ListOutOfSublatticeOrderIsUnordered)
{
    // Sublattice 1 holds constituents 1 to 3 and sublattice 2 holds 4 and 5, so the list 4, 1, 2
    // begins on sublattice 2. Registration keeps the order of the list: constituent 4 becomes slot
    // 4 + 10 - 3 = 11 and comes first.
    set_sublattices({3, 2});
    const int list[] = {4, 1, 2};
    EXPECT_FALSE(qv::in_sublattice_order(kPhase, list, 3));
    set_list({4, 1, 2});
    qv::register_unordered_parameter(kPhase, kNumber, 3);
    EXPECT_EQ(registered_sublattices(3), (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(registered_slots(3), (std::vector<int>{11, 11, 12}));
    EXPECT_EQ(qv::parameter_index_tables.parameter_kind[kNumber], 1);
}

TEST(ExcessParameterRegistration, SublatticeOrderNeedsEverySublattice)
{
    // Constituents 1 and 2 lie on sublattice 1, 3 and 4 on sublattice 2, and 5 on sublattice 3.
    // The list 1, 2, 3 rises but never reaches sublattice 3, and 3, 1, 5 covers all three but
    // steps back from 2 to 1.
    set_sublattices({2, 2, 1});
    const int missing_last[] = {1, 2, 3};
    const int complete[] = {1, 3, 5};
    const int starts_on_two[] = {3, 1, 5};
    EXPECT_FALSE(qv::in_sublattice_order(kPhase, missing_last, 3));
    EXPECT_TRUE(qv::in_sublattice_order(kPhase, complete, 3));
    EXPECT_FALSE(qv::in_sublattice_order(kPhase, starts_on_two, 3));
}

TEST(ExcessParameterRegistration, PairFractionParametersTakeTheirSublatticesFromTheList)
{
    set_sublattices({2, 3});
    set_list({4, 5, 0, 1});  // m = 2: entry 3 is 0, so two sublattice-2 numbers and one of sublattice 1
    // The count passed is 2 although four entries are stored; entries 3 and 4 are still read, and
    // position 4 is filled from the last one.
    qv::register_excess_parameter(kPhase, kNumber, qv::RegisteredParameter::subm_subk, 2);
    EXPECT_EQ(qv::parameter_index_tables.parameter_sublattice(kNumber, 1), 2);
    EXPECT_EQ(qv::parameter_index_tables.parameter_slot(kNumber, 1), 4 + kOffset - 2);
    EXPECT_EQ(qv::parameter_index_tables.parameter_sublattice(kNumber, 4), 1);
    EXPECT_EQ(qv::parameter_index_tables.parameter_slot(kNumber, 4), 1 + kOffset);

    // All four entries are overwritten, so the zero of the first list is gone. Constituents 3 and
    // 4 map to slots 3 + 8 = 11 and 4 + 8 = 12.
    set_list({1, 2, 3, 4});  // reciprocal: entry 3 is not 0
    qv::register_excess_parameter(kPhase, kNumber, qv::RegisteredParameter::subm_subk, 2);
    EXPECT_EQ(registered_sublattices(4), (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(registered_slots(4), (std::vector<int>{11, 12, 11, 12}));
}

}  // namespace
