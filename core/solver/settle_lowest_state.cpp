// The test of a converged state against every mixture phase's whole composition space.
#include "solver/settle_lowest_state.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "data/model_names.hpp"
#include "data/phase_status.hpp"
#include "models/evaluation_work.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "solver/minimise_gibbs_energy.hpp"
#include "solver/solve_equilibrium.hpp"
#include "solver/solver_model_calls.hpp"
#include "solver/solver_records.hpp"
#include "solver/iterations/row_potential.hpp"
#include "solver/iterations/solver_fields.hpp"
#include "solver/iterations/solver_view.hpp"
#include "solver/iterations/sum_phase_amount.hpp"

namespace qv {

namespace {

using namespace qv::solver;

// ln of the activity above which a composition lies below the plane of the potentials: well
// above the minimiser's own tolerance on a present phase's composition.
constexpr double kBelowPlane = 1e-5;
// Passes of the fixed-point iteration from one start; the test needs a composition below the
// plane, not its exact minimum, which the minimisation then finds.
constexpr int kPassesPerStart = 12;
// Starts refined by passes, the most stable of the screened ones; each start is screened by one
// evaluation.
constexpr int kRefinedStarts = 2;
// The search of a calculation spends at most this share of the evaluations its minimisation
// took, and never less than one screening of each phase.
constexpr double kSearchShare = 0.4;
constexpr double kPassSettled = 1e-7;   // largest change of ln x that ends the passes
constexpr double kFractionFloor = 1e-10;
// Corner starts: the end member at this fraction, the others sharing the rest.
constexpr double kCornerFraction = 0.98;
// Share of the amount held in the mixture phases that a phase entering a seeded minimisation
// takes: any positive amount starts it; the minimisation moves the amounts to the balance.
constexpr double kEnteringShare = 0.2;
// Searches of one calculation: each state of lower G found is searched again, at most this often.
constexpr int kMaxSearches = 4;

// Everything a minimisation and the model evaluations write.
struct SolverSnapshot {
    EvaluationWork evaluation;
    SolverWork solver;
    SolverResults results;
    PhaseStatus phase_status;
    CalculationControl control;
    ConditionList conditions;
};

void take(SolverSnapshot& s)
{
    s.evaluation = EvaluationWork{partial_properties,   species_property_work, fluid_eos_work,
                                  cp_form_data,         solution_model_state,  excess_model_work,
                                  cell_model_work,      pair_model_work,       composition_range_markers,
                                  water_block,          quadruplet_model_work, solution_evaluations};
    s.solver = SolverWork{iteration_work,     system_totals,    minimiser_work,
                          linear_solver_work, assemblage_state, target_search_state};
    s.results = SolverResults{equilibrium_results, result_work, relaxation_seed};
    s.phase_status = phase_status;
    s.control = calculation_control;
    s.conditions = condition_list;
}

// The evaluation counter goes on: the budget of a calculation counts the evaluations spent.
void restore(const SolverSnapshot& s)
{
    partial_properties = s.evaluation.partial_properties;
    species_property_work = s.evaluation.species_property_work;
    fluid_eos_work = s.evaluation.fluid_eos_work;
    cp_form_data = s.evaluation.cp_form_data;
    solution_model_state = s.evaluation.solution_model_state;
    excess_model_work = s.evaluation.excess_model_work;
    cell_model_work = s.evaluation.cell_model_work;
    pair_model_work = s.evaluation.pair_model_work;
    composition_range_markers = s.evaluation.composition_range_markers;
    water_block = s.evaluation.water_block;
    quadruplet_model_work = s.evaluation.quadruplet_model_work;
    iteration_work = s.solver.iteration_work;
    system_totals = s.solver.system_totals;
    minimiser_work = s.solver.minimiser_work;
    linear_solver_work = s.solver.linear_solver_work;
    assemblage_state = s.solver.assemblage_state;
    target_search_state = s.solver.target_search_state;
    equilibrium_results = s.results.equilibrium_results;
    result_work = s.results.result_work;
    relaxation_seed = s.results.relaxation_seed;
    phase_status = s.phase_status;
    calculation_control = s.control;
    condition_list = s.conditions;
}

// A mixture phase whose surface can have more than one basin: ideal mixing alone has one.
bool needs_search(int p)
{
    if (!is_set(assemblage_state.phase_active[p]) || is_ideal_family(p)) return false;
    if (model_kind(p).is_plain(ModelFamily::idbs)) return false;
    return last_constituent(p) > first_constituent(p);
}

// What the search of the phases writes beside the models' own scratch: the compositions,
// potentials and activities of the phases searched (an ionic liquid's model rescales the rows
// as well). The scratch is renewed by evaluating the searched phases again at their compositions.
struct SearchSnapshot {
    EquilibriumResults results;
    AssemblageState assemblage;
};

void take(SearchSnapshot& s)
{
    s.results = equilibrium_results;
    s.assemblage = assemblage_state;
}

void restore(const SearchSnapshot& s)
{
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!needs_search(p)) continue;
        for (int j = first_constituent(p); j <= last_constituent(p); ++j) equilibrium_results.mole_fraction[j] = s.results.mole_fraction[j];
        (void)compute_solution_gibbs_energy(p, equilibrium_results.phase_amount[p] > 0.0 ? kEvalFinal : kEvalIteration);
    }
    equilibrium_results = s.results;
    assemblage_state = s.assemblage;
}

// Constituents of p that take part, their number in `count`.
struct ConstituentList {
    int count = 0;
    OneBased<int, kMaxSlots> j{};
};

ConstituentList taking_part(int p)
{
    const auto& er = equilibrium_results;
    ConstituentList list;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) {
        if (er.constituent_class[j] >= 6 && !contains_absent_component(j, assemblage_state.row_count)) list.j[++list.count] = j;
    }
    return list;
}

// A composition of p and how far below the plane it lies (ln a, per mole of constituents).
struct Probe {
    int phase = 0;
    double force = -kHuge;
    OneBased<double, kMaxSlots> x{};
};

// Sum of x_j (phi_j - mu_j(x)) at the mole fractions of p, evaluated; the potentials mu_j(x)
// are left in species_potential. Not finite when the model could not evaluate the point.
double tangent_force(int p, const ConstituentList& list, OneBased<double, kMaxSlots>& phi)
{
    auto& er = equilibrium_results;
    if (compute_solution_gibbs_energy(p, kEvalIteration) != ModelStatus::ok) return -kHuge;
    double force = 0.0;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        bool absent = false;
        phi[j] = row_potential(j, assemblage_state.row_count, absent);
        force += er.mole_fraction[j] * (phi[j] - er.species_potential[j]);
    }
    return std::isfinite(force) ? force : -kHuge;
}

void set_fractions(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& start)
{
    auto& x = equilibrium_results.mole_fraction;
    for (int j = first_constituent(p); j <= last_constituent(p); ++j) x[j] = 0.0;
    double sum = 0.0;
    for (int i = 1; i <= list.count; ++i) sum += std::max(start[list.j[i]], kFractionFloor);
    for (int i = 1; i <= list.count; ++i) x[list.j[i]] = std::max(start[list.j[i]], kFractionFloor) / sum;
}

// Successive substitution x_j <- x_j exp(phi_j - mu_j(x)) / a from one start; every pass's
// composition is a candidate, so a start that does not settle still shows a composition below
// the plane once it has passed one.
void search_from(int p, const ConstituentList& list, const OneBased<double, kMaxSlots>& start, Probe& best,
                 int passes)
{
    auto& er = equilibrium_results;
    auto& x = er.mole_fraction;
    OneBased<double, kMaxSlots> phi{};
    OneBased<double, kMaxSlots> next{};
    set_fractions(p, list, start);
    for (int pass = 1; pass <= passes; ++pass) {
        const double force = tangent_force(p, list, phi);
        if (!(force > -kHuge)) return;
        if (force > best.force) {
            best.phase = p;
            best.force = force;
            for (int i = 1; i <= list.count; ++i) best.x[list.j[i]] = x[list.j[i]];
        }
        double largest = -kHuge;
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            largest = std::max(largest, phi[j] - er.species_potential[j]);
        }
        double sum = 0.0;
        double moved = 0.0;
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            const double step = std::clamp(phi[j] - er.species_potential[j] - largest, -kLnHuge, 0.0);
            next[j] = x[j] * std::exp(step);
            sum += next[j];
        }
        if (!(sum > 0.0)) return;
        for (int i = 1; i <= list.count; ++i) {
            const int j = list.j[i];
            const double y = std::max(next[j] / sum, kFractionFloor);
            moved = std::max(moved, std::fabs(std::log(y / x[j])));
            next[j] = y;
        }
        set_fractions(p, list, next);
        if (moved < kPassSettled) return;
    }
}

// The starts of p: the far side of its own composition, the uniform composition and its end
// members. Its own composition is a stationary point of the passes already (present phases at
// the plane, absent ones at the driving force the minimiser found).
int start_count(const ConstituentList& list) { return list.count + 2; }

void make_start(int index, const ConstituentList& list, const OneBased<double, kMaxSlots>& own,
                OneBased<double, kMaxSlots>& start)
{
    const double n = list.count;
    for (int i = 1; i <= list.count; ++i) {
        const int j = list.j[i];
        if (index == 0) {
            start[j] = std::max(2.0 / n - own[j], 0.0);
        } else if (index == 1) {
            start[j] = 1.0 / n;
        } else {
            start[j] = i == index - 1 ? kCornerFraction : (1.0 - kCornerFraction) / (n - 1.0);
        }
    }
}

// Every start screened by one evaluation, the most stable few refined by passes within the
// budget of evaluations left.
void search_phase(int p, Probe& best, std::int64_t& budget)
{
    const ConstituentList list = taking_part(p);
    if (list.count < 2) return;
    OneBased<double, kMaxSlots> own{};
    OneBased<double, kMaxSlots> start{};
    for (int i = 1; i <= list.count; ++i) own[list.j[i]] = equilibrium_results.mole_fraction[list.j[i]];
    const int starts = start_count(list);
    double screened[kMaxSlots + 3] = {};
    for (int k = 0; k < starts; ++k) {
        make_start(k, list, own, start);
        Probe here;
        search_from(p, list, start, here, 1);
        screened[k] = here.force;
        if (here.force > best.force) best = here;
        --budget;
    }
    for (int r = 0; r < kRefinedStarts && budget > 0; ++r) {
        int top = -1;
        for (int k = 0; k < starts; ++k) {
            if (screened[k] > -kHuge && (top < 0 || screened[k] > screened[top])) top = k;
        }
        if (top < 0) return;
        screened[top] = -kHuge;
        make_start(top, list, own, start);
        const int passes = static_cast<int>(std::min<std::int64_t>(kPassesPerStart, budget));
        search_from(p, list, start, best, passes);
        budget -= passes;
    }
}

// The most stable composition below the plane over the mixture phases, phase 0 when none.
Probe search_below_plane(const OneBased<bool, kMaxPhases>& settled)
{
    Probe best;
    const std::uint64_t spent = solution_evaluations - iteration_work.first_evaluation;
    std::int64_t budget = static_cast<std::int64_t>(kSearchShare * static_cast<double>(spent));
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!settled[p] && needs_search(p)) search_phase(p, best, budget);
    }
    if (!(best.force > kBelowPlane)) best.phase = 0;
    return best;
}

// G/RT of a converged state, less the conditioned potentials' share: the free rows' totals
// times their potentials, the quantity the minimisation lowers (whatever basis it ended in).
double state_energy()
{
    const auto& s = assemblage_state;
    double g = 0.0;
    for (int k = s.first_free_row; k <= s.row_count; ++k) {
        const double mu = linear_solver_work.solution[k];
        if (s.row_value[k] == 0.0 || mu == kSmallestKept) continue;
        g += s.row_value[k] * mu;
    }
    return g;
}

double mixture_amount()
{
    double total = 0.0;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) total += equilibrium_results.phase_amount[p];
    return total;
}

// The phase that takes the composition: a free copy of p where the data-file lists one.
int seeded_phase(int p)
{
    for (int e = 1; e <= copy_count(p); ++e) {
        const int c = copy_entry(p, e);
        if (c != p && equilibrium_results.phase_amount[c] == 0.0 && is_set(assemblage_state.phase_active[c])) return c;
    }
    return p;
}

void seed(const Probe& probe)
{
    auto& er = equilibrium_results;
    const int target = seeded_phase(probe.phase);
    const int offset = first_constituent(target) - first_constituent(probe.phase);
    double amount = er.phase_amount[target];
    if (!(amount > 0.0)) amount = std::max(kEnteringShare * mixture_amount(), 1e-3);
    for (int j = first_constituent(target); j <= last_constituent(target); ++j) {
        er.species_amount[j] = amount * probe.x[j - offset];
    }
    sum_phase_amount(target);
}

// Temperature steps of the neighbours a minimisation continues from when the seeded phase alone
// does not reach the lower state (a phase that holds the whole system is pulled back to the
// bulk composition before any other phase may take the difference).
constexpr double kNeighbourSteps[] = {150.0, -150.0, 40.0, -40.0};

// A continued minimisation from the state the seed left.
void minimise_continued()
{
    if (set_up_rows(kStartContinue)) minimise_gibbs_energy(kStartContinue);
}

// A fresh minimisation at T + dt, continued back to T.
void minimise_from_neighbour(double dt)
{
    CalculationControl& control = calculation_control;
    const double t = control.temperature;
    if (!(t + dt > 0.5 * t)) return;
    control.temperature = t + dt;
    if (set_up_rows(kStartFresh)) minimise_gibbs_energy(kStartFresh);
    control.temperature = t;
    if (control.calculation_code > kCalcDone) return;
    minimise_continued();
}

// Whether a minimisation seeded with the probe's composition, or continued from a neighbour,
// reaches a state of lower G than `g`; that state is then kept (and `g` lowered), else the
// kept state is put back.
bool lower_state_found(const Probe& probe, SolverSnapshot& kept, double& g)
{
    const int attempts = 1 + static_cast<int>(std::size(kNeighbourSteps));
    for (int attempt = 0; attempt < attempts; ++attempt) {
        restore(kept);
        calculation_control.calculation_code = kCalcDone;
        if (attempt == 0) {
            seed(probe);
            minimise_continued();
        } else {
            minimise_from_neighbour(kNeighbourSteps[attempt - 1]);
        }
        if (calculation_control.calculation_code > kCalcDone) continue;
        const double g_found = state_energy();
        if (g_found < g - 1e-12 * std::fabs(g)) {
            g = g_found;
            take(kept);
            return true;
        }
    }
    restore(kept);
    return false;
}

}  // namespace

void settle_lowest_state()
{
    if (!has_solution_constituents()) return;
    bool any = false;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count && !any; ++p) any = needs_search(p);
    if (!any) return;
    // Kept between calls: the snapshots are large, and a calculation is never re-entered.
    static SearchSnapshot searched;
    static SolverSnapshot kept;
    double g = state_energy();
    // Phases whose composition below the plane led to no lower state: one listed once holds one
    // composition, and the lowest state of one composition may leave it below the plane (two
    // coexisting compositions would lie lower again, which only a listed copy can hold).
    OneBased<bool, kMaxPhases> settled{};
    for (int round = 0;; ++round) {
        take(searched);
        const Probe probe = search_below_plane(settled);
        restore(searched);
        if (probe.phase == 0) return;
        if (round == kMaxSearches) break;
        take(kept);
        if (lower_state_found(probe, kept, g)) continue;
        if (seeded_phase(probe.phase) != probe.phase) break;
        settled[probe.phase] = true;
    }
    calculation_control.calculation_code = kCalcNotObtained;
}

}  // namespace qv
