// The relaxed constituent Gibbs energies: the relaxation varies a copy of the minimiser's
// assemblage and results, and only the potentials it ends with are handed back.
#include "solver/results/relaxed_gibbs_energies.hpp"

#include <algorithm>

#include "data/data_model.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "properties/constituent_gibbs_energies.hpp"
#include "properties/partial_properties.hpp"
#include "properties/property_work.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/results/polish_converged_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/relaxation_seed.hpp"
#include "solver/results/relax_listed_phases.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

// Below this distance of a defect phase from the end of its range (1 - |d|) the stencil's points
// are polished rather than relaxed.
constexpr double kEdgePolishDistance = 1e-3;
// The least force, in RT, a relaxation from an extrapolated start is taken to.
constexpr double kLeastLinearTolerance = 1e-14;
// A listed entry left at less than this share of its amount at the state is taken as emptied.
constexpr double kEmptiedShare = 1e-6;

// What a relaxation starts from: the listed constituents' composition as the evaluation's arrays
// hold it (the minimiser's, or a copy of them), with the stoichiometry rows.
void take_composition(RelaxationCopy& c, const EquilibriumResults& r, const AssemblageState& from)
{
    EquilibriumResults& x = c.results;
    copy_composition(r, x);
    c.assemblage.row_stoichiometry = from.row_stoichiometry;
}

// The copy the relaxation varies: the composition, the potentials and the assemblage; short of
// the assemblage it lists the one phase alone.
void take_minimiser_state(RelaxationCopy& c, const RelaxedState& from, PropertyList list, int phase)
{
    c.assemblage = from.assemblage;
    take_composition(c, from.results, from.assemblage);
    c.results.species_potential = from.results.species_potential;
    c.results.standard_potential = from.results.standard_potential;
    if (lists_one_entry(list)) {
        c.assemblage.phase_list[1] = phase;
        c.assemblage.active_count = 1;
        c.assemblage.pure_count = 0;
    }
}

// The models keep the site fractions of the composition last evaluated: a retry from the state
// takes those of its composition again. The update may project the fractions it is given, so it
// takes a copy of them.
void rederive_site_fractions(const RelaxedState& st)
{
    for (int p = 1; p <= system_counts.mixture_phase_count; ++p) {
        if (!phase_attributes.sublattice_phase[p]) continue;
        OneBased<double, kMaxSlots> fractions = st.results.mole_fraction;
        update_site_fractions(st.rec, fractions, p);
    }
}

// Calls f(j) for every listed constituent of a: the constituents of the listed phases, then the
// listed pure constituents.
template <class F>
void for_each_listed(const AssemblageState& a, F f)
{
    for (int q = 1; q <= a.active_count; ++q) {
        const int p = a.phase_list[q];
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) f(j);
    }
    for (int i = 1; i <= a.pure_count; ++i) f(a.pure_list[i]);
}

// A seed fits a relaxation of the same list (the assemblage, or the one phase) under the same
// excess mode.
bool seed_fits(PropertyList list, int phase, EvalMode e)
{
    const RelaxationSeed& s = relaxation_seed;
    return s.held && lists_assemblage(s.list) == lists_assemblage(list) && s.phase == phase && s.excess_mode == e;
}

// The relaxed points' amounts of constituent j extrapolated with the points' weights.
double extrapolated_amount(int j, const OneBased<double, kSeedPoints>& weight)
{
    const RelaxationSeed& s = relaxation_seed;
    double n = 0.0;
    for (int i = 1; i <= s.point_count; ++i) n += weight[i] * s.point_amount(i, j);
    return n;
}

// Lagrange weights of the relaxed points at temperature t and pressure p; all 0 when there are
// fewer than two or the pressure is not the centre's.
OneBased<double, kSeedPoints> extrapolation_weights(double t, double p)
{
    const RelaxationSeed& s = relaxation_seed;
    OneBased<double, kSeedPoints> weight{};
    if (s.point_count < 2 || p != s.pressure) return weight;
    for (int i = 1; i <= s.point_count; ++i) {
        double w = 1.0;
        for (int k = 1; k <= s.point_count; ++k) {
            if (k != i) w *= (t - s.point_temperature[k]) / (s.point_temperature[i] - s.point_temperature[k]);
        }
        weight[i] = w;
    }
    return weight;
}

// Puts the seed in place of the listed constituents' amounts (short of the assemblage in their
// fractions, from which the relaxation starts). False, with nothing changed, when the seed would
// drop or add a constituent.
bool apply_seed(const RelaxedState& st, PropertyList list, bool& extrapolated)
{
    EquilibriumResults& r = st.results;
    const AssemblageState& a = st.assemblage;
    const RelaxationSeed& s = relaxation_seed;
    bool fits = true;
    for_each_listed(a, [&](int j) {
        const bool held = (lists_one_entry(list) ? r.mole_fraction[j] : r.species_amount[j]) > 0.0;
        fits = fits && held == (s.amount[j] > 0.0);
    });
    if (!fits) return false;
    // An extrapolated amount that is not positive, or less than half the least of the points',
    // leaves the extrapolation for the centre's amounts.
    const OneBased<double, kSeedPoints> weight = extrapolation_weights(st.temperature, st.pressure);
    extrapolated = weight[1] != 0.0 || weight[2] != 0.0 || weight[3] != 0.0;
    for_each_listed(a, [&](int j) {
        if (!extrapolated || !(s.amount[j] > 0.0)) return;
        double least = s.amount[j];
        for (int i = 1; i <= s.point_count; ++i) least = std::min(least, s.point_amount(i, j));
        extrapolated = extrapolated_amount(j, weight) >= 0.5 * least;
    });
    for_each_listed(a, [&](int j) {
        const double n = extrapolated && s.amount[j] > 0.0 ? extrapolated_amount(j, weight) : s.amount[j];
        if (lists_one_entry(list)) {
            r.mole_fraction[j] = n;
        } else {
            r.species_amount[j] = n;
        }
    });
    if (lists_one_entry(list)) return true;
    // The relaxation's first evaluation reads the fractions of the listed phases.
    for (int q = 1; q <= a.active_count; ++q) {
        const int ph = a.phase_list[q];
        double n = 0.0;
        for (int j = phase_table.first_constituent[ph]; j <= phase_table.last_constituent[ph]; ++j) n += r.species_amount[j];
        if (!(n > 0.0)) continue;
        r.phase_amount[ph] = n;
        for (int j = phase_table.first_constituent[ph]; j <= phase_table.last_constituent[ph]; ++j) r.mole_fraction[j] = r.species_amount[j] / n;
    }
    return true;
}

void keep_seed(const RelaxedState& st, PropertyList list, int phase, EvalMode e)
{
    RelaxationSeed& s = relaxation_seed;
    s.held = true;
    s.list = list;
    s.phase = phase;
    s.excess_mode = e;
    s.pressure = st.pressure;
    s.point_count = 0;
    for_each_listed(st.assemblage, [&](int j) { s.amount[j] = st.results.species_amount[j]; });
}

// Adds the relaxed amounts at st's temperature to the points, the oldest giving way, when st's
// pressure is the centre's and the same constituents are held.
void keep_point(const RelaxedState& st)
{
    RelaxationSeed& s = relaxation_seed;
    const EquilibriumResults& r = st.results;
    const AssemblageState& a = st.assemblage;
    if (st.pressure != s.pressure) return;
    bool same = true;
    for_each_listed(a, [&](int j) { same = same && (r.species_amount[j] > 0.0) == (s.amount[j] > 0.0); });
    if (!same) return;
    if (s.point_count == kSeedPoints) {
        for (int i = 1; i < kSeedPoints; ++i) {
            s.point_temperature[i] = s.point_temperature[i + 1];
            for_each_listed(a, [&](int j) { s.point_amount(i, j) = s.point_amount(i + 1, j); });
        }
        --s.point_count;
    }
    ++s.point_count;
    s.point_temperature[s.point_count] = st.temperature;
    for_each_listed(a, [&](int j) { s.point_amount(s.point_count, j) = r.species_amount[j]; });
}

// Whether the relaxation left a listed phase or pure constituent that the state holds at a
// vanishing share of its amount there: past the point where the assemblage loses it, the amounts
// stay at 0 and the stencil's potentials turn off the assemblage's own curve.
bool empties_present_entry(const RelaxedState& from, const EquilibriumResults& relaxed)
{
    const AssemblageState& a = from.assemblage;
    const auto emptied = [](double at_state, double at_point) { return at_state > 0.0 && !(at_point > kEmptiedShare * at_state); };
    for (int q = 1; q <= a.active_count; ++q) {
        const int p = a.phase_list[q];
        if (emptied(from.results.phase_amount[p], relaxed.phase_amount[p])) return true;
    }
    for (int i = 1; i <= a.pure_count; ++i) {
        const int j = a.pure_list[i];
        if (emptied(from.results.species_amount[j], relaxed.species_amount[j])) return true;
    }
    return false;
}

}  // namespace

ModelStatus compute_relaxed_gibbs_energies(const RelaxedState& from, ModelInputs& in, const CalculationControl& conditions,
                                          PropertyList list, StencilPoint point)
{
    const EvalMode e = listed_excess_mode(list, CompositionMode::relaxed);
    ModelStatus status = ModelStatus::ok;
    if (!evaluate_listed_standard_energies(default_model_records(), in, e, &status)) return status;
    const int phase = species_property_work.entry_phase[1];

    const AssemblageState& minimiser = from.assemblage;
    for (int q = 1; q <= minimiser.active_count; ++q) {
        if (!solution_model_built(default_model_records(), minimiser.phase_list[q])) return ModelStatus::model_not_built;
    }
    if (lists_one_entry(list) && !solution_model_built(default_model_records(), phase)) return ModelStatus::model_not_built;
    RelaxationCopy& copy = result_work.relaxation_copy;
    take_minimiser_state(copy, from, list, phase);
    // Its evaluations derive site fractions into a record of their own.
    const RelaxedState st{.results = copy.results,
                          .assemblage = copy.assemblage,
                          .rec = relaxation_model_records(),
                          .temperature = from.temperature,
                          .pressure = from.pressure,
                          .rt = from.rt};
    const AssemblageState& a = copy.assemblage;
    const EvalMode mode = listed_solution_mode(e);
    const double tolerance = species_property_work.relaxation_tolerance;
    RelaxationEnd end = RelaxationEnd::stopped;
    bool extrapolated = false;
    bool polishable = lists_assemblage(list) && polish_applies(conditions);
    for (int q = 1; q <= a.active_count && polishable; ++q) polishable = polishable_phase(a.phase_list[q]);
    // Next to the end of a defect phase's range a step with ideal curvature leaves the range:
    // every point of the stencil, the state's own too, takes the polish's Newton steps from the
    // state instead, on to well below its targets, so that the points' second difference (Cp)
    // sees none of the rest the state was left with.
    if (polishable && holds_defect_pair_near_end(st, kEdgePolishDistance)) {
        const auto carried = st.rec.bdef_start_fractions.edge_distance;
        OneBased<double, kSolverOrderSlots> pi = linear_solver_work.solution;
        evaluate_listed_phases(st, mode);
        const bool settled = polish_relaxed_state(st, mode, pi);
        in.potential = copy.results.species_potential;
        st.rec.bdef_start_fractions.edge_distance = carried;
        if (settled) return ModelStatus::ok;
        take_composition(copy, from.results, from.assemblage);
        rederive_site_fractions(st);
    }
    // At the state itself the minimiser's converged and polished amounts are the assemblage's
    // internal equilibrium: a relaxation from them would only move them within its own
    // tolerance, which, where a phase's curvature is extreme, puts the reported potentials off
    // the plane of the component potentials that the same amounts give.
    const bool central = point == StencilPoint::centre && polishable;
    if (central) {
        evaluate_listed_phases(st, mode);
        end = RelaxationEnd::converged;
    }
    const bool seeded = !central && seed_fits(list, phase, e) && apply_seed(st, list, extrapolated);
    if (seeded) {
        // A linearly settling relaxation from an extrapolated start goes a hundred times closer:
        // its residue then depends on the start, and the stencil's second difference must not
        // see it. Not below kLeastLinearTolerance: forces there are the potentials' rounding,
        // which only the stall and reversal rules end, after a hundred updates or more.
        const bool linear = extrapolated && relaxation_seed.linear;
        const double linear_tolerance = std::max(0.01 * tolerance, kLeastLinearTolerance);
        end = relax_listed_phases(st, list, mode, linear ? linear_tolerance : tolerance, linear);
        // A seeded start that does not converge is retried from the equilibrium state.
        if (end != RelaxationEnd::converged) {
            take_composition(copy, from.results, from.assemblage);
            rederive_site_fractions(st);
        }
    }
    if (!central && (!seeded || end != RelaxationEnd::converged)) end = relax_listed_phases(st, list, mode, tolerance);
    if (end == RelaxationEnd::converged && !relaxation_seed.held) keep_seed(st, list, phase, e);
    if (end == RelaxationEnd::converged && seed_fits(list, phase, e)) keep_point(st);
    if (end != RelaxationEnd::converged && end != RelaxationEnd::update_limit && end != RelaxationEnd::empty_after_updates) {
        evaluate_listed_phases(st, mode);
    }
    if (!central && lists_assemblage(list) && empties_present_entry(from, copy.results)) {
        species_property_work.relaxation_emptied_entry = true;
    }
    in.potential = copy.results.species_potential;
    return ModelStatus::ok;
}

}  // namespace qv
