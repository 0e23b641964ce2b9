// Identical representative species of different phases: grouping and the choice of one member.
#include "solver/start/find_identical_constituents.hpp"

#include <cmath>
#include <cstdlib>

#include "data/constituent_comparison.hpp"
#include "data/phase_status.hpp"
#include "setup/calculation_control.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

auto& code() { return phase_status.constituent_code; }

// Representatives already placed in a group; none leads or joins a later one.
using GroupedMarks = OneBased<bool, kMaxSlots>;

// Representative species of phase p when it is entered, takes part or may enter, and is in no
// group yet; else 0.
int representative(int p, const GroupedMarks& grouped)
{
    const int j = phase_status.species_of_phase[p];
    if (j < 1 || status_of(j) != ' ' || is_kept_out_or_excluded(code()[j]) || grouped[j]) return 0;
    return j;
}

// Potential per component unit: the pure-constituent composition of a mixture phase, or the
// standard potential of a pure condensed species.
double unit_potential(int p, int j)
{
    EquilibriumResults& r = equilibrium_results;
    if (p <= system_counts.mixture_phase_count) {
        for (int i = phase_table.first_constituent[p]; i <= phase_table.last_constituent[p]; ++i) {
            r.mole_fraction[i] = i == j ? 1.0 : 0.0;
        }
        (void)compute_solution_gibbs_energy(p, kEvalIteration);  // unbuilt models are refused before the solver runs
        return unit_weight(j) * r.species_potential[j];
    }
    return unit_weight(j) * r.standard_potential[j];
}

bool same_composition(int a, int b)
{
    const AssemblageState& s = assemblage_state;
    for (int k = 1; k <= s.row_count; ++k) {
        const double x = s.a(a, k);
        const double y = s.a(b, k);
        if (x == 0.0 && y == 0.0) continue;
        if (x == 0.0 || y == 0.0) return false;
        if (!(std::fabs(x * unit_weight(a) / (y * unit_weight(b)) - 1.0) <= 1e-5)) return false;
    }
    return true;
}

bool identical_data(int a, int b)
{
    compare_constituent_data(a, b);
    return !shared_answer.flag;
}

// The last phase that may lead a group: phase_count - 1.
void build_groups(bool target_mode, const OneBased<ConstituentCode, kMaxSlots>& remembered)
{
    GroupedMarks grouped{};
    const int phases = system_counts.phase_count;
    OneBased<std::int32_t, kMaxPhases> members{};
    for (int p = 2; p <= phases - 1; ++p) {
        const int leader = representative(p, grouped);
        if (leader == 0) continue;
        int best = leader;
        double best_potential = target_mode ? 0.0 : unit_potential(p, leader);
        int member_count = 0;
        for (int q = p + 1; q <= phases; ++q) {
            const int j = representative(q, grouped);
            if (j == 0 || !same_composition(j, leader)) continue;
            const bool identical = identical_data(j, leader);
            if (target_mode) {
                if (identical && code()[j] == remembered[j]) code()[j] = demoted(code()[j]);
                continue;
            }
            members[++member_count] = j;
            const double potential = unit_potential(q, j);
            if (!identical && potential < best_potential) {
                best = j;
                best_potential = potential;
            }
        }
        if (target_mode || member_count == 0) continue;
        bool member_may_enter = false;
        for (int i = 1; i <= member_count; ++i) member_may_enter = member_may_enter || may_enter(code()[members[i]]);
        if (!may_enter(code()[leader]) && !member_may_enter) {
            // Nothing in the group takes part yet; the codes stay, but none leads a later group.
        } else {
            const int best_phase = best >= system_counts.first_condensed_constituent ? species_table.pure_phase[best]
                                                                                   : group_of(best);
            if (!may_enter(code()[best]) && best_phase != calculation_control.target_index) code()[best] = promoted(code()[best]);
            if (best != leader && may_enter(code()[leader])) code()[leader] = demoted(code()[leader]);
            for (int i = 1; i <= member_count; ++i) {
                if (members[i] != best && may_enter(code()[members[i]])) code()[members[i]] = demoted(code()[members[i]]);
            }
        }
        grouped[leader] = true;
        for (int i = 1; i <= member_count; ++i) grouped[members[i]] = true;
    }
}

// A pure condensed species that repeats the only candidate of a mixture phase is kept out.
void keep_out_repeated_pure_species()
{
    const SystemCounts& c = system_counts;
    if (c.mixture_phase_count <= 1 || last_phase_group() == c.mixture_phase_count) return;
    for (int p = 2; p <= c.mixture_phase_count; ++p) {
        int only = 0;
        int count = 0;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            if (!is_kept_out_or_excluded(code()[j])) {
                ++count;
                only = j;
            }
        }
        if (count != 1) continue;
        for (int j = c.first_condensed_constituent; j <= c.species_count; ++j) {
            if (code()[j] != code()[only]) continue;
            bool same = true;
            for (int k = 1; k <= c.component_count && same; ++k) {
                same = stoichiometry_data.stoichiometry(j, k) == stoichiometry_data.stoichiometry(only, k);
            }
            if (same && identical_data(only, j)) code()[j] = ConstituentCode::kept_out;
        }
    }
}

}  // namespace

void find_identical_constituents()
{
    const CalculationControl& control = calculation_control;
    const bool target_mode = is_state_variable(control.target_variable) && !control.target.is(TargetKind::map_end_points);
    OneBased<ConstituentCode, kMaxSlots> remembered{};
    if (target_mode) remembered = code();
    build_groups(target_mode, remembered);
    keep_out_repeated_pure_species();
}

}  // namespace qv
