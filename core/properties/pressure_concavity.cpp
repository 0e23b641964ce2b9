// Concavity in P of every phase's Gibbs energy at fixed composition, shown from the form of the
// data: the standard energies (coefficients of P and P^2, volume data), the gas phase's ln P, and
// models whose pressure enters only through the standard energies. A model's energy at fixed
// composition is affine in its constituents' standard energies, or the lowest of such over its
// internal variables (pairs, order), so concave standard energies make it concave.
#include "properties/pressure_concavity.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/phase_model_extras.hpp"
#include "models/model_records.hpp"
#include "properties/volume_equations_of_state.hpp"

namespace qv {
namespace {

constexpr int kPressureBasis = 7;
constexpr int kPressureSquaredBasis = 8;
// Columns of a quadruplet parameter that multiply P - 1.
constexpr int kQuadrupletPressureColumns = 3;
constexpr double kBoundSlack = 1e-6;

// Whether phase p's model takes the pressure only through its constituents' standard energies
// and excess parameters; the gas phase must be an ideal one.
bool model_pressure_free(const ModelRecords& rec, int p)
{
    const ModelKind& kind = model_kind(rec.phase_table, p);
    if (p == 1) return kind.is(ModelFamily::idmx) && !kind.aqueous;
    if (kind.aqueous || uses_water_model(rec.phase_table, p)) return false;
    if (kind.is(ModelFamily::other) || kind.is(ModelFamily::id_other)) return false;
    if (kind.in(ModelGroup::idv) || kind.in(ModelGroup::us) || kind.in(ModelGroup::ht) || kind.in(ModelGroup::pi)) {
        return false;
    }
    return !kind.is(ModelFamily::idsr) && !kind.is(ModelFamily::idbs);
}

// Whether no excess parameter of phase p varies with P.
bool parameters_pressure_free(const ModelRecords& rec, int p)
{
    const ExcessParameterData& d = rec.excess_parameter_data;
    const int first = d.first_parameter[p];
    const int last = d.last_parameter[p];
    if (first < 1 || last < first) return true;
    bool typed_pressure = false;
    for (int k = first; k <= last && k <= kMaxExcessCoefficients; ++k) typed_pressure |= d.parameter_type_code[k] > 100;
    int columns = typed_pressure ? d.excess_term_count : 0;
    if (rec.phase_attributes.quadruplet_phase[p]) columns = std::max(columns, kQuadrupletPressureColumns);
    for (int k = first; k <= last && k <= kMaxExcessCoefficients; ++k) {
        for (int m = 1; m <= d.excess_term_count && m <= kGibbsTermColumns; ++m) {
            const int b = d.excess_term_basis[m];
            if ((b == kPressureBasis || b == kPressureSquaredBasis) && d.parameter_coefficient(k, m) != 0.0) return false;
        }
        for (int m = 1; m <= columns && m <= kGibbsTermColumns; ++m) {
            if (d.parameter_coefficient(k, kGibbsTermColumns + m) != 0.0) return false;
        }
    }
    return true;
}

// Whether constituent j's standard energy is concave in P: no positive coefficient of P^2 in any
// range, and volume data whose terms are affine in P.
bool standard_energy_concave(const ModelRecords& rec, int j, double t)
{
    const SpeciesThermoData& d = rec.species_thermo_data;
    for (int r = d.first_range[j]; r >= 1 && r < d.first_range[j] + d.range_count[j]; ++r) {
        for (int k = 1; k <= d.term_count; ++k) {
            if (d.term_basis[k] == kPressureSquaredBasis && d.gibbs_coefficient(r, k) > 0.0) return false;
        }
    }
    if (d.volume_class[j] <= 2 || d.molar_volume[j] == 0.0) return true;
    const int phase = rec.phase_group_data.constituent_phase[j];
    const ModelKind& kind = model_kind(rec.phase_table, phase);
    if (kind.is_plain(ModelFamily::pimz) || kind.is_plain(ModelFamily::picz)) return true;
    const int magnitude = d.type_magnitude[j];
    std::array<double, 11> c{};
    for (int m = 1; m <= kVolumeCoefficients; ++m) c[static_cast<std::size_t>(m)] = d.volume_coefficient(j, m);
    if (!volume_set_affine_in_pressure(magnitude, c, t)) return false;
    const SpeciesModelData& extra = rec.species_model_data;
    for (int e = 1; e <= extra.extra_volume_count; ++e) {
        if (extra.extra_volume_constituent[e] != j) continue;
        for (int m = 1; m <= kVolumeCoefficients; ++m) c[static_cast<std::size_t>(m)] = extra.extra_volume_coefficient(e, m);
        if (!volume_set_affine_in_pressure(magnitude, c, t)) return false;
    }
    return true;
}

// An upper bound (dm3/mol) on constituent j's molar volume at t and p, from the forms that
// standard_energy_concave accepts: R T / P for a gas constituent, a coefficient of P (J/bar),
// the volume data (affine in P, so their slope is their difference between 2 and 1 bar); a
// coefficient of P^2 is at most 0 and left out.
double molar_volume_at_most(const ModelRecords& rec, int j, double t, double p)
{
    const SpeciesThermoData& d = rec.species_thermo_data;
    const double r = rec.evaluation_state.gas_constant;
    double joule_per_bar = j <= rec.phase_table.last_constituent[1] && rec.phase_table.first_constituent[1] <= j ? r * t / p : 0.0;
    double largest = 0.0;
    for (int range = d.first_range[j]; range >= 1 && range < d.first_range[j] + d.range_count[j]; ++range) {
        double sum = 0.0;
        for (int k = 1; k <= d.term_count; ++k) {
            if (d.term_basis[k] == kPressureBasis) sum += d.gibbs_coefficient(range, k);
        }
        largest = std::max(largest, sum);
    }
    joule_per_bar += largest;
    if (d.volume_class[j] == 2) joule_per_bar += std::max(0.0, 0.1 * d.molar_volume[j]);
    if (d.volume_class[j] == 3 && d.molar_volume[j] != 0.0) {
        const ModelKind& kind = model_kind(rec.phase_table, rec.phase_group_data.constituent_phase[j]);
        std::array<double, 11> c{};
        for (int m = 1; m <= kVolumeCoefficients; ++m) c[static_cast<std::size_t>(m)] = d.volume_coefficient(j, m);
        const VolumeEvaluationState one = volume_evaluation_state(t, 1.0, r, t);
        const VolumeEvaluationState two = volume_evaluation_state(t, 2.0, r, t);
        const std::array<double, 4> reference{};
        const auto slope = [&](double v0) {
            if (kind.is_plain(ModelFamily::pimz) || kind.is_plain(ModelFamily::picz)) {
                return polynomial_volume_term(v0, c, two) - polynomial_volume_term(v0, c, one);
            }
            double low = 0.0;
            double high = 0.0;
            if (!volume_set_term(rec, d.type_magnitude[j], v0, c, one, reference, 0.0, low) ||
                !volume_set_term(rec, d.type_magnitude[j], v0, c, two, reference, 0.0, high)) {
                return 0.0;
            }
            return high - low;
        };
        // The terms are G/RT; one bar of slope is RT J/bar.
        double sets = slope(d.molar_volume[j]);
        const SpeciesModelData& extra = rec.species_model_data;
        for (int e = 1; e <= extra.extra_volume_count; ++e) {
            if (extra.extra_volume_constituent[e] != j) continue;
            for (int m = 1; m <= kVolumeCoefficients; ++m) c[static_cast<std::size_t>(m)] = extra.extra_volume_coefficient(e, m);
            sets += slope(extra.extra_volume[e]);
        }
        // Rounding of the two terms: a share of their size on top.
        joule_per_bar += std::max(0.0, sets * r * t) * (1.0 + 1e-9) + 1e-9;
    }
    // 1 J/bar = 0.01 dm3.
    return 0.01 * joule_per_bar;
}

}  // namespace

double volume_bound(const ModelRecords& rec, double t, double p, const double* b)
{
    const SystemCounts& n = rec.system_counts;
    double total = 0.0;
    for (int k = 1; k <= n.component_count; ++k) {
        if (!(b[k - 1] >= 0.0)) return std::numeric_limits<double>::infinity();
        total += b[k - 1];
    }
    double per_amount = 0.0;
    for (int j = 1; j <= n.species_count; ++j) {
        double amount = 0.0;
        for (int k = 1; k <= n.component_count; ++k) {
            const double a = rec.derived_composition_data.model_composition(j, k);
            if (a < 0.0) return std::numeric_limits<double>::infinity();
            amount += a;
        }
        const double v = molar_volume_at_most(rec, j, t, p);
        if (v <= 0.0) continue;
        if (!(amount > 0.0)) return std::numeric_limits<double>::infinity();
        per_amount = std::max(per_amount, v / amount);
    }
    // The volumes a calculation reports are formed from differences of energies: a share on top.
    return total * per_amount * (1.0 + kBoundSlack);
}

bool standard_energy_pressure_free(const ModelRecords& rec, int j)
{
    const SpeciesThermoData& d = rec.species_thermo_data;
    for (int r = d.first_range[j]; r >= 1 && r < d.first_range[j] + d.range_count[j]; ++r) {
        for (int k = 1; k <= d.term_count; ++k) {
            const bool pressure_term = d.term_basis[k] == kPressureBasis || d.term_basis[k] == kPressureSquaredBasis;
            if (pressure_term && d.gibbs_coefficient(r, k) != 0.0) return false;
        }
    }
    return d.volume_class[j] <= 1 || d.molar_volume[j] == 0.0;
}

bool gibbs_energies_pressure_free(const ModelRecords& rec)
{
    const SystemCounts& n = rec.system_counts;
    if (rec.phase_model_extras.electron_constituent > 0 || rec.phase_model_extras.gas_electron_component > 0) return false;
    if (n.gas_constituent_count > 0) return false;
    for (int p = 2; p <= n.mixture_phase_count; ++p) {
        if (rec.phase_table.last_constituent[p] < rec.phase_table.first_constituent[p]) continue;
        if (!model_pressure_free(rec, p) || !parameters_pressure_free(rec, p)) return false;
    }
    for (int j = 1; j <= n.species_count; ++j) {
        if (!standard_energy_pressure_free(rec, j)) return false;
    }
    return true;
}

bool constituent_volume_free(const ModelRecords& rec, int j)
{
    const SystemCounts& n = rec.system_counts;
    if (rec.phase_model_extras.electron_constituent > 0 || rec.phase_model_extras.gas_electron_component > 0) return false;
    if (j <= n.gas_constituent_count || !standard_energy_pressure_free(rec, j)) return false;
    for (int p = 1; p <= n.mixture_phase_count; ++p) {
        if (j < rec.phase_table.first_constituent[p] || j > rec.phase_table.last_constituent[p]) continue;
        return p != 1 && model_pressure_free(rec, p) && parameters_pressure_free(rec, p);
    }
    return true;
}

bool volume_never_rises_with_pressure(const ModelRecords& rec, double t)
{
    const SystemCounts& n = rec.system_counts;
    // The electron's energy is -1/2 of its G + ln P: convex in P.
    if (rec.phase_model_extras.electron_constituent > 0 || rec.phase_model_extras.gas_electron_component > 0) return false;
    for (int p = 1; p <= n.mixture_phase_count; ++p) {
        if (rec.phase_table.last_constituent[p] < rec.phase_table.first_constituent[p]) continue;
        if (!model_pressure_free(rec, p) || !parameters_pressure_free(rec, p)) return false;
    }
    for (int j = 1; j <= n.species_count; ++j) {
        if (!standard_energy_concave(rec, j, t)) return false;
    }
    return true;
}

}  // namespace qv
