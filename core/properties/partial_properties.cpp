// Finite differences of the constituent Gibbs energies in temperature and pressure.
#include "properties/partial_properties.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "interface/calculation_control.hpp"
#include "models/magnetic.hpp"
#include "properties/constituent_gibbs_energies.hpp"
#include "properties/property_work.hpp"
#include "solver/equilibrium_results.hpp"

namespace qv {

PartialProperties partial_properties;

void reset_partial_properties() { partial_properties = PartialProperties{}; }

double pressure_step(double p)
{
    if (p < 20.0) return 0.5 * p;
    if (p < 1000.0) return 10.0;
    return 0.01 * p;
}

namespace {

constexpr double kTemperatureStep = 0.1;  // K
constexpr double kPropertyFloor = 1e-6;

// Evaluates the list at temperature t and adds weight_cp g to Cp/RT and weight_h g to H/RT.
ModelStatus add_stencil_point(int evaluation_mode, int composition_mode, double t, double weight_cp, double weight_h)
{
    calculation_control.temperature = t;
    const ModelStatus status = compute_constituent_gibbs_energies(evaluation_mode, composition_mode);
    if (status != ModelStatus::ok) return status;
    const SpeciesPropertyWork& w = species_property_work;
    for (int j = w.entry_first_constituent[1]; j <= w.entry_last_constituent[1]; ++j) {
        const double g = equilibrium_results.species_potential[j];
        partial_properties.cp[j] += weight_cp * g;
        partial_properties.enthalpy[j] += weight_h * g;
    }
    return ModelStatus::ok;
}

ModelStatus temperature_stencil(int evaluation_mode, int composition_mode, double t0)
{
    const double below = t0 - kTemperatureStep;
    const double above = t0 + kTemperatureStep;
    ModelStatus status = add_stencil_point(evaluation_mode, composition_mode, below, -5.0 * below / t0, 5.0 * below);
    if (status == ModelStatus::ok) {
        status = add_stencil_point(evaluation_mode, composition_mode, t0 - 2.0 * kTemperatureStep,
                                   -25.0 * below + 5.0 * below / t0, 0.0);
    }
    if (status == ModelStatus::ok) {
        status = add_stencil_point(evaluation_mode, composition_mode, above, 5.0 * above / t0, -5.0 * above);
    }
    if (status == ModelStatus::ok) {
        status = add_stencil_point(evaluation_mode, composition_mode, t0 + 2.0 * kTemperatureStep,
                                   -25.0 * above - 5.0 * above / t0, 0.0);
    }
    return status;
}

// Whether the standard-state evaluation already carries constituent j's magnetic term.
bool magnetic_in_standard_state(int j, int phase)
{
    const bool outside_model = j > phase_table.last_model_constituent[phase] || j >= system_counts.first_condensed_constituent;
    return outside_model && species_thermo_data.type_group[j] % 2 == 0;
}

void add_magnetic_terms(int phase, int first, int last)
{
    PartialProperties& pp = partial_properties;
    for (int j = first; j <= last; ++j) {
        if (magnetic_in_standard_state(j, phase)) continue;
        const MagneticProperties magnetic = compute_constituent_magnetic(phase, j);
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

ModelStatus volume_difference(int composition_mode)
{
    SpeciesPropertyWork& w = species_property_work;
    w.relaxation_tolerance = 1e-10;
    w.entry_count = 1;
    const int phase = w.entry_phase[1];
    const int last = w.entry_last_constituent[1];
    const bool fluid_phase = phase <= system_counts.mixture_phase_count && model_name_begins(phase, " IDBS ");
    if (fluid_phase && last <= phase_table.last_model_constituent[phase]) return ModelStatus::ok;

    const double p0 = calculation_control.pressure;
    const double step = (phase == 1 || fluid_phase) ? 0.001 * p0 : pressure_step(p0);
    // At P = 0 there is no step to divide by; the volumes keep their initial values.
    if (!(step > 0.0)) return ModelStatus::ok;

    const int first = w.entry_first_nonfluid[1];
    calculation_control.pressure = p0 - step;
    ModelStatus status = compute_constituent_gibbs_energies(kCurrentComposition, composition_mode);
    if (status == ModelStatus::ok) {
        // The fluid volumes are not needed any more; their slots hold g(P0 - step).
        for (int j = first; j <= last; ++j) w.constituent_fluid_volume[j] = equilibrium_results.species_potential[j];
        calculation_control.pressure = p0 + step;
        status = compute_constituent_gibbs_energies(kCurrentComposition, composition_mode);
    }
    calculation_control.pressure = p0;
    if (status != ModelStatus::ok) return status;

    for (int j = first; j <= last; ++j) {
        const double g_below = w.constituent_fluid_volume[j];
        double diff = equilibrium_results.species_potential[j] - g_below;
        if (std::fabs(g_below) > 1e13 * std::fabs(diff)) diff = 0.0;
        partial_properties.volume[j] = diff * 0.005 / step;  // d(G/RT)/dP per bar in dm3/J
    }
    return ModelStatus::ok;
}

}  // namespace

ModelStatus compute_partial_properties(int evaluation_mode, int first, int last, int composition_mode)
{
    if (evaluation_mode == kAssemblage || composition_mode == kRelaxed) return ModelStatus::model_not_built;
    if (first < 1 || last < first) return ModelStatus::ok;

    SpeciesPropertyWork& w = species_property_work;
    const int phase = phase_group_data.constituent_phase[first];
    const bool fluid_phase = phase <= system_counts.mixture_phase_count && model_name_begins(phase, " IDBS ");
    w.entry_count = 1;
    w.entry_first_constituent[1] = first;
    w.entry_last_constituent[1] = last;
    w.entry_phase[1] = phase;
    w.entry_first_nonfluid[1] = first;
    if (fluid_phase && first <= phase_table.last_model_constituent[phase]) {
        w.entry_first_nonfluid[1] = phase_table.last_model_constituent[phase] + 1;
    }

    w.relaxation_tolerance = 1e-7;
    ModelStatus status = compute_constituent_gibbs_energies(evaluation_mode, -composition_mode);
    if (status != ModelStatus::ok) return status;

    PartialProperties& pp = partial_properties;
    if (evaluation_mode != kNoVolume) {
        for (int j = first; j <= last; ++j) {
            pp.volume[j] = (fluid_phase && j < w.entry_first_nonfluid[1]) ? w.constituent_fluid_volume[j] : 0.0;
        }
    }

    if (evaluation_mode != kVolumeOnly) {
        const double t0 = calculation_control.temperature;
        const double rt0 = calculation_control.rt;
        for (int j = first; j <= last; ++j) {
            const double g0 = equilibrium_results.species_potential[j];
            pp.cp[j] = 50.0 * t0 * g0;
            pp.enthalpy[j] = g0;
            pp.gibbs_energy[j] = g0;
        }
        status = temperature_stencil(evaluation_mode, composition_mode, t0);
        calculation_control.temperature = t0;
        calculation_control.rt = rt0;
        if (status != ModelStatus::ok) return status;

        for (int j = first; j <= last; ++j) {
            if (std::fabs(pp.cp[j]) < kPropertyFloor) pp.cp[j] = 0.0;
            if (std::fabs(pp.enthalpy[j]) < kPropertyFloor) pp.enthalpy[j] = 0.0;
            pp.entropy[j] = (pp.enthalpy[j] - pp.gibbs_energy[j]) / t0;
        }
        if (phase <= system_counts.mixture_phase_count && is_magnetic_phase(phase) && composition_mode == kStandardState) {
            add_magnetic_terms(phase, first, last);
        }
        if (evaluation_mode == kNoVolume) return ModelStatus::ok;
    }
    return volume_difference(composition_mode);
}

}  // namespace qv
