// Whether two constituents carry the same Gibbs-energy data: a table of hand-built pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "data/constituent_comparison.hpp"
#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/loaded_system.hpp"

namespace {

// Constituent 1 owns ranges 1 and 2, constituent 2 ranges 3 and 4, with the same coefficients;
// both have the composition sum 1 and a constant molar volume.
void set_up_equal_pair()
{
    // Replacing the whole record wipes what an earlier case changed in it. The inverse composition
    // sum lives in another record and so is set again in the loop.
    auto& d = qv::loaded_system.species_thermo_data;
    d = qv::SpeciesThermoData{};
    const double coefficients[2][6] = {{-1000.0, 120.0, -24.0, 0.0, 1e-6, 5e4}, {-1200.0, 130.0, -25.0, 2e-3, 0.0, 0.0}};
    for (int j = 1; j <= 2; ++j) {
        // Gives 1 for the first constituent and 3 for the second, so their two ranges each lie
        // side by side without overlap.
        d.first_range[j] = 2 * j - 1;
        d.range_count[j] = 2;
        d.type_magnitude[j] = 2;
        d.volume_class[j] = 2;
        d.molar_volume[j] = 7.1;
        qv::loaded_system.derived_composition_data.inverse_composition_sum[j] = 1.0;
        for (int k = 0; k < 2; ++k) {
            const int r = d.first_range[j] + k;
            for (int c = 1; c <= 6; ++c) d.gibbs_coefficient(r, c) = coefficients[k][c - 1];
            d.extra_term_count[r] = 0;
        }
    }
}

bool differ()
{
    // The comparison leaves its answer in a shared record, true when the data differ, so it is
    // read straight after the call.
    qv::compare_constituent_data(1, 2);
    return qv::shared_answer.flag;
}

// The change is applied on top of the equal pair. The id becomes part of the test name, so it must
// be unique and hold only letters, digits and underscores.
struct Case {
    const char* id;
    std::function<void()> change;
    bool differs;
};

class ConstituentComparison : public ::testing::TestWithParam<Case> {};

TEST_P(ConstituentComparison, ComparesPerMoleOfComponentUnits)
{
    set_up_equal_pair();
    GetParam().change();
    EXPECT_EQ(differ(), GetParam().differs);
}

// The reference matters: returning by value would let the cases edit a copy and leave the compared
// data untouched.
auto& data() { return qv::loaded_system.species_thermo_data; }

// The Gibbs cases enclose a relative tolerance: 130 against 130.000065 agrees, 130 against
// 130.00026 does not. Zero against 1e-12 differs, so small absolute size is no excuse. NaN must
// count as a difference although ordered comparisons with it are false.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstituentComparison,
    ::testing::Values(
        Case{"equal", [] {}, false},
        // A2 against A: twice the coefficients and half the inverse composition sum.
        Case{"per_component_unit",
             [] {
                 // Ranges 3 and 4 belong to constituent 2. Doubled and then weighted by 0.5 they
                 // give the old values, for example -2000 * 0.5 = -1000.
                 for (int r = 3; r <= 4; ++r) {
                     for (int c = 1; c <= 6; ++c) data().gibbs_coefficient(r, c) *= 2.0;
                 }
                 data().molar_volume[2] *= 2.0;
                 qv::loaded_system.derived_composition_data.inverse_composition_sum[2] = 0.5;
             },
             false},
        Case{"within_a_millionth", [] { data().gibbs_coefficient(4, 2) *= 1.0 + 5e-7; }, false},
        Case{"beyond_a_millionth", [] { data().gibbs_coefficient(4, 2) *= 1.0 + 2e-6; }, true},
        Case{"zero_against_non_zero", [] { data().gibbs_coefficient(3, 4) = 1e-12; }, true},
        Case{"other_data_type", [] { data().type_magnitude[2] = 14; }, true},
        Case{"not_a_number", [] { data().gibbs_coefficient(3, 1) = std::numeric_limits<double>::quiet_NaN(); }, true},
        // The shorter list repeats its last range: a third range equal to the second agrees.
        Case{"repeated_last_range",
             [] {
                 // A third range for constituent 1 takes index 3, where constituent 2 began, so
                 // constituent 2 is rebuilt at ranges 5 and 6.
                 data().range_count[1] = 3;
                 for (int c = 1; c <= 6; ++c) data().gibbs_coefficient(3, c) = data().gibbs_coefficient(2, c);
                 data().first_range[2] = 5;
                 data().range_count[2] = 2;
                 for (int c = 1; c <= 6; ++c) {
                     data().gibbs_coefficient(5, c) = data().gibbs_coefficient(1, c);
                     data().gibbs_coefficient(6, c) = data().gibbs_coefficient(2, c);
                 }
             },
             false},
        Case{"further_range_differs",
             [] {
                 // With one range left, constituent 2 repeats its -1000 against the -1200 of
                 // constituent 1's second range. The first ranges still agree, so only the second
                 // can decide.
                 data().range_count[2] = 1;
                 data().gibbs_coefficient(3, 1) = data().gibbs_coefficient(1, 1);
             },
             true},
        Case{"extra_terms_on_one_side",
             [] {
                 data().extra_term_count[1] = 1;
                 data().extra_term_coefficient(1, 1) = 3.0;
             },
             true},
        Case{"extra_terms_in_another_order",
             [] {
                 // Ranges 1 and 3 are the first ranges of the two constituents. They hold 3 and -4
                 // in opposite order, so matching terms by position alone would report a
                 // difference.
                 data().extra_term_count[1] = 2;
                 data().extra_term_coefficient(1, 1) = 3.0;
                 data().extra_term_coefficient(1, 2) = -4.0;
                 data().extra_term_count[3] = 2;
                 data().extra_term_coefficient(3, 1) = -4.0;
                 data().extra_term_coefficient(3, 2) = 3.0;
             },
             false},
        Case{"volume_beyond_its_tolerance", [] { data().molar_volume[2] *= 1.0 + 2e-5; }, true},
        Case{"volume_coefficient_of_class_three",
             [] {
                 // Constituent 2 stays in class 2, so the pair differs in class as well as in the
                 // coefficient, while both molar volumes remain 7.1.
                 data().volume_class[1] = 3;
                 data().volume_coefficient(1, 4) = 1e-5;
             },
             true}),
    [](const auto& info) { return std::string(info.param.id); });

}  // namespace
