// The result step after a converged minimisation: totals, activities, masses, derivatives.
#include "solver/results/compute_equilibrium_results.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "data/phase_model_extras.hpp"
#include "data/phase_status.hpp"
#include "data/sublattice_tables.hpp"
#include "setup/calculation_control.hpp"
#include "models/magnetic.hpp"
#include "properties/partial_properties.hpp"
#include "solver/results/compute_partial_properties.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/linear_solver.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/results/partial_property.hpp"
#include "solver/results/phase_composition_results.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/solver_fields.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/shared/system_totals.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

using solver::listed_last_constituent;

namespace {

constexpr double kTemperatureStep = 0.1;       // K, each side of the expansivity difference
constexpr double kVolumeCut = 1e9;             // cancellation cut of the volume differences
constexpr double kCpCut = 1e7;                 // cancellation cut of a reported stream Cp
constexpr double kOtherPropertyCut = 1e9;      // of reported stream H, S, G and V
constexpr double kLog10e = 0.434294481903252;  // pH = -log10 a(H+)
constexpr double kHalfReciprocalFaraday = 5.182134593063268e-06;  // 1 / (2 x 96485.3365)

// The result step solves its projections and relaxations in the linear solver's work, where the
// minimiser left the potentials of its rows: those stay, since the energy of the solved state
// and a continuation read them against the rows. Left with the component potentials of a site
// phase's projection, rows in another basis (one of 3 units per mol Fe) weighed that energy
// 3 times over.
class KeptRowPotentials {
public:
    KeptRowPotentials() : kept_(linear_solver_work.solution) {}
    ~KeptRowPotentials() { linear_solver_work.solution = kept_; }
    KeptRowPotentials(const KeptRowPotentials&) = delete;
    KeptRowPotentials& operator=(const KeptRowPotentials&) = delete;

private:
    OneBased<double, kSolverOrderSlots> kept_;
};

// Partial properties of one phase's constituents; where the relaxed evaluation is refused (a
// model this build lacks) the current composition is used. That freezes what the phase settles
// internally (a pair liquid's pairs, a gas's dissociation): the same G, H, S and V, not the same Cp.
void evaluate_partials(const PropertyScope& s, PropertyList properties, int first, int last, CompositionMode composition)
{
    if (compute_partial_properties(s, properties, first, last, composition) == ModelStatus::ok) return;
    if (composition == CompositionMode::relaxed) {
        static_cast<void>(compute_partial_properties(s, properties, first, last, CompositionMode::current));
    }
}

// The result step's own evaluations work on a copy of what the models read of the final state,
// so that their stencil writes neither its potentials nor the ionic liquids' site numbers in its
// factors and rows. The stencil steps the point t, p, rt of the state calculated under
// `conditions`.
PropertyScope result_step_scope(const CalculationControl& conditions, double& t, double& p, double& rt)
{
    RelaxationCopy& c = result_work.evaluation_copy;
    const EquilibriumResults& r = equilibrium_results;
    EquilibriumResults& x = c.results;
    copy_composition(r, x);
    x.species_potential = r.species_potential;
    x.standard_potential = r.standard_potential;
    c.assemblage = assemblage_state;
    return PropertyScope{.rec = default_model_records(),
                         .results = x,
                         .assemblage = c.assemblage,
                         .temperature = t,
                         .pressure = p,
                         .rt = rt,
                         .conditions = conditions};
}

// Phase class above 0 (the minimiser keeps the class as the phase state): some constituent
// of the phase is not excluded.
bool takes_part(int p) { return phase_status.phase_state[p] > kPhaseExcluded; }

// Molar property k of mixture phase p from the fractions and partial properties as they stand.
double phase_molar_sum(int p, int k)
{
    double sum = 0.0;
    for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
        sum += equilibrium_results.mole_fraction[j] * partial_property(k, j);
    }
    return sum;
}

// Whether the minimiser's phase list holds every present mixture phase, so that the assemblage
// evaluation reaches them all; a state set up without the minimiser may list none.
bool assemblage_lists_present_phases(const AssemblageState& a)
{
    if (a.active_count < 1) return false;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (!(equilibrium_results.phase_amount[p] > 0.0)) continue;
        bool listed = false;
        for (int q = 1; q <= a.active_count && !listed; ++q) listed = a.phase_list[q] == p;
        if (!listed) return false;
    }
    return true;
}

// The present mixture phases' partials, as the evaluation half of
// compute_phase_integral_properties forms them first.
void evaluate_present_phase_partials(const PropertyScope& s)
{
    const auto& results = equilibrium_results;
    if (has_solution_constituents()) {
        if (!assemblage_lists_present_phases(s.assemblage) ||
            compute_partial_properties(s, PropertyList::assemblage, 1, system_counts.species_count, CompositionMode::relaxed) !=
                ModelStatus::ok) {
            // Each present phase relaxed alone (a state at a given volume may hold one phase more
            // than the minimiser's list): at its current composition a pair liquid's Cp misses its
            // pairs' shift, which is all of it where the data's Cp are 0.
            for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
                if (results.phase_amount[p] > 0.0) {
                    evaluate_partials(s, PropertyList::all, phase_table.first_constituent[p], phase_table.last_constituent[p],
                                      CompositionMode::relaxed);
                }
            }
        }
    }
}

// The pure constituents' partials, of the present ones alone where `present_only`.
void evaluate_pure_partials(const PropertyScope& s, bool present_only)
{
    if (!has_pure_condensed()) return;
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        if (present_only && !(equilibrium_results.species_amount[j] > 0.0)) continue;
        evaluate_partials(s, PropertyList::all, j, j, CompositionMode::standard_state);
    }
}

// Evaluation half of compute_phase_integral_properties, in scope s.
void evaluate_phase_integral_partials(const PropertyScope& s)
{
    const auto& results = equilibrium_results;
    evaluate_present_phase_partials(s);
    if (has_solution_constituents()) {
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            if (results.phase_amount[p] > 0.0 || !takes_part(p)) continue;
            evaluate_partials(s, PropertyList::all, phase_table.first_constituent[p], phase_table.last_constituent[p],
                              CompositionMode::relaxed);
            if (is_magnetic_phase(p)) compute_magnetic_contribution(s.rec, scope_model_inputs(s), p, kMagneticForProperties);
        }
    }
    evaluate_pure_partials(s, false);
}

// Changes the scope's T and RT together, as every stepped evaluation needs both.
void set_temperature(const PropertyScope& s, double t)
{
    s.temperature = t;
    s.rt = s.rec.evaluation_state.gas_constant * t;
}

bool has_pressure_dependent_volume(int j)
{
    const auto& thermo = species_thermo_data;
    if (thermo.type_magnitude[j] >= 73) return true;
    if (thermo.volume_class[j] < 3 || j > kMaxConstituents) return false;
    for (int i = 1; i <= 6; ++i) {
        if (thermo.volume_coefficient(j, i) != 0.0) return true;
    }
    return false;
}

// The volumes over RT of a phase at T0 - 0.1 and T0 + 0.1 (times RT: dm3/mol) and at the two
// pressure steps; `volume_of` evaluates and returns the molar volume over RT.
struct VolumeSteps {
    double v_minus = 0.0;  // dm3/mol
    double v_plus = 0.0;
    double v_low = 0.0;    // over RT
    double dv_pressure = 0.0;
};

// The steps vary the point of `scope`, which they leave at T0 and RT0 and at the last pressure step.
template <class VolumeOf>
VolumeSteps step_volumes(const PropertyScope& scope, VolumeOf volume_of, bool pressure_steps, double p_centre, double step)
{
    VolumeSteps s;
    const double t0 = scope.temperature;
    const double rt0 = scope.rt;
    set_temperature(scope, t0 - kTemperatureStep);
    s.v_minus = volume_of() * scope.rt;
    set_temperature(scope, t0 + kTemperatureStep);
    s.v_plus = volume_of() * scope.rt;
    scope.temperature = t0;
    scope.rt = rt0;
    if (pressure_steps) {
        scope.pressure = p_centre - step;
        s.v_low = volume_of();
        scope.pressure = p_centre + step;
        s.dv_pressure = volume_of() - s.v_low;
        if (std::fabs(s.dv_pressure) * kVolumeCut < std::fabs(s.v_low)) s.dv_pressure = 0.0;
    }
    return s;
}

// Whether the volume of present mixture phase p comes from its constituents. The gas, a real
// fluid and an aqueous phase on the water model have theirs from their models; any other phase
// with a present constituent without volume data has at most an excess volume, and its mass
// over that is no density.
bool has_constituent_volumes(int p)
{
    if (p == 1 || model_kind(p).is_plain(ModelFamily::idbs) || uses_water_model(p)) return true;
    for (int j = phase_table.first_constituent[p]; j <= listed_last_constituent(p); ++j) {
        if (reported_results.species_amount[j] > 0.0 && species_thermo_data.volume_class[j] <= 1) return false;
    }
    return true;
}

}  // namespace

double sum_phase_integral_properties(const PropertyScope& scope)
{
    auto& results = equilibrium_results;
    auto& work = result_work;
    auto& totals = system_totals;
    const double rt = scope.rt;
    for (int k = 1; k <= kPropertyCount; ++k) totals.equilibrium[k] = 0.0;
    if (has_solution_constituents()) {
        work.phase_volume[1] = 0.0;
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            const double amount = results.phase_amount[p];
            if (!(amount > 0.0)) {
                // An absent phase that may form keeps molar values for the driving-force report.
                if (takes_part(p)) {
                    for (int k = 1; k <= kPropertyCount; ++k) partial_properties.phase_molar_property(p, k) = phase_molar_sum(p, k);
                }
                continue;
            }
            const double t = amount * rt;
            for (int k = 1; k <= kPropertyCount; ++k) partial_properties.phase_molar_property(p, k) = phase_molar_sum(p, k);
            for (int k = 1; k < kPropertyV; ++k) totals.equilibrium[k] += partial_properties.phase_molar_property(p, k) * t;
            const double v = t * partial_properties.phase_molar_property(p, kPropertyV);
            totals.equilibrium[kPropertyV] += v;
            work.phase_volume[p] = v;
        }
    }
    if (has_pure_condensed()) {
        for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
            const double amount = results.species_amount[j];
            if (!(amount > 0.0)) continue;
            for (int k = 1; k < kPropertyV; ++k) totals.equilibrium[k] += partial_property(k, j) * amount * rt;
            const double v = partial_property(kPropertyV, j) * amount * rt;
            totals.equilibrium[kPropertyV] += v;
            work.phase_volume[species_table.pure_phase[j]] = v;
        }
    }
    return totals.equilibrium[kPropertyV];
}

void compute_phase_integral_properties()
{
    const PropertyScope scope = solver_property_scope();
    evaluate_phase_integral_partials(scope);
    calculation_control.total_volume = sum_phase_integral_properties(scope);
}

namespace {

// The volumes of the present phases and pure constituents in `scope`, each phase's also into
// `phase_volume` where given; their total.
double present_volumes(const PropertyScope& scope, double rt, OneBased<double, kMaxPhases>* phase_volume)
{
    const auto& results = equilibrium_results;
    double total = 0.0;
    if (has_solution_constituents()) {
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            const double amount = results.phase_amount[p];
            if (!(amount > 0.0)) continue;
            evaluate_partials(scope, PropertyList::volume_only, phase_table.first_constituent[p], phase_table.last_constituent[p],
                              CompositionMode::relaxed);
            const double v = amount * rt * phase_molar_sum(p, kPropertyV);
            if (phase_volume != nullptr) (*phase_volume)[p] = v;
            total += v;
        }
    }
    if (has_pure_condensed()) {
        for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
            const double amount = results.species_amount[j];
            if (!(amount > 0.0)) continue;
            evaluate_partials(scope, PropertyList::volume_only, j, j, CompositionMode::standard_state);
            const double v = partial_property(kPropertyV, j) * amount * rt;
            if (phase_volume != nullptr) (*phase_volume)[species_table.pure_phase[j]] = v;
            total += v;
        }
    }
    return total;
}

}  // namespace

// The pressure steps of each present phase and pure constituent, without the temperature stencil
// or the absent phases: a given-volume minimisation asks for the volumes at every pressure update.
void compute_phase_volumes()
{
    if (has_solution_constituents()) result_work.phase_volume[1] = 0.0;
    const double total = present_volumes(solver_property_scope(), calculation_control.rt, &result_work.phase_volume);
    system_totals.equilibrium[kPropertyV] = total;
    calculation_control.total_volume = total;
}

double compute_trial_volume()
{
    const KeptRowPotentials kept;
    CalculationControl& c = calculation_control;
    double t = c.temperature;
    double p = c.pressure;
    double rt = c.rt;
    const PropertyScope scope = result_step_scope(c, t, p, rt);
    return present_volumes(scope, rt, nullptr);
}

double compute_search_trial_volume()
{
    const KeptRowPotentials kept;
    CalculationControl& c = calculation_control;
    // On the conditions' own point, as compute_equilibrium_results takes it.
    const PropertyScope scope = result_step_scope(c, c.temperature, c.pressure, c.rt);
    evaluate_present_phase_partials(scope);
    evaluate_pure_partials(scope, true);
    // Summed in the order and with the products of sum_phase_integral_properties.
    const auto& results = equilibrium_results;
    const double rt = scope.rt;
    double total = 0.0;
    if (has_solution_constituents()) {
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            const double amount = results.phase_amount[p];
            if (!(amount > 0.0)) continue;
            const double t = amount * rt;
            total += t * phase_molar_sum(p, kPropertyV);
        }
    }
    if (has_pure_condensed()) {
        for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
            const double amount = results.species_amount[j];
            if (!(amount > 0.0)) continue;
            total += partial_property(kPropertyV, j) * amount * rt;
        }
    }
    return total;
}

void compute_reported_totals(const PropertyScope& scope)
{
    auto& totals = system_totals;
    const CalculationControl& control = scope.conditions;
    const Target& target = control.target;
    if (control.input_mode.from_streams()) {
        for (int k = 1; k <= kPropertyCount; ++k) {
            const double incoming = totals.incoming[k];
            double difference = totals.equilibrium[k] - incoming;
            const double cut = k == kPropertyCp ? kCpCut : kOtherPropertyCut;
            if (std::fabs(difference) * cut < std::fabs(incoming)) difference = 0.0;
            totals.reported[k] = difference;
        }
    } else if (!target.is(TargetKind::phase_property)) {
        for (int k = 1; k <= kPropertyCount; ++k) totals.reported[k] = totals.equilibrium[k];
    } else {
        // A property target on one phase.
        const int p = target.phase;
        const int property = target.property;
        if (p > system_counts.phase_count || property < 1 || property > kPropertyCount) return;
        const double rt = scope.rt;
        for (int k = 1; k <= kPropertyCount; ++k) {
            if (p <= system_counts.mixture_phase_count) {
                totals.reported[k] = partial_properties.phase_molar_property(p, k) * equilibrium_results.phase_amount[p] * rt;
            } else {
                const int j = phase_table.pure_phase_constituent[p];
                totals.reported[k] = partial_property(k, j) * equilibrium_results.species_amount[j] * rt;
            }
        }
        totals.reported[property] = control.target_value;
        return;
    }
    if (target.is(TargetKind::system_property)) totals.reported[target.property] = control.target_value;
}

void compute_phase_results(const PropertyScope& scope)
{
    if (!has_solution_constituents()) return;
    auto& shown = reported_results;
    const double rt = scope.rt;
    bool needs_state = false;
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        needs_state = needs_state || (shown.phase_activity[p] > 0.0 && takes_component_partials(p));
    }
    const ComponentPartials state = needs_state ? fit_state_component_partials() : ComponentPartials{};
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        shown.phase_eh[p] = kHuge;
        shown.phase_ph[p] = kHuge;
        const int f = phase_table.first_constituent[p];
        for (int j = f; j <= phase_table.last_constituent[p]; ++j) shown.pair_fraction[j] = 0.0;
        if (shown.phase_activity[p] > 0.0) compute_phase_composition_results(scope, p, state);
        compute_phase_component_composition(p);
        if (is_magnetic_phase(p)) {
            // The reported activity excludes the constituent's magnetic term.
            for (int j = f; j <= last_species_constituent(p); ++j) {
                if (shown.ln_activity[j] == -kLnHuge) continue;
                shown.ln_activity[j] -= compute_constituent_magnetic(scope.rec, p, j, scope.temperature).gibbs;
            }
            continue;
        }
        const int h = phase_model_extras.hydrogen_ion_constituent[p];
        if (p < 2 || h <= 0 || shown.ln_activity[h] == -kLnHuge) continue;
        shown.phase_ph[p] = -kLog10e * shown.ln_activity[h];
        const int g = phase_model_extras.hydrogen_gas_constituent;
        if (g <= 0 || shown.ln_activity[g] == -kLnHuge) continue;
        shown.phase_eh[p] = rt * kHalfReciprocalFaraday *
                              (2.0 * shown.ln_activity[h] - shown.ln_activity[g] -
                               std::log(scope.pressure));
    }
}

double reported_activity(double l)
{
    if (l == -kLnHuge) return 0.0;
    if (l > kLnHuge) return kHuge;
    if (l < -kLnHuge) return kSmallestKept;
    return std::exp(l);
}

void compute_activities()
{
    auto& results = reported_results;
    for (int p = system_counts.first_phase; p <= last_phase_group(); ++p) {
        for (int j = phase_table.first_constituent[p]; j <= listed_last_constituent(p); ++j) {
            results.activity[j] = reported_activity(results.ln_activity[j]);
        }
        // The pairs and quadruplets derived from the listed constituents have no activity of their
        // own.
        for (int j = listed_last_constituent(p) + 1; j <= phase_table.last_constituent[p]; ++j) results.activity[j] = 0.0;
    }
}

void compute_masses_and_densities(double total_volume)
{
    auto& shown = reported_results;
    auto& work = result_work;
    work.total_mass = 0.0;
    work.phase_mass[1] = 0.0;
    work.negative_volume_flag = false;
    bool uncounted = false;
    double counted_volume = 0.0;
    for (int p = system_counts.first_phase; p <= system_counts.phase_count; ++p) {
        bool present = false;
        double mass = 0.0;
        if (p > system_counts.mixture_phase_count) {
            const int j = phase_table.pure_phase_constituent[p];
            if (shown.species_amount[j] > 0.0) {
                shown.activity[j] = 1.0;
                mass = shown.species_amount[j] * species_table.molar_mass[j];
                present = true;
            }
        } else if (shown.phase_amount[p] > 0.0) {
            for (int j = phase_table.first_constituent[p]; j <= listed_last_constituent(p); ++j) {
                mass += shown.species_amount[j] * species_table.molar_mass[j];
            }
            present = true;
        }
        if (!present) {
            shown.phase_density[p] = kHuge;
            continue;
        }
        work.phase_mass[p] = mass;
        work.total_mass += mass;
        if (work.phase_volume[p] < 0.0) work.negative_volume_flag = true;
        // A phase whose constituents have no volumes counts as one of no volume.
        const bool counted = p > system_counts.mixture_phase_count || has_constituent_volumes(p);
        const double v = counted ? work.phase_volume[p] : 0.0;
        uncounted = uncounted || !counted;
        counted_volume += v;
        shown.phase_density[p] = v == 0.0 ? kHuge : mass * 0.001 / v;
    }
    work.density_volume = uncounted ? counted_volume : total_volume;
    const double density_volume = work.density_volume;
    shown.system_density = density_volume == 0.0 ? kHuge : work.total_mass * 0.001 / density_volume;
}

void compute_thermophysical_derivatives(const PropertyScope& scope)
{
    auto& results = reported_results;
    auto& work = result_work;
    const double p_evaluated = scope.pressure;
    const double p_centre = std::max(p_evaluated, 1.0);
    const double step = pressure_step(p_centre);
    for (int p = system_counts.first_phase; p <= system_counts.phase_count; ++p) {
        // Absent phases too, so that no value of an earlier calculation survives.
        results.phase_expansivity[p] = 0.0;
        results.phase_bulk_modulus[p] = 0.0;
        results.phase_cv[p] = 0.0;
        results.phase_gruneisen[p] = 0.0;
        if (!(results.phase_density[p] < kHuge)) continue;
        double vr = 0.0;
        double molar_cp = 0.0;
        VolumeSteps s;
        if (p > system_counts.mixture_phase_count) {
            const int j = phase_table.pure_phase_constituent[p];
            vr = partial_properties.volume[j];
            molar_cp = partial_properties.cp[j];
            auto volume_of = [&scope, j] {
                evaluate_partials(scope, PropertyList::volume_only, j, j, CompositionMode::standard_state);
                return partial_properties.volume[j];
            };
            s = step_volumes(scope, volume_of, true, p_centre, step);
            partial_properties.volume[j] = vr;
        } else {
            if (p == 1 || is_aqueous_phase(p) || model_kind(p).is_plain(ModelFamily::idbs)) continue;
            const int f = phase_table.first_constituent[p];
            const int l = phase_table.last_constituent[p];
            bool pressure_steps = false;
            for (int j = f; j <= l; ++j) {
                work.saved_partial_volume[j] = partial_properties.volume[j];
                pressure_steps = pressure_steps || has_pressure_dependent_volume(j);
            }
            vr = partial_properties.phase_molar_property(p, kPropertyV);
            molar_cp = partial_properties.phase_molar_property(p, kPropertyCp);
            auto volume_of = [&scope, p] {
                compute_phase_partial_results(scope, p);
                return partial_properties.phase_molar_property(p, kPropertyV);
            };
            s = step_volumes(scope, volume_of, pressure_steps, p_centre, step);
            for (int j = f; j <= l; ++j) partial_properties.volume[j] = work.saved_partial_volume[j];
            partial_properties.phase_molar_property(p, kPropertyV) = vr;
        }
        scope.pressure = p_evaluated;
        const double rt = scope.rt;
        double dv = s.v_plus - s.v_minus;
        if (std::fabs(dv) * kVolumeCut < std::fabs(s.v_minus)) dv = 0.0;
        const double molar_volume = rt * vr;  // dm3/mol
        if (molar_volume == 0.0) continue;
        const double expansivity = dv * (0.5 / kTemperatureStep) / molar_volume;
        results.phase_expansivity[p] = expansivity;
        if (s.dv_pressure == 0.0) continue;
        const double bulk_modulus = vr * step * -2.0 / s.dv_pressure;
        results.phase_bulk_modulus[p] = bulk_modulus;
        // K dV/dT in J/(mol K): 1 bar dm3 = 100 J over the 0.2 K step.
        const double w = bulk_modulus * (100.0 / (2.0 * kTemperatureStep)) * dv;
        const double cv = rt * molar_cp - expansivity * w * scope.temperature;
        results.phase_cv[p] = cv;
        if (cv != 0.0) results.phase_gruneisen[p] = w / cv;
    }
    scope.pressure = p_evaluated;
}

namespace {

// The reported record takes the final state as it stands; its activities are formed from the ln
// activities once the result step has converted them.
void take_reported_state()
{
    const EquilibriumResults& r = equilibrium_results;
    ReportedResults& shown = reported_results;
    shown.mole_fraction = r.mole_fraction;
    shown.species_amount = r.species_amount;
    shown.ln_activity = r.ln_activity;
    shown.phase_amount = r.phase_amount;
    shown.phase_activity = r.phase_activity;
    shown.phase_magnetic_moment = r.phase_magnetic_moment;
    shown.phase_curie_temperature = r.phase_curie_temperature;
    for (int j = 1; j <= kMaxSlots; ++j) shown.constituent_code[j] = phase_status.constituent_code[j];
    shown.from_result_step = false;
    result_work.state_evaluated = false;
}

}  // namespace

void compute_trial_results()
{
    const KeptRowPotentials kept;
    take_reported_state();
    compute_phase_results(solver_property_scope());
    compute_activities();
    reported_results.from_result_step = true;
}

void take_reported_results()
{
    take_reported_state();
    compute_activities();
}

const OneBased<double, kMaxSlots>& evaluated_potentials()
{
    const ResultWork& w = result_work;
    return w.state_evaluated ? w.evaluation_copy.results.species_potential : equilibrium_results.species_potential;
}

void compute_results_deferring_properties()
{
    // What the result step and the caller's changes may move before the properties are formed.
    FinalState& d = result_work.final_state;
    const AssemblageState& a = assemblage_state;
    d.conditions = calculation_control;
    d.phase_factor = a.phase_factor;
    d.row_stoichiometry = a.row_stoichiometry;
    ++d.generation;
    compute_trial_results();
    // A present pure phase has activity 1 (set with its mass by the full step).
    for (int j = system_counts.first_condensed_constituent; j <= system_counts.species_count; ++j) {
        if (reported_results.species_amount[j] > 0.0) reported_results.activity[j] = 1.0;
    }
}

bool property_stencil_in_range()
{
    // The stencil weighs each potential by up to about 120 T before it differences them, and the
    // totals take the amounts times those over RT; a wide margin covers the rest.
    constexpr double kMargin = 1e30;
    const EquilibriumResults& r = equilibrium_results;
    const int last = std::min(system_counts.species_count, kMaxSlots);
    const auto taking_part = [](int j) { return !is_excluded(phase_status.constituent_code[j]); };
    double amount = 1.0;
    for (int j = 1; j <= last; ++j) {
        if (taking_part(j)) amount += std::fabs(r.species_amount[j]);
    }
    const double t = std::max(calculation_control.temperature, 1.0);
    const double bound = std::numeric_limits<double>::max() / kMargin / (amount * t * t);
    // The constituents the minimiser weighs: the pairs and quadruplets derived from them have no
    // potential of their own. Written so that NaN and infinities fail too.
    for (int p = system_counts.first_phase; p <= std::min(last_phase_group(), kMaxGroups); ++p) {
        for (int j = phase_table.first_constituent[p]; j <= std::min(phase_table.last_gibbs_constituent[p], kMaxSlots); ++j) {
            if (taking_part(j) && !(std::fabs(r.species_potential[j]) <= bound && std::fabs(r.standard_potential[j]) <= bound)) {
                return false;
            }
        }
    }
    return true;
}

bool properties_deferred() { return result_work.property_cache.generation != result_work.final_state.generation; }

void drop_deferred_properties() { result_work.property_cache.generation = result_work.final_state.generation; }

void complete_deferred_properties()
{
    if (!properties_deferred()) return;
    const FinalState& d = result_work.final_state;
    result_work.property_cache.generation = d.generation;
    // Formed at the state's own point and conditions; those the caller has set since stay set.
    double t = d.conditions.temperature;
    double p = d.conditions.pressure;
    double rt = d.conditions.rt;
    // The solver has set its ionic factors back to 1 since; the copy takes those of the state.
    const PropertyScope scope = result_step_scope(d.conditions, t, p, rt);
    scope.assemblage.phase_factor = d.phase_factor;
    scope.assemblage.row_stoichiometry = d.row_stoichiometry;
    const double total_volume = compute_results_in(scope);
    // The total volume is a result: it replaces the caller's where the step found another.
    if (total_volume != d.conditions.total_volume) calculation_control.total_volume = total_volume;
}

void compute_equilibrium_results()
{
    CalculationControl& c = calculation_control;
    c.total_volume = compute_results_in(result_step_scope(c, c.temperature, c.pressure, c.rt));
    // The current state's properties are formed: those a deferred step owed described another.
    drop_deferred_properties();
}

double compute_results_in(const PropertyScope& scope)
{
    const KeptRowPotentials kept;
    // The derivatives' stencil starts from the equilibrium's ionic site numbers.
    const OneBased<double, kMaxMixturePhases> factors = scope.assemblage.phase_factor;
    evaluate_phase_integral_partials(scope);
    const double total_volume = sum_phase_integral_properties(scope);
    scope.assemblage.phase_factor = factors;
    compute_reported_totals(scope);
    take_reported_state();
    compute_phase_results(scope);
    compute_activities();
    compute_masses_and_densities(total_volume);
    compute_thermophysical_derivatives(scope);
    // The magnetic values of the reported compositions are the evaluation's.
    reported_results.phase_magnetic_moment = scope.results.phase_magnetic_moment;
    reported_results.phase_curie_temperature = scope.results.phase_curie_temperature;
    result_work.state_evaluated = true;
    reported_results.from_result_step = true;
    return total_volume;
}

}  // namespace qv
