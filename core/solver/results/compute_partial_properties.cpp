// The partial properties of the calculation's current state: finite differences in T and P of the
// constituent Gibbs energies evaluated on the solver's records, for one phase, a pure constituent
// or the minimiser's assemblage, optionally after a relaxation of the listed phases.
#include "solver/results/compute_partial_properties.hpp"

#include <array>
#include <cmath>

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "properties/fluid_eos.hpp"
#include "properties/property_work.hpp"
#include "properties/water_properties.hpp"
#include "setup/calculation_control.hpp"
#include "solver/results/relaxed_gibbs_energies.hpp"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/relaxation_seed.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

constexpr double kTemperatureStep = 0.1;  // K
// A state closer than two steps to a phase boundary of its assemblage has stencil points past it;
// the steps halve until every point keeps the assemblage, at most this many times (to 1.6e-3 K),
// below which the stencil's weights (1/step^2) start to lift the potentials' rounding into Cp.
constexpr int kStepHalvings = 6;
// Largest force, in RT, the relaxation leaves at a point of the temperature stencil.
constexpr double kStencilRelaxationTolerance = 1e-13;

// Cp/RT and H/RT below the floor are taken for the stencil's rounding of a 0 (a constituent
// without Cp, an element at its reference) and cut, a phase entry as a whole: a relaxed phase's
// partials carry the relaxation's noise, which cancels only in the phase's sum, so there a partial
// below the floor may hold a real share of a small sum. The values below the floor go where all of
// the entry's are below it, or where they weigh less than kNegligibleShare of its molar value: the
// stencil's own accuracy, which the rounding of a 0 (about 1e-10 in Cp/RT) stays below.
constexpr double kPropertyFloor = 1e-6;
constexpr double kNegligibleShare = 1e-6;
// The lowest pressure at which a condensed phase's volume is differenced, bar. Below it the
// steps, a share of the pressure, move the potentials by less than their last digits, and the
// volume would come out as noise or 0; a condensed phase's volume hardly changes below it.
constexpr double kLowestCondensedVolumePressure = 0.01;

// Whether phase is an " IDBS " fluid phase, whose fluid constituents take their volumes from the
// equation of state.
bool is_fluid_phase(int phase)
{
    return phase >= 1 && phase <= system_counts.mixture_phase_count && model_kind(phase).is_plain(ModelFamily::idbs);
}

void set_entry(SpeciesPropertyWork& w, int k, int first, int last, int phase)
{
    w.entry_first_constituent[k] = first;
    w.entry_last_constituent[k] = last;
    w.entry_phase[k] = phase;
    w.entry_first_nonfluid[k] = first;
    if (is_fluid_phase(phase) && first <= phase_table.last_model_constituent[phase]) {
        w.entry_first_nonfluid[k] = phase_table.last_model_constituent[phase] + 1;
    }
}

// The phase entries of the list lead; pure constituents of the assemblage follow them.
struct EvaluationList {
    int phase_entries = 0;
    bool refused = false;
};

// Short of the assemblage: one entry. The assemblage: the minimiser's listed phases, then its
// listed pure constituents; an empty phase list gives no entry, a list beyond the capacity is refused.
EvaluationList build_evaluation_list(const PropertyScope& s, PropertyList properties, int first, int last)
{
    SpeciesPropertyWork& w = s.rec.species_property_work;
    EvaluationList list;
    if (!lists_assemblage(properties)) {
        set_entry(w, 1, first, last, phase_group_data.constituent_phase[first]);
        w.entry_count = 1;
        list.phase_entries = 1;
        return list;
    }
    const AssemblageState& a = s.assemblage;
    if (a.active_count < 1) return list;
    if (a.active_count + a.pure_count > kEvaluationEntries) {
        list.refused = true;
        return list;
    }
    for (int q = 1; q <= a.active_count; ++q) {
        const int p = a.phase_list[q];
        set_entry(w, q, phase_table.first_constituent[p], phase_table.last_constituent[p], p);
    }
    for (int i = 1; i <= a.pure_count; ++i) {
        const int j = a.pure_list[i];
        set_entry(w, a.active_count + i, j, j, phase_group_data.constituent_phase[j]);
    }
    w.entry_count = a.active_count + a.pure_count;
    list.phase_entries = a.active_count;
    return list;
}

// Evaluates the list at temperature t and adds weight_cp g to Cp/RT and weight_h g to H/RT of
// the constituents of the phase entries.
ModelStatus add_stencil_point(const PropertyScope& s, const EvaluationList& list, PropertyList properties,
                              CompositionMode composition, double t, double weight_cp, double weight_h)
{
    s.temperature = t;
    const ModelStatus status = compute_constituent_gibbs_energies(s, properties, composition, StencilPoint::offset);
    if (status != ModelStatus::ok) return status;
    const SpeciesPropertyWork& w = s.rec.species_property_work;
    PartialProperties& pp = s.rec.partial_properties;
    for (int k = 1; k <= list.phase_entries; ++k) {
        for (int j = w.entry_first_constituent[k]; j <= w.entry_last_constituent[k]; ++j) {
            const double g = s.results.species_potential[j];
            pp.cp[j] += weight_cp * g;
            pp.enthalpy[j] += weight_h * g;
        }
    }
    return ModelStatus::ok;
}

// Sides of a stencil whose points went past a phase boundary of the state's assemblage.
struct PastBoundary {
    bool below = false;
    bool above = false;
};

// Cp/RT and H/RT of the phase entries' constituents start from their centre terms, with g0 the
// potential at t0: cp t0 g0 and g0 + h t0 g0.
void start_stencil(const PropertyScope& s, const EvaluationList& list, double t0, double cp, double h)
{
    const SpeciesPropertyWork& w = s.rec.species_property_work;
    PartialProperties& pp = s.rec.partial_properties;
    for (int k = 1; k <= list.phase_entries; ++k) {
        for (int j = w.entry_first_constituent[k]; j <= w.entry_last_constituent[k]; ++j) {
            const double g0 = pp.gibbs_energy[j];
            pp.cp[j] = cp * t0 * g0;
            pp.enthalpy[j] = h == 0.0 ? g0 : g0 + h * t0 * g0;
        }
    }
}

// The central stencil of step h about t0: G/RT at t0 +- h and t0 +- 2h.
ModelStatus central_stencil(const PropertyScope& s, const EvaluationList& list, PropertyList properties,
                            CompositionMode composition, double t0, double h, PastBoundary& past)
{
    SpeciesPropertyWork& w = s.rec.species_property_work;
    // 5 and 25 at the plain step of 0.1 K.
    const double first = 0.5 / h;
    const double second = first * first;
    start_stencil(s, list, t0, 2.0 * second, 0.0);
    const double below = t0 - h;
    const double above = t0 + h;
    w.relaxation_emptied_entry = false;
    ModelStatus status = add_stencil_point(s, list, properties, composition, below, -first * below / t0, first * below);
    if (status == ModelStatus::ok) {
        status = add_stencil_point(s, list, properties, composition, t0 - 2.0 * h, -second * below + first * below / t0, 0.0);
    }
    past.below = w.relaxation_emptied_entry;
    w.relaxation_emptied_entry = false;
    if (status == ModelStatus::ok) {
        status = add_stencil_point(s, list, properties, composition, above, first * above / t0, -first * above);
    }
    if (status == ModelStatus::ok) {
        status = add_stencil_point(s, list, properties, composition, t0 + 2.0 * h, -second * above - first * above / t0, 0.0);
    }
    past.above = w.relaxation_emptied_entry;
    return status;
}

// The one-sided stencil of step h about t0 towards `side` (+1 above, -1 below): with f = T G/RT,
// Cp/RT = -f'' = -(2 f0 - 5 f1 + 4 f2 - f3) / h^2 and H/RT = g0 - f', f' = side (4 f1 - 3 f0 - f2) / (2 h),
// both to second order in h.
ModelStatus one_sided_stencil(const PropertyScope& s, const EvaluationList& list, PropertyList properties,
                              CompositionMode composition, double t0, double h, double side)
{
    const double inverse_square = 1.0 / (h * h);
    start_stencil(s, list, t0, -2.0 * inverse_square, 1.5 * side / h);
    const double t1 = t0 + side * h;
    const double t2 = t0 + 2.0 * side * h;
    const double t3 = t0 + 3.0 * side * h;
    ModelStatus status = add_stencil_point(s, list, properties, composition, t1, 5.0 * inverse_square * t1, -2.0 * side * t1 / h);
    if (status == ModelStatus::ok) {
        status = add_stencil_point(s, list, properties, composition, t2, -4.0 * inverse_square * t2, 0.5 * side * t2 / h);
    }
    if (status == ModelStatus::ok) status = add_stencil_point(s, list, properties, composition, t3, inverse_square * t3, 0.0);
    return status;
}

// The floor's cut of constituents first..last of one phase entry, x their mole fractions.
void cut_below_floor(OneBased<double, kMaxConstituents>& values, const OneBased<double, kMaxSlots>& x, int first, int last)
{
    bool all_below = true;
    double molar_value = 0.0;
    double cut_share = 0.0;
    for (int j = first; j <= last; ++j) {
        molar_value += x[j] * values[j];
        if (std::fabs(values[j]) < kPropertyFloor) {
            cut_share += x[j] * std::fabs(values[j]);
        } else {
            all_below = false;
        }
    }
    if (!all_below && cut_share > kNegligibleShare * std::fabs(molar_value)) return;
    for (int j = first; j <= last; ++j) {
        if (std::fabs(values[j]) < kPropertyFloor) values[j] = 0.0;
    }
}

// Whether the standard-state evaluation already carries constituent j's magnetic term.
bool magnetic_in_standard_state(int j, int phase)
{
    const bool outside_model = j > phase_table.last_model_constituent[phase] || j >= system_counts.first_condensed_constituent;
    return outside_model && species_thermo_data.has_magnetic_data(j);
}

void add_magnetic_terms(const PropertyScope& s, int phase, int first, int last)
{
    PartialProperties& pp = s.rec.partial_properties;
    for (int j = first; j <= last; ++j) {
        if (magnetic_in_standard_state(j, phase)) continue;
        const MagneticProperties magnetic = compute_constituent_magnetic(s.rec, phase, j, s.temperature);
        pp.magnetic_cp = magnetic.cp;
        pp.magnetic_enthalpy = magnetic.enthalpy;
        pp.magnetic_entropy = magnetic.entropy;
        pp.magnetic_gibbs_energy = magnetic.gibbs;
        pp.cp[j] += magnetic.cp;
        pp.enthalpy[j] += magnetic.enthalpy;
        pp.entropy[j] += magnetic.entropy;
        pp.gibbs_energy[j] += magnetic.gibbs;
    }
}

// Whether the potentials of the entry's constituents at their current composition are the same
// at both pressure steps. Then no potential of the phase moves with the pressure there, nor does
// its internal equilibrium, which only those potentials drive: the relaxed volumes are 0, and the
// two relaxations that would find them are spared. A phase with any pressure term shows it here.
bool potentials_ignore_pressure(const PropertyScope& s, int first, int last, double centre, double step)
{
    SpeciesPropertyWork& w = s.rec.species_property_work;
    const auto& mu = s.results.species_potential;
    const double p0 = s.pressure;
    s.pressure = centre - step;
    ModelStatus status =
        compute_constituent_gibbs_energies(s, PropertyList::no_volume, CompositionMode::current, StencilPoint::offset);
    if (status == ModelStatus::ok) {
        for (int j = first; j <= last; ++j) w.constituent_fluid_volume[j] = mu[j];
        s.pressure = centre + step;
        status = compute_constituent_gibbs_energies(s, PropertyList::no_volume, CompositionMode::current, StencilPoint::offset);
    }
    s.pressure = p0;
    if (status != ModelStatus::ok) return false;
    for (int j = first; j <= last; ++j) {
        if (!(mu[j] == w.constituent_fluid_volume[j])) return false;
    }
    return true;
}

// Whether a fluid phase's mixing term is there to move with the pressure: two fluids present.
bool fluids_mix(const PropertyScope& s, int phase)
{
    int present = 0;
    for (int j = phase_table.first_constituent[phase]; j <= phase_table.last_model_constituent[phase]; ++j) {
        if (s.results.mole_fraction[j] > 0.0 && is_named_fluid(s.rec, j)) ++present;
    }
    return present >= 2;
}

// A phase on the water model: near water's critical point the solvent's volume changes fast with
// the pressure, and below it the liquid ends at its spinodal, where the solver's density falls to
// the vapour. Steps of 1e-3 P keep the difference on the curve of the central state; where a
// point on one side finds the solvent in the other state, two steps on the far side give the
// one-sided difference of the same order.
constexpr double kWaterModelStep = 1e-3;  // share of P
// The solvent's density is solved to 1e-12 of itself, so its pressure misses P by up to 1e-12 of
// the bulk modulus K = rho dp/drho, and G carries that miss times V: a step of 1e-4 K keeps the
// volume within 1e-8 of itself (liquid water at room temperature, K about 2e4 bar, needs 2 bar;
// steps of 1e-3 P there once made V scatter by 1e-3 below 1 bar).
constexpr double kWaterModelNoiseStep = 1e-4;  // share of K

// The list's potentials at the points P + k step, k = -2..2, each evaluated once when first asked.
class SolventPoints {
public:
    SolventPoints(const PropertyScope& s, CompositionMode composition, double centre, int first, int last)
        : s_(s), composition_(composition), centre_(centre), first_(first), last_(last)
    {
    }
    // Set after the centre's evaluation, before any other point's.
    void set_step(double step) { step_ = step; }
    double step() const { return step_; }
    // Whether point k was evaluated; its solvent's state in `liquid`.
    ModelStatus evaluate(int k)
    {
        Point& pt = points_[static_cast<std::size_t>(k + 2)];
        if (pt.done) return ModelStatus::ok;
        s_.pressure = centre_ + k * step_;
        const ModelStatus status =
            compute_constituent_gibbs_energies(s_, PropertyList::no_volume, composition_, StencilPoint::offset);
        if (status != ModelStatus::ok) return status;
        pt.done = true;
        pt.liquid = solvent_is_liquid(s_.rec, s_.rec.water_block.density_status);
        for (int j = first_; j <= last_; ++j) pt.g[j] = s_.results.species_potential[j];
        return status;
    }
    bool liquid(int k) const { return points_[static_cast<std::size_t>(k + 2)].liquid; }
    double g(int k, int j) const { return points_[static_cast<std::size_t>(k + 2)].g[j]; }

private:
    struct Point {
        bool done = false;
        bool liquid = false;
        OneBased<double, kMaxConstituents> g{};
    };
    const PropertyScope& s_;
    CompositionMode composition_;
    double centre_;
    double step_ = 0.0;
    int first_;
    int last_;
    std::array<Point, 5> points_{};
};

ModelStatus water_model_volume_difference(const PropertyScope& s, CompositionMode composition, double centre)
{
    SpeciesPropertyWork& w = s.rec.species_property_work;
    PartialProperties& pp = s.rec.partial_properties;
    const int first = w.entry_first_nonfluid[1];
    const int last = w.entry_last_constituent[1];
    const double p0 = s.pressure;
    SolventPoints points(s, composition, centre, first, last);
    // The side whose two points keep the centre's state; 0: both near points keep it.
    int side = 0;
    ModelStatus status = points.evaluate(0);
    if (status == ModelStatus::ok) {
        const double rho = s.rec.water_block.solvent_density;
        const double bulk_modulus = 10.0 * rho * water_pressure(s.rec, rho).slope;  // bar
        points.set_step(std::max(kWaterModelStep * centre, kWaterModelNoiseStep * bulk_modulus));
        // A step of half the pressure or more leaves no point below: the liquid at low pressure
        // takes its two points above, where it stays liquid.
        if (!(points.step() < 0.5 * centre)) side = 1;
    }
    for (const int k : side == 0 ? std::array<int, 2>{-1, 1} : std::array<int, 2>{1, 2}) {
        if (status == ModelStatus::ok) status = points.evaluate(k);
    }
    if (status == ModelStatus::ok && side == 0 &&
        (points.liquid(-1) != points.liquid(0) || points.liquid(1) != points.liquid(0))) {
        side = points.liquid(1) == points.liquid(0) ? 1 : -1;
        // Two steps down must stay above P = 0.
        if (side == -1 && !(centre - 2.0 * points.step() > 0.0)) side = 0;
        if (side != 0) status = points.evaluate(2 * side);
        if (status == ModelStatus::ok && side != 0 && points.liquid(2 * side) != points.liquid(0)) side = 0;
    }
    s.pressure = p0;
    if (status != ModelStatus::ok) return status;
    const double step = points.step();
    for (int j = first; j <= last; ++j) {
        // d(G/RT)/dP per bar: central, or second order from the centre and two points on one side.
        const double slope = side == 0
                                 ? (points.g(1, j) - points.g(-1, j)) / (2.0 * step)
                                 : side * (4.0 * points.g(side, j) - 3.0 * points.g(0, j) - points.g(2 * side, j)) / (2.0 * step);
        pp.volume[j] = slope * 0.01;  // dm3/J
    }
    return ModelStatus::ok;
}

// An aqueous phase whose Debye-Hueckel slope follows the pressure through liquid water's density
// and dielectric constant. Above some 600 K, below water's saturation pressure, that density's
// formula nears its pole and its kink: the slope changes by a factor of 50 over the 10 bar or
// P / 2 of a condensed phase's step (at 630 K and 16 bar a volume of 5900 dm3 against
// dG/dP = 1020 dm3). Its volume is differenced over 1e-3 P, as a gas's; where the slope
// is smooth both steps agree to some 1e-6.
bool slope_follows_pressure(int phase)
{
    return phase >= 1 && phase <= system_counts.mixture_phase_count && has_debye_hueckel_slope(phase);
}

// Central pressure difference of the one entry left on the list (a one-entry list of G alone, so
// that a relaxation takes the entry's phase by itself).
ModelStatus entry_volume_difference(const PropertyScope& s, CompositionMode composition)
{
    SpeciesPropertyWork& w = s.rec.species_property_work;
    PartialProperties& pp = s.rec.partial_properties;
    const int phase = w.entry_phase[1];
    const int last = w.entry_last_constituent[1];
    const bool fluid_phase = is_fluid_phase(phase);
    // A fluid's pure volume is the equation of state's own; the pair mixing energy, which the
    // pure volumes weight, adds the rest of dG/dP, differenced here.
    const bool mixing = fluid_phase && fluids_mix(s, phase);
    if (fluid_phase && last <= phase_table.last_model_constituent[phase] && !mixing) return ModelStatus::ok;

    const double p0 = s.pressure;
    // The electron constituent of an aqueous system carries -RT ln P / 2, a gas's pressure term:
    // the condensed phases' steps (half of P below 20 bar, from 0.01 bar up) overstate its volume
    // by 10 % and take it at 0.01 bar below that.
    const int electron = s.rec.phase_model_extras.electron_constituent;
    const bool electron_entry = electron > 0 && w.entry_first_constituent[1] == electron && last == electron;
    const bool gas_like = phase == 1 || fluid_phase || electron_entry;
    const double centre = gas_like || !(p0 > 0.0) ? p0 : std::max(p0, kLowestCondensedVolumePressure);
    const double step = gas_like ? 0.001 * p0 : slope_follows_pressure(phase) ? 0.001 * centre : pressure_step(centre);
    // At P = 0 there is no step to divide by; the volumes keep their initial values.
    if (!(step > 0.0)) return ModelStatus::ok;
    if (!gas_like && uses_water_model(phase)) return water_model_volume_difference(s, composition, centre);

    const int first = w.entry_first_nonfluid[1];
    if (composition == CompositionMode::relaxed && !gas_like && potentials_ignore_pressure(s, first, last, centre, step)) {
        for (int j = first; j <= last; ++j) pp.volume[j] = 0.0;
        return ModelStatus::ok;
    }
    const int first_mixing = phase_table.first_constituent[phase];
    const int last_mixing = mixing ? phase_table.last_model_constituent[phase] : first_mixing - 1;
    OneBased<double, kMaxSlots> mixing_below{};
    OneBased<double, kMaxSlots> mixing_above{};
    s.pressure = centre - step;
    ModelStatus status = compute_constituent_gibbs_energies(s, PropertyList::no_volume, composition, StencilPoint::offset);
    if (status == ModelStatus::ok) {
        // The fluid volumes are not needed any more; their slots hold g(P0 - step).
        for (int j = first; j <= last; ++j) w.constituent_fluid_volume[j] = s.results.species_potential[j];
        if (mixing) fluid_mixing_terms(s.rec, s.results.mole_fraction, phase, mixing_below);
        s.pressure = centre + step;
        status = compute_constituent_gibbs_energies(s, PropertyList::no_volume, composition, StencilPoint::offset);
        if (status == ModelStatus::ok && mixing) fluid_mixing_terms(s.rec, s.results.mole_fraction, phase, mixing_above);
    }
    s.pressure = p0;
    if (status != ModelStatus::ok) return status;

    for (int j = first; j <= last; ++j) {
        const double g_below = w.constituent_fluid_volume[j];
        double diff = s.results.species_potential[j] - g_below;
        if (std::fabs(g_below) > 1e13 * std::fabs(diff)) diff = 0.0;
        pp.volume[j] = diff * 0.005 / step;  // d(G/RT)/dP per bar in dm3/J
    }
    for (int j = first_mixing; j <= last_mixing; ++j) {
        if (s.results.mole_fraction[j] > 0.0) pp.volume[j] += (mixing_above[j] - mixing_below[j]) * 0.005 / step;
    }
    return ModelStatus::ok;
}

// Each phase entry in turn becomes the only entry of the list for its pressure difference.
ModelStatus volume_difference(const PropertyScope& s, const EvaluationList& list, CompositionMode composition)
{
    SpeciesPropertyWork& w = s.rec.species_property_work;
    w.relaxation_tolerance = 1e-10;
    const auto firsts = w.entry_first_constituent;
    const auto lasts = w.entry_last_constituent;
    const auto phases = w.entry_phase;
    for (int k = 1; k <= list.phase_entries; ++k) {
        set_entry(w, 1, firsts[k], lasts[k], phases[k]);
        w.entry_count = 1;
        const ModelStatus status = entry_volume_difference(s, composition);
        if (status != ModelStatus::ok) return status;
    }
    return ModelStatus::ok;
}

// The aqueous values of the state itself, which the steps in T and P would leave at a stepped
// state: the Debye-Hueckel parameter and each phase's molality factor, osmotic coefficient, ionic
// strength and total molality. Put back when the guard goes.
class AqueousValuesGuard {
public:
    explicit AqueousValuesGuard(ReferenceStateData& r)
        : values_(r), slope_(r.debye_hueckel_slope), molality_factor_(r.molality_factor),
          osmotic_coefficient_(r.osmotic_coefficient), ionic_strength_(r.ionic_strength), total_molality_(r.total_molality)
    {
    }
    ~AqueousValuesGuard()
    {
        ReferenceStateData& r = values_;
        r.debye_hueckel_slope = slope_;
        r.molality_factor = molality_factor_;
        r.osmotic_coefficient = osmotic_coefficient_;
        r.ionic_strength = ionic_strength_;
        r.total_molality = total_molality_;
    }
    AqueousValuesGuard(const AqueousValuesGuard&) = delete;
    AqueousValuesGuard& operator=(const AqueousValuesGuard&) = delete;

private:
    ReferenceStateData& values_;
    double slope_;
    OneBased<double, kMaxGroups> molality_factor_;
    OneBased<double, kMaxGroups> osmotic_coefficient_;
    OneBased<double, kMaxGroups> ionic_strength_;
    OneBased<double, kMaxGroups> total_molality_;
};

ModelStatus evaluate_partial_properties(const PropertyScope& s, PropertyList properties, int first, int last,
                                        CompositionMode composition)
{
    SpeciesPropertyWork& w = s.rec.species_property_work;
    const EvaluationList list = build_evaluation_list(s, properties, first, last);
    if (list.refused) return ModelStatus::model_not_built;
    if (list.phase_entries < 1) return ModelStatus::ok;

    // The temperature stencil weighs the potentials of its points by about T^2 / step^2 (2e8 at
    // 1400 K) in Cp: a point relaxed to forces of 1e-7 put R times several into a constituent's
    // Cp (a quadruplet melt's trace pairs came out 40 J/(mol K) off), while the phase's sum, which
    // the relaxation leaves stationary, kept its digits. Forces of 1e-13 leave 3e-4 J/(mol K).
    // The volumes alone need no more than the pressure difference's own tolerance.
    w.relaxation_tolerance = properties == PropertyList::volume_only ? 1e-7 : kStencilRelaxationTolerance;
    ModelStatus status = compute_constituent_gibbs_energies(s, properties, composition, StencilPoint::centre);
    if (status != ModelStatus::ok) return status;
    const AqueousValuesGuard aqueous_values(s.rec.reference_state_data);

    PartialProperties& pp = s.rec.partial_properties;
    if (properties != PropertyList::no_volume) {
        for (int k = 1; k <= list.phase_entries; ++k) {
            const bool fluid_phase = is_fluid_phase(w.entry_phase[k]);
            for (int j = w.entry_first_constituent[k]; j <= w.entry_last_constituent[k]; ++j) {
                pp.volume[j] = (fluid_phase && j < w.entry_first_nonfluid[k]) ? w.constituent_fluid_volume[j] : 0.0;
            }
        }
    }

    if (properties != PropertyList::volume_only) {
        const double t0 = s.temperature;
        const double rt0 = s.rt;
        for (int k = 1; k <= list.phase_entries; ++k) {
            for (int j = w.entry_first_constituent[k]; j <= w.entry_last_constituent[k]; ++j) {
                pp.gibbs_energy[j] = s.results.species_potential[j];
            }
        }
        // A state within two steps of a phase boundary of its assemblage: the steps halve until
        // no point lies past it; a state closer than the least step is differenced on the side
        // that keeps the assemblage. Each new stencil starts its relaxations afresh: the last
        // one's points would seed them from past the boundary.
        double h = kTemperatureStep;
        for (int halving = 0;; ++halving) {
            PastBoundary past;
            status = central_stencil(s, list, properties, composition, t0, h, past);
            s.temperature = t0;
            s.rt = rt0;
            if (status != ModelStatus::ok) return status;
            if (!past.below && !past.above) break;
            clear_relaxation_seed();
            if (halving == kStepHalvings) {
                if (past.below != past.above) {
                    status = one_sided_stencil(s, list, properties, composition, t0, h, past.below ? 1.0 : -1.0);
                    s.temperature = t0;
                    s.rt = rt0;
                    if (status != ModelStatus::ok) return status;
                }
                break;
            }
            h *= 0.5;
        }

        for (int k = 1; k <= list.phase_entries; ++k) {
            const int first = w.entry_first_constituent[k];
            const int last = w.entry_last_constituent[k];
            cut_below_floor(pp.cp, s.results.mole_fraction, first, last);
            cut_below_floor(pp.enthalpy, s.results.mole_fraction, first, last);
            for (int j = first; j <= last; ++j) pp.entropy[j] = (pp.enthalpy[j] - pp.gibbs_energy[j]) / t0;
        }
        const int phase = w.entry_phase[1];
        if (phase <= system_counts.mixture_phase_count && is_magnetic_phase(phase) &&
            composition == CompositionMode::standard_state) {
            add_magnetic_terms(s, phase, w.entry_first_constituent[1], w.entry_last_constituent[1]);
        }
        if (properties == PropertyList::no_volume) return ModelStatus::ok;
    }
    return volume_difference(s, list, composition);
}

}  // namespace

ModelStatus compute_partial_properties(const PropertyScope& s, PropertyList properties, int first, int last,
                                       CompositionMode composition)
{
    if (!lists_assemblage(properties) && (first < 1 || last < first)) return ModelStatus::ok;
    if (composition != CompositionMode::relaxed) {
        return evaluate_partial_properties(s, properties, first, last, composition);
    }
    clear_relaxation_seed();
    const ModelStatus status = evaluate_partial_properties(s, properties, first, last, composition);
    clear_relaxation_seed();
    return status;
}

}  // namespace qv
