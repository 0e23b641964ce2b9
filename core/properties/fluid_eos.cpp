// Fluid mixtures of known fluids: each fluid's pure term from its own correlation, and a pair
// mixing energy from square-well-like interactions at the fluids' molecular distances.
#include "properties/fluid_eos.hpp"

#include <cmath>
#include <string_view>

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "models/model_records.hpp"
#include "properties/property_work.hpp"
#include "properties/pure_fluid_terms.hpp"

namespace qv {

namespace {

// Turns a phase's temperature, pressure and composition into partial excess energies of its real
// fluids. compute_fluid_eos matches constituents to fluid numbers, has the pure terms computed,
// then builds molecular distances and a pair matrix, leaving it all in the shared FluidEosWork
// stamped with phase and state. fluid_mixing_terms only reads that work, so it needs an earlier
// evaluation of the same phase. compute_fluid_mixing checks the stamp, re-evaluates on a mismatch,
// then sums the mixing and pure parts into the potentials.
constexpr double kHighPressureSwitch = 4999.0;   // bar, on the evaluation pressure
constexpr double kHighPressureMinimumT = 400.0;  // K, on the evaluation temperature

// Indexed by fluid number minus 1, so the order must match the kFluid constants and kMixing. The
// leading blank is part of each name.
constexpr std::string_view kFluidNames[kFluidCount] = {" H2O", " CO2", " CH4", " CO", " O2",  " H2", " S2",
                                                       " SO2", " COS", " H2S", " N2", " NH3", " Ar"};

// Molecular constants of the mixing model: sigma and core d (Angstrom), epsilon/k (K), dipole
// moment (debye).
struct MixingConstants {
    double sigma, core, epsilon, dipole;
};
// One row per fluid number, in the order of kFluidNames. Where the core is 0, distances are
// measured from the molecule's centre.
constexpr MixingConstants kMixing[kFluidCount] = {
    {2.65, 0.0, 3800.0, 1.85},
    {3.76, 1.4318266253869967, 4241.6, 0.0},
    {3.565, 0.7863561964146532, 2271.3, 0.0},
    {3.76, 0.0, 1002.0, 0.0},
    {3.109, 0.7320886850152905, 1943.0, 0.0},
    {2.96, 0.0, 367.0, 0.0},
    {3.0, 0.6923076923076922, 2000.0, 0.0},
    {3.0, 0.6923076923076922, 2000.0, 1.61},
    {3.0, 0.6923076923076922, 2000.0, 0.0},
    {3.0, 0.6923076923076922, 2000.0, 0.0},
    {3.526, 0.7051999999999999, 1392.0, 0.0},
    {3.0, 0.6923076923076922, 2000.0, 0.0},
    {3.317, 0.35803479036574487, 1465.2, 0.0},
};

// Pair distances S_ij that differ from sigma_i + sigma_j.
struct PairDistance {
    int i, j;
    double s;
};
// Each pair is listed once; pair_distance accepts it in either order.
constexpr PairDistance kPairDistances[] = {
    {kFluidWater, kFluidCarbonDioxide, 6.386977611724173},
    {kFluidWater, kFluidMethane, 6.180135779193019},
    {kFluidWater, kFluidCarbonMonoxide, 6.375366695549113},
    {kFluidWater, kFluidOxygen, 5.726594161773845},
    {kFluidWater, kFluidHydrogen, 5.568698349970571},
    {kFluidWater, kFluidSulphur, 5.606716241840083},
    {kFluidWater, kFluidSulphurDioxide, 5.571275160513173},
    {kFluidWater, kFluidCarbonylSulphide, 5.606716241840083},
    {kFluidWater, kFluidHydrogenSulphide, 5.606716241840083},
    {kFluidWater, kFluidNitrogen, 6.140826089528465},
    {kFluidWater, kFluidAmmonia, 5.606716241840083},
    {kFluidWater, kFluidArgon, 5.927345720392044},
    {kFluidSulphurDioxide, kFluidCarbonylSulphide, 5.97069281522184},
    {kFluidSulphurDioxide, kFluidHydrogenSulphide, 5.97069281522184},
    {kFluidSulphurDioxide, kFluidNitrogen, 6.502361712556396},
    {kFluidSulphurDioxide, kFluidAmmonia, 5.97069281522184},
    {kFluidSulphurDioxide, kFluidArgon, 6.290268197361255},
};

// Takes 1-based fluid numbers. A pair outside the table gets the sum of its sigmas: carbon dioxide
// with methane gives 3.76 + 3.565 = 7.325.
double pair_distance(int i, int j)
{
    for (const PairDistance& d : kPairDistances) {
        if ((d.i == i && d.j == j) || (d.i == j && d.j == i)) return d.s;
    }
    return kMixing[i - 1].sigma + kMixing[j - 1].sigma;
}

// A constituent is a fluid when its whole 28-character name is the fluid's name.
int fluid_of_name(std::string_view name)
{
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    for (int k = 1; k <= kFluidCount; ++k) {
        // Whole names are compared, so " CO" cannot match " CO2".
        if (name == kFluidNames[k - 1]) return k;
    }
    return 0;
}

// 4 y (1 - y) with y = (a/b)^6: the core part of an interaction, 0 where b = 0.
double core_part(double a, double b)
{
    if (b == 0.0) return 0.0;
    const double ratio = a / b;
    const double r3 = ratio * ratio * ratio;
    // The sixth power makes the sign of a/b irrelevant. For a = b, y is 1 and the result 0; it
    // peaks at 1 for y = 0.5 and turns negative once |a| exceeds |b|.
    const double y = r3 * r3;
    return 4.0 * y * (1.0 - y);
}

}  // namespace

FluidState fluid_state(const ModelRecords& rec, const ModelInputs& in)
{
    return FluidState{.temperature = in.temperature,
                      .pressure = in.pressure,
                      .rt = in.rt,
                      .evaluation_temperature = rec.evaluation_state.evaluation_temperature,
                      .evaluation_pressure = rec.evaluation_state.evaluation_pressure,
                      .gas_constant = rec.evaluation_state.gas_constant};
}

bool is_fluid_constituent(const ModelRecords& rec, int j)
{
    for (int k = 1; k <= kFluidCount; ++k) {
        // Empty slots hold 0, so without the test on j a constituent number of 0 would match an
        // absent fluid.
        if (rec.fluid_eos_work.fluid_species[k] == j) return j != 0;
    }
    return false;
}

bool is_named_fluid(const ModelRecords& rec, int j)
{
    // The range check must come first, because j indexes the tables below.
    if (j < 1 || j > rec.system_counts.species_count) return false;
    const int p = rec.phase_group_data.constituent_phase[j];
    if (p < 1 || p > rec.system_counts.mixture_phase_count || !model_kind(rec.phase_table, p).is_plain(ModelFamily::idbs))
        return false;
    // Constituents past the phase's own model are not handled as fluids, whatever their name;
    // compute_fluid_eos stops its name search at the same limit.
    if (j > rec.phase_table.last_model_constituent[p]) return false;
    return fluid_of_name(rec.species_table.species_name[j].view().substr(0, 28)) != 0;
}

bool is_gas_constituent(const ModelRecords& rec, int j)
{
    // Gas constituents are numbered from 1, and only when the system's first phase is number 1, so
    // a range test on j is enough.
    return rec.system_counts.first_phase == 1 && j >= 1 && j <= rec.system_counts.gas_constituent_count;
}

bool activity_relative_to_pressure(const ModelRecords& rec, int j)
{
    return is_gas_constituent(rec, j) && !is_named_fluid(rec, j);
}

void compute_fluid_eos(const ModelRecords& rec, const FluidState& s, const OneBased<double, kMaxSlots>& standard_potential,
                       int phase)
{
    FluidEosWork& w = rec.fluid_eos_work;
    SpeciesPropertyWork& spw = rec.species_property_work;
    const int first = rec.phase_table.first_constituent[phase];
    const int last_model = rec.phase_table.last_model_constituent[phase];
    const double t = s.temperature;
    const double p = s.pressure;

    // Clears the map of the previously evaluated phase; a leftover entry would make a fluid absent
    // here look present.
    w.fluid_species.fill(0);
    for (int j = first; j <= last_model; ++j) {
        const int k = fluid_of_name(rec.species_table.species_name[j].view().substr(0, 28));
        if (k != 0) {
            w.fluid_species[k] = j;
        } else {
            // V/RT = 1/P in dm3/J with P in bar: 0.01 at 1 bar, 0.0001 at 100 bar.
            spw.constituent_fluid_volume[j] = 0.01 / p;  // an ideal gas
        }
    }
    for (int j = last_model + 1; j <= rec.phase_table.last_constituent[phase]; ++j) spw.constituent_fluid_volume[j] = 0.0;
    const double water_standard =
        (w.fluid_species[kFluidWater] != 0) ? standard_potential[w.fluid_species[kFluidWater]] : 0.0;

    // The branch depends on the evaluation state, not on s.pressure. Both limits must be reached
    // for the extension, so 6000 bar at 350 K still uses the plain correlations.
    if (s.evaluation_pressure < kHighPressureSwitch || s.evaluation_temperature < kHighPressureMinimumT) {
        compute_pure_fluid_terms(rec, s, water_standard);
    } else {
        FluidState capped = s;
        // Only a pressure above the switch is lowered; a neighbour at 4998.9 bar keeps its own
        // value. The extension below is given the uncapped state s.
        if (capped.pressure > kHighPressureSwitch) capped.pressure = kHighPressureSwitch;
        capped.evaluation_pressure = kHighPressureSwitch;
        compute_pure_fluid_terms(rec, capped, water_standard);
        for (int k = 1; k <= kFluidCount; ++k) {
            if (w.fluid_species[k] != 0) add_high_pressure_term(rec, k, s);
        }
    }

    // Molecular distances (the diameter of a sphere of the molecular volume) and self energies.
    OneBased<double, kFluidCount> distance;
    OneBased<double, kFluidCount> self_energy;
    for (int k = 1; k <= kFluidCount; ++k) {
        const int j = w.fluid_species[k];
        if (j != 0) {
            spw.constituent_fluid_volume[j] = w.fluid_volume[k] + (k == kFluidWater ? w.water_damping_volume : 0.0);
            // A correlation taken beyond its range can give no positive volume: no fluid state.
            if (!(w.fluid_volume[k] > 0.0) || !std::isfinite(w.fluid_log_fugacity[k])) ++w.unsolved_iterations;
        }
        const double v = w.fluid_volume[k];
        // rt * v is the molar volume in dm3/mol. The constant turns it into the cubed radius of
        // one molecule's sphere in cm3, exp(log/3) takes the cube root, and 2e8 gives the diameter
        // in Angstrom: 0.018 dm3/mol yields about 3.85. The logarithm needs a positive volume, so
        // otherwise r is 0.
        const double r = (v > 0.0) ? 2e8 * std::exp(std::log(3.9626496979177255e-22 * s.rt * v) / 3.0) : 0.0;
        distance[k] = r;
        const MixingConstants& c = kMixing[k - 1];
        double u = 0.0;
        if (r != 0.0) {
            const double q = c.sigma / r;
            u += c.dipole * c.dipole * q * q * q;
        }
        // Sigma and distance are both reduced by the hard core. For water, whose core is 0, a
        // distance of 2.65 equals sigma and this part vanishes.
        if (r != c.core) u += core_part(c.sigma - c.core, r - c.core);
        self_energy[k] = -c.epsilon * u;
    }
    for (int i = 1; i < kFluidCount; ++i) {
        // Visits each unordered pair once and writes both halves of the matrix. The diagonal is
        // not set, and the mixing terms do not read it.
        for (int j = i + 1; j <= kFluidCount; ++j) {
            const MixingConstants& ci = kMixing[i - 1];
            const MixingConstants& cj = kMixing[j - 1];
            const double r = distance[i] + distance[j];
            const double core = ci.core + cj.core;
            const double sij = pair_distance(i, j);
            const double eps = std::sqrt(ci.epsilon * cj.epsilon);
            const double dipole = eps * ci.dipole * cj.dipole;
            // The like-pair energies are negative and the unlike terms below positive, so W is the
            // difference between them. Carbonyl sulphide and hydrogen sulphide share the same
            // constants and, at equal volumes, cancel to W = 0.
            double wij = 0.5 * (self_energy[i] + self_energy[j]);
            if (r != 0.0) {
                const double q = sij / r;
                wij += dipole * q * q * q;
            }
            if (r != core) wij += eps * core_part(sij - core, r - core);
            w.interaction_matrix(i, j) = -wij / t;
            w.interaction_matrix(j, i) = -wij / t;
        }
    }
    // The stamp compute_fluid_mixing compares. It records the caller's pressure, not the capped
    // one, so a repeated call at high pressure is recognised.
    w.evaluated_phase = phase;
    w.evaluated_temperature = t;
    w.evaluated_pressure = p;
    w.evaluated_evaluation_temperature = s.evaluation_temperature;
    w.evaluated_evaluation_pressure = s.evaluation_pressure;
}

void fluid_mixing_terms(const ModelRecords& rec, const OneBased<double, kMaxSlots>& x, int phase,
                        OneBased<double, kMaxSlots>& term)
{
    const FluidEosWork& w = rec.fluid_eos_work;
    const auto& v = w.fluid_volume;
    const auto& m = w.interaction_matrix;
    // Requiring a positive fraction also keeps the pair sums used as divisors below above 0.
    auto present = [&](int k) { return w.fluid_species[k] != 0 && x[w.fluid_species[k]] > 0.0; };
    for (int k = 1; k <= kFluidCount; ++k) {
        if (!present(k)) continue;
        const double xk = x[w.fluid_species[k]];
        double sum = 0.0;
        for (int a_index = 1; a_index <= kFluidCount; ++a_index) {
            if (a_index == k || !present(a_index)) continue;
            const double xm = x[w.fluid_species[a_index]];
            const double big_x = xk + xm;
            if (!(v[k] > 0.0 && v[a_index] > 0.0)) continue;  // counted as unsolved already
            const double a = v[k] / (v[k] + v[a_index]);
            const double b = xk / big_x;
            const double s = (1.0 - a) * (1.0 - b);
            const double q = s / (s + a * b);
            // Exact partial derivative for k of the pair energy X^2 m p s / (s + p), where X is
            // the pair's total fraction, p = a b and s = (1 - a)(1 - b). With equal volumes and
            // fractions of 0.5, a = b = q = 0.5 and X = 1, so the term is 0.125 m, which is also
            // the pair energy.
            sum += m(k, a_index) * big_x * q * (a * b * (1.0 - big_x) + a * q);
            // Pairs that do not contain k are only diluted by it, so each enters once with its
            // energy subtracted. Starting n above a_index avoids counting a pair twice.
            for (int n = a_index + 1; n <= kFluidCount; ++n) {
                if (n == k || !present(n) || !(v[a_index] > 0.0 && v[n] > 0.0)) continue;
                const double xn = x[w.fluid_species[n]];
                const double x2 = xm + xn;
                const double a2 = v[a_index] / (v[a_index] + v[n]);
                const double b2 = xm / x2;
                const double p2 = a2 * b2;
                const double s2 = (1.0 - a2) * (1.0 - b2);
                sum -= x2 * x2 * m(a_index, n) * p2 * s2 / (s2 + p2);
            }
        }
        // Assigns rather than adds, so anything to be summed into the slot must come afterwards.
        term[w.fluid_species[k]] = sum;
    }
    // A constituent that is none of the fluids still dilutes the pairs: its partial value is the
    // derivative of n G_mix/RT at fixed pair amounts, minus the pair sum.
    double pairs = 0.0;
    for (int a_index = 1; a_index < kFluidCount; ++a_index) {
        if (!present(a_index)) continue;
        for (int n = a_index + 1; n <= kFluidCount; ++n) {
            if (!present(n) || !(v[a_index] > 0.0 && v[n] > 0.0)) continue;
            const double xm = x[w.fluid_species[a_index]];
            const double xn = x[w.fluid_species[n]];
            const double x2 = xm + xn;
            const double a2 = v[a_index] / (v[a_index] + v[n]);
            const double b2 = xm / x2;
            const double p2 = a2 * b2;
            const double s2 = (1.0 - a2) * (1.0 - b2);
            pairs += x2 * x2 * m(a_index, n) * p2 * s2 / (s2 + p2);
        }
    }
    for (int j = rec.phase_table.first_constituent[phase]; j <= rec.phase_table.last_model_constituent[phase]; ++j) {
        // The test ignores fractions: a fluid of the phase at zero fraction is not given the
        // dilution term, and its slot stays untouched.
        if (!is_fluid_constituent(rec, j)) term[j] = -pairs;
    }
}

void compute_fluid_mixing(const ModelRecords& rec, const ModelInputs& in, int phase)
{
    FluidEosWork& w = rec.fluid_eos_work;
    const FluidState s = fluid_state(rec, in);
    // Exact comparison is intended: a finite-difference neighbour with a slightly different T or P
    // must get its own volumes and matrix.
    if (w.evaluated_phase != phase || w.evaluated_temperature != s.temperature || w.evaluated_pressure != s.pressure ||
        w.evaluated_evaluation_temperature != s.evaluation_temperature ||
        w.evaluated_evaluation_pressure != s.evaluation_pressure) {
        // Without a positive pressure nothing is evaluated and in.potential is left as it was; the
        // negated test also catches NaN.
        if (!(s.pressure > 0.0)) return;
        compute_fluid_eos(rec, s, in.standard_potential, phase);
    }
    fluid_mixing_terms(rec, in.fraction, phase, in.potential);
    for (int k = 1; k <= kFluidCount; ++k) {
        const int j = w.fluid_species[k];
        // Uses the same presence test as the mixing terms, so the pure term is added only to a
        // slot just overwritten above, never onto a stale value.
        if (j != 0 && in.fraction[j] > 0.0) in.potential[j] += w.fluid_log_fugacity[k];
    }
}

}  // namespace qv
