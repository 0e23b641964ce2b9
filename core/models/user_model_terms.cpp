// Calls of the user excess hooks. The hooks receive copies in ExcessModelWork, all of them set
// before the first call: what the core has no value for is 0.
#include "models/user_model_terms.hpp"

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "models/excess_model_work.hpp"
#include "models/term_distribution.hpp"
#include "quorvin/user_hooks.h"

namespace qv {

namespace {

// The arguments of one per-parameter call, fresh for every call.
struct ParameterArguments {
    std::int32_t type = 0;
    std::int32_t index[4] = {0, 0, 0, 0};
    double value = 0.0;
    double p = 0.0;
    double t = 0.0;
    std::int32_t n = 0;
    char model[kHookModelWidth] = {};
};

ParameterArguments parameter_arguments(const ModelInputs& in, int p, int q)
{
    const auto& data = excess_parameter_data;
    ParameterArguments a;
    // C++ keeps the sign of the code in the remainder, as the hooks expect.
    a.type = data.parameter_type_code[q] % 100;
    for (int k = 0; k < 4; ++k) a.index[k] = data.parameter_constituents(q, k + 1);
    a.value = data.parameter_value[q];
    a.p = in.pressure;
    a.t = in.temperature;
    a.n = phase_table.constituent_count[p];
    hook_model_text(p, a.model);
    return a;
}

// G0, V and X of the phase's constituents; Z 0, since these phases are not aqueous.
void fill_hook_arrays(const ModelInputs& in, int p)
{
    auto& w = excess_model_work;
    const int f = phase_table.first_constituent[p];
    for (int m = 1; m <= phase_table.constituent_count[p]; ++m) {
        const int j = f + m - 1;
        w.hook_standard_potential[m] = in.standard_potential[j];
        w.hook_volume[m] = species_thermo_data.molar_volume[j];
        w.hook_fraction[m] = in.fraction[j];
        w.hook_charge[m] = 0.0;
    }
}

void clear_output(int n)
{
    for (int m = 1; m <= n; ++m) excess_model_work.hook_output[m] = 0.0;
}

}  // namespace

void hook_model_text(int p, char* text)
{
    for (int k = 0; k < kHookModelWidth; ++k) {
        const char c = phase_table.model_name[p][k + 2];
        text[k] = c == '\0' ? ' ' : c;
    }
}

void run_user_parameter_terms(const ModelInputs& in, int p)
{
    auto& w = excess_model_work;
    const auto& data = excess_parameter_data;
    const int f = phase_table.first_constituent[p];
    const int n = phase_table.constituent_count[p];
    if (data.first_parameter[p] < 1 || data.last_parameter[p] < data.first_parameter[p]) return;
    fill_hook_arrays(in, p);
    for (int q = data.first_parameter[p]; q <= data.last_parameter[p]; ++q) {
        ParameterArguments a = parameter_arguments(in, p, q);
        // No per-phase call precedes these, so F starts at 0; no aqueous values exist here.
        double aphi = reference_state_data.debye_hueckel_slope;
        double strength = reference_state_data.ionic_strength[p];
        double total_molality = reference_state_data.total_molality[p];
        double f_value = 0.0;
        double osmotic = 0.0;
        clear_output(n);
        USERGP(&a.type, &a.index[0], &a.index[1], &a.index[2], &a.index[3], &a.value, &a.p, &a.t,
               w.hook_standard_potential.data(), w.hook_volume.data(), w.hook_fraction.data(), w.hook_charge.data(),
               a.model, kHookModelWidth, &a.n, &aphi, &strength, &total_molality, &f_value, w.hook_output.data(),
               &osmotic);
        // OSM has no use outside an aqueous phase: nothing reports an osmotic coefficient here.
        for (int m = 1; m <= n; ++m) in.potential[f + m - 1] += w.hook_output[m];
    }
}

void run_user_integral_terms(const ModelInputs& in, int p)
{
    auto& w = excess_model_work;
    const auto& data = excess_parameter_data;
    const int f = phase_table.first_constituent[p];
    const int n = phase_table.constituent_count[p];
    for (int m = 1; m <= n; ++m) {
        w.excess_derivatives[f + m - 1] = 0.0;
        w.fraction_copy[f + m - 1] = in.fraction[f + m - 1];
    }
    w.phase_excess = 0.0;
    if (data.first_parameter[p] >= 1) {
        fill_hook_arrays(in, p);
        for (int q = data.first_parameter[p]; q <= data.last_parameter[p]; ++q) {
            ParameterArguments a = parameter_arguments(in, p, q);
            double s = 0.0;
            clear_output(n);
            USERGX(&a.type, &a.index[0], &a.index[1], &a.index[2], &a.index[3], &a.value, &a.p, &a.t,
                   w.hook_standard_potential.data(), w.hook_volume.data(), w.hook_fraction.data(), a.model,
                   kHookModelWidth, &a.n, &s, w.hook_output.data());
            for (int m = 1; m <= n; ++m) w.excess_derivatives[f + m - 1] += w.hook_output[m];
            w.phase_excess += s;
        }
    }
    add_term_to_partials(in, p, kDistributeDerivatives);
}

}  // namespace qv
