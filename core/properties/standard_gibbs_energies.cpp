// G/RT = sum of the range's coefficient terms over their basis values, extra power and
// logarithm terms, the constituent's magnetic term and its pressure/volume term.
#include "models/model_records.hpp"
#include "platform/codes.hpp"
#include "properties/standard_gibbs_energies.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "data/phase_model_extras.hpp"
#include "models/excess_parameter_values.hpp"
#include "models/magnetic.hpp"
#include "models/model_inputs.hpp"
#include "properties/fluid_eos.hpp"
#include "properties/partial_properties.hpp"
#include "properties/property_work.hpp"
#include "properties/virial_coefficient.hpp"
#include "properties/volume_equations_of_state.hpp"
#include "properties/water_properties.hpp"

namespace qv {

namespace {


void set_work_values(const ModelRecords& rec, double t, double p, double rt)
{
    SpeciesPropertyWork& w = rec.species_property_work;
    if (p == kHuge) {
        w.log_pressure = kLnHuge;
    } else if (p > 0.0) {
        w.log_pressure = std::log(p);
    } else {
        w.log_pressure = 0.0;
    }
    w.inverse_rt = 1.0 / rt;
    w.inverse_temperature = 1.0 / t;
    w.log_temperature = std::log(t);
    w.volume_factor = 0.1 / rt;
    w.basis_value[1] = 1.0 / rt;
    w.basis_value[2] = t / rt;
    w.basis_value[3] = t * w.log_temperature / rt;
    w.basis_value[4] = t * t / rt;
    w.basis_value[5] = t * t * t / rt;
    w.basis_value[6] = 1.0 / (t * rt);
    w.basis_value[7] = p / rt;
    w.basis_value[8] = p * p / rt;
}

// Basis value 0 is the volume factor 0.1/RT.
double basis(const ModelRecords& rec, int k)
{
    return (k == 0) ? rec.species_property_work.volume_factor : rec.species_property_work.basis_value[k];
}

// The range whose upper temperature is the first at or above the evaluation temperature; the
// first range when the evaluation temperature is at or below its limit, the last when above all.
int select_range(const ModelRecords& rec, int j, double evaluation_temperature)
{
    const SpeciesThermoData& d = rec.species_thermo_data;
    const int first = d.first_range[j];
    const int count = d.range_count[j];
    if (count <= 1 || !(evaluation_temperature > d.range_upper_temperature[first])) return first;
    for (int r = first + 1; r < first + count; ++r) {
        if (d.range_upper_temperature[r] >= evaluation_temperature) return r;
    }
    return first + count - 1;
}

double coefficient_terms(const ModelRecords& rec, int j, double evaluation_temperature)
{
    const SpeciesThermoData& d = rec.species_thermo_data;
    if (d.range_count[j] < 1 || d.first_range[j] < 1) return 0.0;  // no data: nothing to sum
    const int r = select_range(rec, j, evaluation_temperature);
    double g = 0.0;
    for (int k = 1; k <= d.term_count; ++k) g += d.gibbs_coefficient(r, k) * basis(rec, d.term_basis[k]);

    const int extra_count = d.extra_term_count[r];
    if (extra_count > 0) {
        const double ln_t = rec.species_property_work.log_temperature;
        double sum = 0.0;
        for (int m = 1; m <= extra_count; ++m) {
            const double c = d.extra_term_coefficient(r, m);
            if (c == 0.0) continue;
            const double e = d.extra_term_exponent(r, m);
            // Exponent 0 and the marker 99 both stand for the logarithm term c ln T.
            sum += (e == 0.0 || e == 99.0) ? c * ln_t : c * std::exp(e * ln_t);
        }
        g += sum * rec.species_property_work.inverse_rt;
    }
    return g;
}

using VolumeSet = std::array<double, 11>;

VolumeSet own_volume_set(const ModelRecords& rec, int j)
{
    VolumeSet c{};
    for (int m = 1; m <= kVolumeCoefficients; ++m)
        c[static_cast<std::size_t>(m)] = rec.species_thermo_data.volume_coefficient(j, m);
    return c;
}

// Adds the class-3 equation-of-state terms of constituent j: its own data set, then each
// additional set naming j from the list position on. The position persists over one call.
double equation_of_state_terms(const ModelRecords& rec, int j, double g, const VolumeEvaluationState& s, int& list_position)
{
    const SpeciesModelData& extra = rec.species_model_data;
    const int magnitude = rec.species_thermo_data.type_magnitude[j];
    std::array<double, 4> reference{};
    for (int m = 1; m <= 3; ++m) reference[static_cast<std::size_t>(m)] = rec.reference_state_data.reference_value(j, m);

    double v0 = rec.species_thermo_data.molar_volume[j];
    VolumeSet c = own_volume_set(rec, j);
    for (;;) {
        double term = 0.0;
        if (!volume_set_term(rec, magnitude, v0, c, s, reference, g, term)) return g;
        g += term;
        int next = 0;
        for (int e = list_position; e <= extra.extra_volume_count; ++e) {
            if (extra.extra_volume_constituent[e] == j) {
                next = e;
                break;
            }
        }
        if (next == 0) return g;
        list_position = next + 1;
        v0 = extra.extra_volume[next];
        for (int m = 1; m <= kVolumeCoefficients; ++m) {
            c[static_cast<std::size_t>(m)] = extra.extra_volume_coefficient(next, m);
        }
    }
}

double constituent_gibbs_energy(const ModelRecords& rec, int j, int phase, double temperature, const VolumeEvaluationState& s,
                                int& list_position)
{
    const SpeciesThermoData& d = rec.species_thermo_data;
    double g = coefficient_terms(rec, j, rec.evaluation_state.evaluation_temperature);

    // Constituents outside a phase's own model carry their magnetic term themselves.
    const bool outside_model =
        j > rec.phase_table.last_model_constituent[phase] || j >= rec.system_counts.first_condensed_constituent;
    if (outside_model && d.has_magnetic_data(j)) {
        const MagneticProperties magnetic = compute_constituent_magnetic(rec, phase, j, temperature);
        rec.partial_properties.magnetic_cp = magnetic.cp;
        rec.partial_properties.magnetic_enthalpy = magnetic.enthalpy;
        rec.partial_properties.magnetic_entropy = magnetic.entropy;
        rec.partial_properties.magnetic_gibbs_energy = magnetic.gibbs;
        g += magnetic.gibbs;
    }

    const double v0 = d.molar_volume[j];
    const int volume_class = d.volume_class[j];
    if (v0 == 0.0 || volume_class <= 1) return g;
    if (volume_class == 2) return g + v0 * (s.p - 1.0) * s.volume_factor;
    if (model_kind(rec.phase_table, phase).is_plain(ModelFamily::pimz) ||
        model_kind(rec.phase_table, phase).is_plain(ModelFamily::picz)) {
        return g + polynomial_volume_term(v0, own_volume_set(rec, j), s);
    }
    return equation_of_state_terms(rec, j, g, s, list_position);
}

void fill_virial_table(const ModelRecords& rec, double p, double t)
{
    const int n = rec.system_counts.gas_constituent_count;
    SpeciesPropertyWork& w = rec.species_property_work;
    for (int i = 1; i <= n; ++i) w.virial_table[i] = compute_virial_coefficient(rec, i, i, p, t);
    int slot = n;
    for (int i = 1; i < n; ++i) {
        for (int k = i + 1; k <= n; ++k) w.virial_table[++slot] = compute_virial_coefficient(rec, i, k, p, t);
    }
}

}  // namespace

ModelStatus compute_standard_gibbs_energies(const ModelRecords& rec, ModelInputs& in, EvalMode excess_mode, int first, int last)
{
    const double t = in.temperature;
    const double p = in.pressure;
    const double gas_constant = rec.evaluation_state.gas_constant;
    const double rt = gas_constant * t;
    in.rt = rt;
    set_work_values(rec, t, p, rt);
    if (first < 1 || last < first) return ModelStatus::ok;  // an empty range: only RT and the work values

    // The reference differences are cheap; they are computed on every call so that a class-3
    // constituent of the gas phase never sees those of an earlier temperature.
    const VolumeEvaluationState s = volume_evaluation_state(t, p, gas_constant, rec.evaluation_state.evaluation_temperature);
    const double ln_p = rec.species_property_work.log_pressure;
    OneBased<double, kMaxSlots>& g = in.standard_potential;
    int list_position = 1;

    const int first_phase = rec.phase_group_data.constituent_phase[first];
    const int last_phase = rec.phase_group_data.constituent_phase[last];
    for (int i = first_phase; i <= last_phase; ++i) {
        int from = std::max(rec.phase_table.first_constituent[i], first);
        const int to = std::min(rec.phase_table.last_gibbs_constituent[i], last);
        const int last_model = rec.phase_table.last_model_constituent[i];

        if (uses_water_model(rec.phase_table, i)) {
            // The solvent and the solutes of the model block come from the water model; how its
            // iterations ended stays in the water block.
            if (from <= last_model) (void)compute_solvent_function(rec, in, i, from, std::min(last_model, to));
            from = std::max(last_model + 1, first);
        }

        for (int j = from; j <= to; ++j) g[j] = constituent_gibbs_energy(rec, j, i, t, s, list_position);

        if (model_kind(rec.phase_table, i).is_plain(ModelFamily::idbs)) {
            // The fluids keep G at 1 bar: their pressure terms reach the potentials through the
            // mixing. Every other constituent of the phase is an ideal gas.
            if (p > 0.0) {
                compute_fluid_eos(rec, fluid_state(rec, in), g, i);
                for (int j = from; j <= to; ++j) {
                    if (!is_fluid_constituent(rec, j)) g[j] += ln_p;
                }
            }
        } else if (i == 1) {
            if (model_kind(rec.phase_table, 1).in(ModelGroup::idv) && rec.system_counts.gas_constituent_count > 0)
                fill_virial_table(rec, p, t);
            for (int j = from; j <= to; ++j) g[j] += ln_p;
        }

        if (model_kind(rec.phase_table, i).is_plain(ModelFamily::idsr) ||
            (excess_mode > kExcessNone && i >= 2 && i <= rec.system_counts.mixture_phase_count)) {
            evaluate_excess_parameters(rec, in, i, excess_mode);
        }
    }

    const int electron = rec.phase_model_extras.electron_constituent;
    if (electron >= first && electron <= last && electron > 0) g[electron] = -0.5 * (g[electron] + ln_p);

    const PhaseHeaderData& h = rec.phase_header_data;
    for (int e = 1; e <= h.log10_term_count; ++e) {
        const int j = h.log10_term_constituent[e];
        if (j >= first && j <= last) g[j] += h.log10_term_a[j] / t + h.log10_term_b[j];
    }
    return ModelStatus::ok;
}

}  // namespace qv
