// Parameter values L = sum_m c_m b_m(T) / RT + (P - 1) sum_m c'_m b_m(T) / RT over the excess
// term list, and the model forms of the standard Gibbs energies (per site, from sublattice
// components, per weighting factor).
#include "models/excess_parameter_values.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"
#include "models/model_inputs.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
#include "models/quadruplet_liquid.hpp"

namespace qv {
namespace {


// Basis values of the term list: 0 the volume factor 0.1/RT, then 1/RT, T/RT, T ln T/RT,
// T^2/RT, T^3/RT, 1/(T RT), P/RT, P^2/RT.
double basis(const ModelInputs& in, int b)
{
    const double t = in.temperature;
    const double p = in.pressure;
    const double inverse_rt = 1.0 / in.rt;
    switch (b) {
    case 0: return 0.1 * inverse_rt;
    case 1: return inverse_rt;
    case 2: return t * inverse_rt;
    case 3: return t * std::log(t) * inverse_rt;
    case 4: return t * t * inverse_rt;
    case 5: return t * t * t * inverse_rt;
    case 6: return inverse_rt / t;
    case 7: return p * inverse_rt;
    case 8: return p * p * inverse_rt;
    // An unknown basis index yields 0, so the coefficient stored with it drops out of the sum.
    default: return 0.0;
    }
}

// Number of rows taken by the parameter that starts at row k. The floor of 1 keeps the loops that
// advance by it moving when the stored count is 0 or negative.
int step_of(const ModelRecords& rec, int k)
{
    const int t = rec.parameter_index_tables.parameter_term_count[k];
    return t >= 1 ? t : 1;
}

// Integrates b + b' P from 0 to P, which gives P (b + b' P / 2), where b and b' are quadratics in
// 1/T evaluated by nesting. With b = 0.002, b' = 0.0001 and P = 10 the result is 10 (0.002 +
// 0.0005) = 0.025.
void pressure_terms_of_gas(const ModelRecords& rec, const ModelInputs& in)
{
    const double p = in.pressure;
    const double inverse_t = 1.0 / in.temperature;
    const auto& c = rec.excess_parameter_data.parameter_coefficient;
    // The coefficient rows are indexed by gas constituent here, not by parameter, so the loop also
    // has to stop at the end of the coefficient table.
    for (int j = 1; j <= rec.phase_table.last_constituent[1] && j <= kMaxExcessCoefficients; ++j) {
        rec.excess_model_work.excess_derivatives[j] =
            p * (c(j, 3) + c(j, 6) * p / 2.0 +
                 inverse_t * (c(j, 2) + c(j, 5) * p / 2.0 + inverse_t * (c(j, 1) + c(j, 4) * p / 2.0)));
    }
}

void parameter_values(const ModelRecords& rec, const ModelInputs& in, int p)
{
    const auto& data = rec.excess_parameter_data;
    // The pressure columns count from 1 bar: at P = 1 they add nothing, whatever their
    // coefficients.
    const double dp = in.pressure - 1.0;
    const int n = data.excess_term_count;
    for (int k = data.first_parameter[p]; k >= 1 && k <= data.last_parameter[p]; k += step_of(rec, k)) {
        // Read from the parameter's first row and applied to its whole block of rows. Codes above
        // 100 mark a second set of coefficients, kept kGibbsTermColumns further right and
        // multiplied by the same basis values.
        const bool with_pressure = data.parameter_type_code[k] > 100;
        for (int kk = k; kk < k + step_of(rec, k) && kk <= kMaxExcessCoefficients; ++kk) {
            double value = 0.0;
            double pressure_value = 0.0;
            for (int m = 1; m <= n; ++m) {
                const double b = basis(in, data.excess_term_basis[m]);
                value += data.parameter_coefficient(kk, m) * b;
                if (with_pressure) pressure_value += data.parameter_coefficient(kk, kGibbsTermColumns + m) * b;
            }
            rec.excess_parameter_values.value[kk] = value + dp * pressure_value;
        }
    }
}

// Steps row by row instead of by parameter, because all terms of a series must carry the same
// factor.
void scale_parameters(const ModelRecords& rec, int p, double factor)
{
    const auto& data = rec.excess_parameter_data;
    for (int k = data.first_parameter[p]; k >= 1 && k <= data.last_parameter[p]; ++k) {
        rec.excess_parameter_values.value[k] *= factor;
    }
}

// Multiplies the energies by the inverse site total h and, except for the plain subx family, the
// parameter values too, so both stay on one scale. With h = 0.25 an energy of -8 becomes -2.
void per_site_energies(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& g = in.standard_potential;
    const auto& data = rec.excess_parameter_data;
    const double h = rec.sublattice_table.site_total_inverse[p];
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    for (int j = f; j <= d; ++j) g[j] *= h;
    if (!(data.last_parameter[p] >= data.first_parameter[p])) return;
    if (!model_kind(rec.phase_table, p).is_plain(ModelFamily::subx)) {
        scale_parameters(rec, p, h);
        return;
    }
    // End-member corrections: each parameter adds to the constituents it names.
    const auto& index = rec.sublattice_table.constituent_sublattice_index;
    for (int k = data.first_parameter[p]; k >= 1 && k <= data.last_parameter[p]; ++k) {
        for (int j = f; j <= d; ++j) {
            // A parameter numbers its constituents through all sublattices, while the index table
            // restarts on each one. With 2 constituents on the first sublattice, a stored 4 in the
            // second position matches index 2 there.
            if (index(j, 1) == data.parameter_constituents(k, 1) &&
                index(j, 2) == data.parameter_constituents(k, 2) - rec.sublattice_table.sublattice_cumulative_count(p, 1) &&
                index(j, 3) == data.parameter_constituents(k, 3) - rec.sublattice_table.sublattice_cumulative_count(p, 2)) {
                g[j] += rec.excess_parameter_values.value[k] / h;
            }
        }
    }
}

// Builds the energy of each constituent from those of the components on its sublattices, after
// scaling the parameters of negative kind by the sites of the two sublattices they join.
void component_energies(const ModelRecords& rec, const ModelInputs& in, int p)
{
    const auto& data = rec.excess_parameter_data;
    auto& g = in.standard_potential;
    auto& mu = in.potential;
    const auto& index = rec.parameter_index_tables;
    for (int k = data.first_parameter[p]; k >= 1 && k <= data.last_parameter[p]; k += step_of(rec, k)) {
        if (!(index.parameter_kind[k] < 0)) continue;
        const double wa = rec.sublattice_sites.site_number(p, index.parameter_sublattice(k, 1));
        const double wb = rec.sublattice_sites.site_number(p, index.parameter_sublattice(k, 2));
        for (int kk = k; kk < k + step_of(rec, k) && kk <= kMaxExcessCoefficients; ++kk) {
            // Sites of 3 and 1 give the factor 3 * 1 / 4 = 0.75, applied to each term of the
            // parameter.
            rec.excess_parameter_values.value[kk] *= wa * wb / (wa + wb);
        }
    }
    const int f = rec.phase_table.first_constituent[p];
    const int b = rec.phase_table.last_constituent[p];
    // The component energies occupy the same slots as the results, so they are moved to the
    // potential array before g is cleared. That array still holds them on return, and code that
    // accumulates potentials has to reset it first.
    for (int j = f; j <= rec.phase_table.last_gibbs_constituent[p]; ++j) mu[j] = g[j];
    for (int j = f; j <= b; ++j) g[j] = 0.0;
    for (int s = 1; s <= rec.sublattice_table.sublattice_count[p]; ++s) {
        for (int j = f; j <= b; ++j) {
            const int i = rec.phase_table.constituent_offset[p] + rec.sublattice_table.sublattice_cumulative_count(p, s - 1) +
                          rec.sublattice_table.constituent_sublattice_index(j, s);
            // With 3 and 1 sites and component energies -2 and -5, the constituent gets 3 * (-2) +
            // 1 * (-5) = -11.
            g[j] += rec.sublattice_sites.site_number(p, s) * mu[i];
        }
    }
}

// Picks one conversion of the standard energies; the first test that matches wins, so the order of
// the tests matters. It works in place, so it must run once on fresh energies, or the factors
// would be applied twice.
void model_energies(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    auto& g = in.standard_potential;
    const auto& a = rec.phase_attributes;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const ExcessStorage storage = a.excess_storage[p];
    if (storage != ExcessStorage::none) {
        // The energies are fresh, so the ionic liquid's Q rescaling starts again from them.
        in.gibbs_site_number[p] = 1.0;
        if (storage == ExcessStorage::sublattice) {
            per_site_energies(rec, in, p);
        } else if (model_kind(rec.phase_table, p).is_plain(ModelFamily::subs)) {
            component_energies(rec, in, p);
        }
        return;
    }
    if (a.quadruplet_phase[p]) {
        prepare_quadruplet_energies(rec, in, p);
        return;
    }
    if (a.site_constrained_phase[p]) {
        // The charge entries serve as divisors here, so none of them may be 0.
        for (int j = f; j <= d; ++j) g[j] /= rec.species_table.charge[j];
        return;
    }
    if (model_kind(rec.phase_table, p).is_plain(ModelFamily::quas) && mode == kEvalIteration) {
        for (int j = f; j <= d; ++j) g[j] /= rec.species_table.charge[j];
        if (rec.phase_table.constituent_count[p] > 1 && f < d) {
            // Pair energies go behind the last stored one, in the order (f, f+1), (f, f+2), ..,
            // (f+1, f+2). Each is the mean of two energies already divided above: -4 and -10 give
            // -7. Filling stops when the table is full.
            int m = rec.phase_table.last_gibbs_constituent[p];
            for (int i = f; i <= d - 1; ++i) {
                for (int k = i + 1; k <= d; ++k) {
                    if (++m > kMaxConstituents) return;
                    g[m] = (g[i] + g[k]) / 2.0;
                }
            }
        }
        return;
    }
    // The first two constituents take the energy of the third, hence the test that a third exists.
    if (model_kind(rec.phase_table, p).is_plain(ModelFamily::bdef) && f + 2 <= rec.phase_table.last_constituent[p]) {
        g[f] = g[f + 2];
        g[f + 1] = g[f + 2];
    }
}

}  // namespace

void evaluate_excess_parameters(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    // Aqueous phases of this group still need the Debye-Hueckel parameter below.
    if (model_kind(rec.phase_table, p).in(ModelGroup::id) && !is_aqueous_phase(rec.phase_table, p)) {
        if (model_kind(rec.phase_table, p).is_plain(ModelFamily::idsr) && rec.phase_table.last_constituent[1] >= 1)
            pressure_terms_of_gas(rec, in);
        return;
    }
    // The values must be computed before the energies are converted, since that step rescales them
    // in place and may add them to the energies.
    parameter_values(rec, in, p);
    model_energies(rec, in, p, mode);
    if (rec.phase_header_data.extra_value_phase[p]) {
        for (int j = rec.phase_table.first_constituent[p]; j <= rec.phase_table.last_model_constituent[p]; ++j) {
            rec.excess_parameter_values.extra_value_2_over_rt[j] = rec.phase_header_data.constituent_extra_value_2[j] / in.rt;
        }
    }
    if (has_debye_hueckel_slope(rec.phase_table, p)) {
        // One slope is kept for all phases, so it belongs to the P and T of the latest evaluation
        // that needed it.
        rec.reference_state_data.debye_hueckel_slope =
            compute_water_dielectric_constant(in.pressure, in.temperature);
    }
}

namespace {

// y and the square root's argument of the 1967 subregion-1 liquid volume at p bar and t K.
struct LiquidVolumeRoot {
    double y;
    double argument;
};

LiquidVolumeRoot liquid_volume_root(double p, double t)
{
    const double theta = t * 0.001545420686692228;
    const double theta2 = theta * theta;
    const double theta6 = theta2 * theta2 * theta2;
    const double y = 1.0 - 0.8438375405 * theta2 - 0.0005362162162 / theta6;
    // At 298.15 K and 1 bar, theta is 0.461, y is 0.765 and the argument is 0.939. Pressure raises
    // the argument and the linear temperature term lowers it.
    return {y, 1.72 * y * y + 2.0 * (0.00022551934689992752 * p - 0.00011346909064355955 * t)};
}

}  // namespace

// Uses the same root function as the slope below, so the test and the volume it judges cannot
// drift apart.
bool dielectric_slope_has_liquid(double p, double t)
{
    // y falls through 0 near 704 K, past which the square's growth would bring the argument back
    // above 0 at low pressure (from some 800 K at 1 bar): no liquid there either.
    const LiquidVolumeRoot root = liquid_volume_root(p, t);
    return root.y > 0.0 && root.argument >= 0.0;  // NaN fails too
}

// Returns the Debye-Hueckel slope; the dielectric constant is only a step on the way. Callers that
// may reach high temperatures should ask dielectric_slope_has_liquid first, because a number comes
// back without a liquid too.
double compute_water_dielectric_constant(double p, double t)
{
    // Dielectric constant, Bradley-Pitzer.
    const double bp = 2.1417 * t + 4214200.0 / t - 8032.5;
    // Value at 1000 bar, where the logarithm below is 0. At 298.15 K it is 81.8, and the pressure
    // term brings it to 78.4 at 1 bar.
    double epsilon = 342.79 * std::exp((9.469e-7 * t - 0.0050866) * t);
    const double ratio = (bp + p) / (bp + 1000.0);
    // A ratio of 0 or less has no usable logarithm; epsilon then keeps its 1000 bar value.
    if (ratio > 0.0) epsilon += (3115.9 / (t - 182.89) - 2.0525) * std::log(ratio);

    // Specific volume of liquid water (m3/kg), subregion 1 of the 1967 IFC formulation.
    const double theta = t * 0.001545420686692228;
    const double beta = p * 0.004532269760696157;
    const double theta2 = theta * theta;
    const LiquidVolumeRoot root = liquid_volume_root(p, t);
    // The absolute values keep the square root and the fractional power of z real where the
    // formula has no liquid root.
    const double z = std::fabs(root.y + std::sqrt(std::fabs(root.argument)));
    const double theta11 = std::pow(theta, 11);
    const double theta18 = std::pow(theta, 18);
    const double theta19 = theta18 * theta;
    const double theta20 = theta19 * theta;
    // Reduced volume. At 298.15 K and 1 bar the z term gives 0.338 and the sum is 0.316, so v is
    // about 0.001003 m3/kg.
    const double chi = 0.3972075236236885 * std::pow(z, -5.0 / 17.0) - 0.02616571843 + 2.352766673930144e-06 * t +
                       0.02284279054 * theta2 + 242.1647003 * std::pow(0.65371543 - theta, 10) +
                       1.269716088e-10 / (theta19 + 1.15e-06) +
                       (-2.074838328e-07 - 1.970649338288615e-10 * p - 3.3171314939999997e-09 * beta * beta) /
                           (theta11 + 1.51e-05) +
                       12.93441934 * theta18 * (0.14188 + theta2) *
                           (3.0 / std::pow(beta + 7.002753165, 4) - 0.0002995284926) +
                       beta * beta *
                           (8.00568872064e-06 - 6.06478282357632e-08 * t + 1.0963789590282816e-15 * p / theta20);
    const double v = 0.00317 * chi;
    const double et = epsilon * t;
    // The slope varies as (epsilon T)^(-3/2) v^(-1/2) and grows without bound as epsilon nears 0.
    // At 298.15 K and 1 bar it is about 0.391.
    return 44290.7596 / std::sqrt(std::fabs(et * et * et * v));
}

}  // namespace qv
