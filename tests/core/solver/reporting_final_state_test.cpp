// Reporting reads the minimiser's final state and leaves it as the minimiser ended: forming the
// properties, converting sites and pairs and writing the result table change none of its arrays,
// and a continuation from a reported state is bit for bit one from the same state unread.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "listings/result_table.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "support/calculation.hpp"
#include "support/datafile.hpp"
#include "support/equilibrium_certificate.hpp"
#include "support/listing.hpp"

namespace qv::testing {
namespace {

// The arrays the minimiser keeps between calculations: its order of the pure phases and classes,
// the start amounts of absent phases, the standard and chemical potentials and the composition,
// and the component rows with the ionic liquids' site numbers applied to them.
struct MinimiserArrays {
    std::unique_ptr<EquilibriumResults> kept = std::make_unique<EquilibriumResults>(equilibrium_results);
    std::unique_ptr<AssemblageState> kept_assemblage = std::make_unique<AssemblageState>(assemblage_state);
    const EquilibriumResults& r = *kept;
    const AssemblageState& a = *kept_assemblage;
};

MinimiserArrays minimiser_arrays() { return {}; }

template <class Array>
void expect_same_array(const Array& before, const Array& after, const char* name, int last = kMaxSlots)
{
    for (int j = 1; j <= last; ++j) {
        // Bit for bit: a NaN start amount is as much a change as any other value.
        if (std::memcmp(&before[j], &after[j], sizeof(before[j])) != 0) {
            ADD_FAILURE() << name << " of slot " << j << ": " << before[j] << " -> " << after[j];
            return;
        }
    }
}

void expect_same_minimiser_arrays(const MinimiserArrays& before, const MinimiserArrays& after)
{
    expect_same_array(before.r.order_index, after.r.order_index, "order_index");
    expect_same_array(before.r.order_key, after.r.order_key, "order_key");
    expect_same_array(before.r.constituent_class, after.r.constituent_class, "constituent_class");
    expect_same_array(before.r.trial_amount, after.r.trial_amount, "trial_amount");
    expect_same_array(before.r.standard_potential, after.r.standard_potential, "standard_potential");
    expect_same_array(before.r.species_potential, after.r.species_potential, "species_potential");
    expect_same_array(before.r.mole_fraction, after.r.mole_fraction, "mole_fraction");
    expect_same_array(before.r.species_amount, after.r.species_amount, "species_amount");
    expect_same_array(before.r.ln_activity, after.r.ln_activity, "ln_activity");
    expect_same_array(before.a.phase_factor, after.a.phase_factor, "phase_factor", kMaxMixturePhases);
    expect_same_array(before.a.ionic_q_for_gibbs, after.a.ionic_q_for_gibbs, "ionic_q_for_gibbs", kMaxMixturePhases);
    for (int row = 1; row <= kMaxComponents; ++row) {
        for (int j = 1; j <= kMaxSlots; ++j) {
            if (std::memcmp(&before.a.row_stoichiometry(row, j), &after.a.row_stoichiometry(row, j), sizeof(double)) != 0) {
                ADD_FAILURE() << "row_stoichiometry (" << row << ", " << j << ")";
                return;
            }
        }
    }
}

struct ContinuedState {
    std::vector<double> phase_amount;
    std::vector<double> component_potential;
    double g = 0.0;
};

ContinuedState continued_state(std::size_t components)
{
    ContinuedState s;
    for (std::int32_t p = 1; p <= phase_count(); ++p) s.phase_amount.push_back(result("A", p, 0));
    for (std::size_t k = 1; k <= components; ++k) s.component_potential.push_back(result("MU", 0, static_cast<std::int32_t>(k)));
    s.g = result("G");
    return s;
}

// A state and the temperature a continuation goes on to.
struct ReportedCase {
    FileState state;
    double next_t;  // K
};

class ReportingFinalState : public ::testing::TestWithParam<ReportedCase> {
protected:
    void TearDown() override { close_all_units(); }
};

TEST_P(ReportingFinalState, LeavesTheMinimiserStateAndItsContinuation)
{
    const ReportedCase& c = GetParam();
    const FileState& s = c.state;
    ScratchDirectory scratch;

    // Unread: the continuation straight from the minimiser's end.
    ASSERT_NO_FATAL_FAILURE(load_state(s));
    ASSERT_EQ(calculate(), 0);
    ASSERT_EQ(set_condition("T", 0, 0, c.next_t), 0);
    ASSERT_EQ(calculate(true), 0);
    const ContinuedState unread = continued_state(s.amounts.size());

    // Reported: properties read (formed on this first need), the table listed, then continued.
    ASSERT_NO_FATAL_FAILURE(load_state(s));
    ASSERT_EQ(calculate(), 0);
    const MinimiserArrays ended = minimiser_arrays();
    static_cast<void>(result("H"));
    static_cast<void>(result("CP"));
    static_cast<void>(result("S"));
    const std::string table = written_to_list_unit(scratch.file("table.txt"), [](std::int32_t unit) { write_result_table(unit); });
    EXPECT_FALSE(table.empty());
    expect_general_certificate(s.amounts, s.t);
    expect_same_minimiser_arrays(ended, minimiser_arrays());

    ASSERT_EQ(set_condition("T", 0, 0, c.next_t), 0);
    ASSERT_EQ(calculate(true), 0);
    const ContinuedState reported = continued_state(s.amounts.size());
    ASSERT_EQ(reported.phase_amount.size(), unread.phase_amount.size());
    for (std::size_t i = 0; i < unread.phase_amount.size(); ++i) EXPECT_EQ(reported.phase_amount[i], unread.phase_amount[i]) << "phase " << i + 1;
    for (std::size_t k = 0; k < unread.component_potential.size(); ++k) {
        EXPECT_EQ(reported.component_potential[k], unread.component_potential[k]) << "component " << k + 1;
    }
    EXPECT_EQ(reported.g, unread.g);

    FileState next = s;
    next.t = c.next_t;
    expect_general_certificate(next.amounts, next.t);
    expect_no_phase_below(next, component_potentials(static_cast<int>(next.amounts.size())));
}

INSTANTIATE_TEST_SUITE_P(
    States, ReportingFinalState,
    ::testing::Values(
        // A site phase beside the pure oxide: its listed constituents share slots with its end members.
        ReportedCase{{"site_phase", "sublattices.dat", 1200.0, 1.0, {0.4, 0.3, 0.6}}, 1250.0},
        // The quadruplet melt absent beside the solids: the result step reports its pairs.
        ReportedCase{{"quadruplet_melt_absent", "oxysulfide_melt.dat", 900.0, 1.0, {2.0, 0.7, 0.4}}, 950.0},
        ReportedCase{{"quadruplet_melt_present", "oxysulfide_melt.dat", 1500.0, 1.0, {2.0, 0.7, 0.4}}, 1450.0},
        // The quasichemical liquid: the result step reports its pair fractions.
        ReportedCase{{"pair_liquid", "pair_liquid.dat", 1500.0, 1.0, {0.3, 0.3, 0.4}}, 1450.0},
        // The ionic liquid: the property stencil varies its site number, which enters its rows.
        ReportedCase{{"ionic_liquid", "ionic_liquid.dat", 1200.0, 1.0, {1.0, 0.1, 0.8}}, 1250.0},
        // The ordered bcc: each stencil point relaxes its ordering in the copy.
        ReportedCase{{"ordered_bcc", "order_disorder.dat", 700.0, 1.0, {0.5, 0.5}}, 750.0}),
    [](const ::testing::TestParamInfo<ReportedCase>& info) { return std::string(info.param.state.label); });

}  // namespace
}  // namespace qv::testing
