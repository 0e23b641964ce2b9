// Classes of the mixture phases, active flags and the start roles of pure condensed constituents.
#include "solver/start/assign_phase_classes.hpp"

#include "data/phase_status.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/minimiser_work.hpp"
#include "solver/shared/solver_fields.hpp"

namespace qv {

namespace {

// Looks at the free rows alone: a constituent whose only coefficients lie in rows before
// first_free_row, those of conditioned potentials, gives false. The rows must be set up
// beforehand.
bool in_mass_balance(int j)
{
    const AssemblageState& s = assemblage_state;
    for (int k = s.first_free_row; k <= s.row_count; ++k) {
        if (s.a(j, k) != 0.0) return true;
    }
    return false;
}

// The order of the tests decides the class. One candidate in a free row settles it at once and
// leaves all codes untouched; only when there is none are the remaining candidates demoted.
PhaseClass mixture_phase_class(int p)
{
    auto& code = phase_status.constituent_code;
    const int first = phase_table.constituent_offset[p] + 1;
    const int last = phase_table.last_constituent[p];
    for (int j = first; j <= last; ++j) {
        if (code[j] == ConstituentCode::candidate && in_mass_balance(j)) return kPhaseCandidate;
    }
    // Stays true for a phase with no constituents, which is therefore classed as excluded.
    bool all_excluded = true;
    for (int j = first; j <= last; ++j) all_excluded = all_excluded && code[j] == ConstituentCode::excluded;
    if (all_excluded) return kPhaseExcluded;
    bool takes_part = false;
    for (int j = first; j <= last; ++j) {
        if (code[j] == ConstituentCode::candidate) code[j] = ConstituentCode::takes_part;
        takes_part = takes_part || is_taking_part(code[j]);
    }
    return takes_part ? kPhaseTakesPart : kPhaseKeptOut;
}

}  // namespace

// Changes constituent codes as it goes: a demoted candidate is not promoted again by a second
// call, even if the rows have changed by then.
void assign_phase_classes()
{
    const SystemCounts& c = system_counts;
    AssemblageState& s = assemblage_state;
    EquilibriumResults& r = equilibrium_results;
    MinimiserWork& m = minimiser_work;
    auto& code = phase_status.constituent_code;
    m.active_mixture_count = 0;
    for (int p = c.first_phase; p <= c.mixture_phase_count; ++p) {
        const PhaseClass phase_class = mixture_phase_class(p);
        phase_status.phase_state[p] = phase_class;
        if (phase_class == kPhaseExcluded) {
            r.phase_driving_force[p] = 0.0;
            s.phase_active[p] = false;
        } else {
            // Kept-out phases come here too; only wholly excluded ones are inactive and uncounted.
            s.phase_active[p] = true;
            ++m.active_mixture_count;
        }
    }
    if (!has_pure_condensed()) return;
    for (int j = c.first_condensed_constituent; j <= c.species_count; ++j) {
        const int phase = species_table.pure_phase[j];
        s.phase_active[phase] = status_of(j) == ' ';
        if (in_mass_balance(j)) {
            if (code[j] == ConstituentCode::candidate) {
                r.trial_amount[j] = 0.0;
            } else {
                // A huge negative amount marks a constituent that is no start candidate, against 0
                // for one that is.
                r.trial_amount[j] = -kHuge;
            }
        } else {
            // Overrides the flag set from the status above: without a free row the phase cannot be
            // active. A constituent here that is no candidate keeps its earlier trial amount.
            s.phase_active[phase] = false;
            if (code[j] == ConstituentCode::candidate) {
                code[j] = ConstituentCode::takes_part;
                r.trial_amount[j] = -kHuge;
                ++m.active_mixture_count;
            }
        }
    }
    // The entry just after the mixture phases, so entry 4 where there are 3; left as it was when
    // the system has no pure condensed constituents.
    r.phase_amount[c.mixture_phase_count + 1] = 0.0;
}

}  // namespace qv
