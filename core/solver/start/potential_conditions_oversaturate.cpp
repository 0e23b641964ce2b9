// A mixture phase that the potential conditions alone hold above activity 1.
#include "solver/start/potential_conditions_oversaturate.hpp"

#include <algorithm>
#include <cmath>

#include "setup/calculation_control.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/solve_potential_system.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_view.hpp"

namespace qv {

namespace {

using namespace qv::solver;

// ln of the activity above 1 that no rounding of the fixed potentials reaches; the results are
// held to the same margin.
constexpr double kOversaturation = 1e-5;

using FixedPotentials = OneBased<double, kMaxComponents>;

// The potential of every potential row; false unless each row is its conditioned species alone.
bool fixed_potentials(FixedPotentials& pi)
{
    const AssemblageState& as = assemblage_state;
    const int npot = calculation_control.potential_condition_count;
    if (npot > kMaxComponents || npot >= as.row_count) return false;
    for (int k = 1; k <= npot; ++k) {
        const int j = as.basis_species[k];
        if (j < 1 || j > system_counts.species_count) return false;
        for (int r = 1; r <= system_counts.component_count; ++r) {
            if (as.a(j, r) != (r == k ? 1.0 : 0.0)) return false;
        }
        pi[k] = fixed_row_potential(k);
        if (!std::isfinite(pi[k])) return false;
    }
    return true;
}

// The driving force of species j when the potential rows alone make it up; false otherwise.
bool fixed_force(int j, const FixedPotentials& pi, double& force)
{
    const AssemblageState& as = assemblage_state;
    const int npot = calculation_control.potential_condition_count;
    for (int r = npot + 1; r <= system_counts.component_count; ++r) {
        if (as.a(j, r) != 0.0) return false;
    }
    force = -equilibrium_results.standard_potential[j];
    bool any = false;
    for (int k = 1; k <= npot; ++k) {
        if (as.a(j, k) == 0.0) continue;
        force += as.a(j, k) * pi[k];
        any = true;
    }
    return any && std::isfinite(force);
}

// A constituent whose reported activity carries a term of its own is left out: its activity
// there is not the one its potential gives.
bool has_activity_term(int j)
{
    const PhaseHeaderData& h = phase_header_data;
    for (int i = 1; i <= h.log10_term_count; ++i) {
        if (h.log10_term_constituent[i] == j) return true;
    }
    return false;
}

bool may_take_part(int j)
{
    return may_enter(constituent_code(j)) && !is_dormant(j) && !has_activity_term(j);
}

// A phase whose constituents are its end members and whose Gibbs energy at an end member is that
// member's own: the mixing and the excess terms vanish there, so that the phase is at least as
// active as any of its end members. An ideal mixture's activity is moreover the sum of its
// constituents' activities. In the ionic liquid a cation with vacancies, or a neutral on the
// anion sublattice, is such an end member too (per mole of its own composition).
bool end_members_bound(int p)
{
    if (phase_class(p) < kPhaseCandidate || has_partner(p) || equivalent_sublattice_count(p) != 0) return false;
    const ModelKind kind = model_kind(p);
    return kind.is_plain(ModelFamily::idmx) || kind.is_plain(ModelFamily::rkmp) || kind.is_plain(ModelFamily::subl) ||
           kind.is_plain(ModelFamily::subi);
}

}  // namespace

bool potential_conditions_oversaturate()
{
    const CalculationControl& cc = calculation_control;
    if (cc.potential_condition_count < 1 || cc.volume != 0.0 || !(cc.pressure > 0.0)) return false;
    FixedPotentials pi{};
    if (!fixed_potentials(pi)) return false;
    // A pure phase, or a mixture phase, made of the conditioned species alone is in no mass row:
    // its amount is open, and it only takes part. Only the end members of a candidate phase count.
    double force = 0.0;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!end_members_bound(p)) continue;
        const bool ideal = model_kind(p).is_plain(ModelFamily::idmx);
        double activity = 0.0;
        for (int j = first_constituent(p); j <= listed_last_constituent(p); ++j) {
            if (!may_take_part(j) || !fixed_force(j, pi, force)) continue;
            if (force > kOversaturation) return true;
            if (ideal) activity += std::exp(force);
        }
        if (activity > std::exp(kOversaturation)) return true;
    }
    // Another pure phase made up by the potential rows alone (diamond beside graphite held at
    // its activity) takes part with an open amount: above activity 1 it would form without bound.
    const AssemblageState& as = assemblage_state;
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        bool conditioned = false;
        for (int k = 1; k <= cc.potential_condition_count; ++k) conditioned = conditioned || as.basis_species[k] == j;
        if (conditioned || !takes_part_or_withheld(constituent_code(j)) || is_dormant(j) || has_activity_term(j)) continue;
        if (fixed_force(j, pi, force) && force > kOversaturation) return true;
    }
    return false;
}

}  // namespace qv
