// Calls of the user excess hooks. The hooks receive copies in ExcessModelWork, all of them set
// before the first call: what the core has no value for is 0.
#include "models/user_model_terms.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "models/aqueous_model.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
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

// The arguments of the per-phase call: no parameter, so type, indexes and value are 0.
ParameterArguments phase_arguments(const ModelRecords& rec, const ModelInputs& in, int p)
{
    ParameterArguments a;
    a.p = in.pressure;
    a.t = in.temperature;
    a.n = rec.phase_table.constituent_count[p];
    hook_model_text(rec, p, a.model);
    return a;
}

ParameterArguments parameter_arguments(const ModelRecords& rec, const ModelInputs& in, int p, int q)
{
    const auto& data = rec.excess_parameter_data;
    ParameterArguments a = phase_arguments(rec, in, p);
    // C++ keeps the sign of the code in the remainder, as the hooks expect.
    a.type = data.parameter_type_code[q] % 100;
    for (int k = 0; k < 4; ++k) a.index[k] = data.parameter_constituents(q, k + 1);
    a.value = rec.excess_parameter_values.value[q];
    return a;
}

// The aqueous values of one USERGP call; the hook gets copies, so that it cannot change the
// phase's records through them.
struct AqueousArguments {
    double aphi = 0.0;
    double strength = 0.0;
    double total_molality = 0.0;
    double osmotic = 0.0;  // out
};

AqueousArguments aqueous_arguments(const ModelRecords& rec, int p)
{
    const auto& r = rec.reference_state_data;
    return {r.debye_hueckel_slope, r.ionic_strength[p], r.total_molality[p], 0.0};
}

void call_usergp(const ModelRecords& rec, ParameterArguments& a, AqueousArguments& q, double& f_value)
{
    auto& w = rec.excess_model_work;
    USERGP(&a.type, &a.index[0], &a.index[1], &a.index[2], &a.index[3], &a.value, &a.p, &a.t,
           w.hook_standard_potential.data(), w.hook_volume.data(), w.hook_fraction.data(), w.hook_charge.data(),
           a.model, kHookModelWidth, &a.n, &q.aphi, &q.strength, &q.total_molality, &f_value, w.hook_output.data(),
           &q.osmotic);
}

// G0, V and X (mole fractions) of the phase's constituents; Z 0, which only aqueous phases set.
void fill_hook_arrays(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& w = rec.excess_model_work;
    const int f = rec.phase_table.first_constituent[p];
    for (int m = 1; m <= rec.phase_table.constituent_count[p]; ++m) {
        const int j = f + m - 1;
        w.hook_standard_potential[m] = in.standard_potential[j];
        w.hook_volume[m] = rec.species_thermo_data.molar_volume[j];
        w.hook_fraction[m] = in.fraction[j];
        w.hook_charge[m] = 0.0;
    }
}

// G0 and V as for every user model; X the solutes' molalities and Z their charges, both 0 in
// the solvent's position 1, where the hooks have no use for them.
void fill_aqueous_hook_arrays(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& w = rec.excess_model_work;
    const int f = rec.phase_table.first_constituent[p];
    fill_hook_arrays(rec, in, p);
    w.hook_fraction[1] = 0.0;
    for (int m = 2; m <= rec.phase_table.constituent_count[p]; ++m) {
        w.hook_fraction[m] = w.molality[f + m - 1];
        w.hook_charge[m] = rec.species_table.charge[f + m - 1];
    }
}

void clear_output(const ModelRecords& rec, int n)
{
    for (int m = 1; m <= n; ++m) rec.excess_model_work.hook_output[m] = 0.0;
}

}  // namespace

void hook_model_text(const ModelRecords& rec, int p, char* text)
{
    for (int k = 0; k < kHookModelWidth; ++k) {
        const char c = rec.phase_table.model_name[p][k + 2];
        text[k] = c == '\0' ? ' ' : c;
    }
}

void run_user_aqueous_terms(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& w = rec.excess_model_work;
    auto& r = rec.reference_state_data;
    const auto& data = rec.excess_parameter_data;
    auto& mu = in.potential;
    const int f = rec.phase_table.first_constituent[p];
    const int n = rec.phase_table.constituent_count[p];
    // For these names the aqueous model sets the molalities, M, the total molality and I only.
    compute_aqueous_model(rec, in, p);
    fill_aqueous_hook_arrays(rec, in, p);

    ParameterArguments a = phase_arguments(rec, in, p);
    AqueousArguments q = aqueous_arguments(rec, p);
    double f_value = 0.0;  // the per-parameter calls receive it as this call leaves it
    clear_output(rec, n);
    call_usergp(rec, a, q, f_value);
    for (int m = 1; m <= n; ++m) in.standard_potential[f + m - 1] = w.hook_standard_potential[m];
    const double ln_factor = std::log(r.molality_factor[p]);
    for (int m = 2; m <= n; ++m) {
        const int j = f + m - 1;
        mu[j] = w.hook_output[m] + ln_factor + rec.species_table.charge_squared[j] * f_value;
    }
    r.osmotic_coefficient[p] = q.osmotic + 1.0;

    for (int k = data.first_parameter[p]; k >= 1 && k <= data.last_parameter[p]; ++k) {
        a = parameter_arguments(rec, in, p, k);
        q = aqueous_arguments(rec, p);
        clear_output(rec, n);
        call_usergp(rec, a, q, f_value);
        for (int m = 1; m <= n; ++m) mu[f + m - 1] += w.hook_output[m];
        r.osmotic_coefficient[p] += q.osmotic;
    }

    // ln a(water) = -(total molality) (osmotic coefficient) / F_s.
    const double x_w = in.fraction[f];
    if (x_w > 0.0) {
        mu[f] = -(std::log(x_w) + r.total_molality[p] * r.osmotic_coefficient[p] / r.solvent_factor[p]);
    }
}

void run_user_parameter_terms(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& w = rec.excess_model_work;
    const auto& data = rec.excess_parameter_data;
    const int f = rec.phase_table.first_constituent[p];
    const int n = rec.phase_table.constituent_count[p];
    if (data.first_parameter[p] < 1 || data.last_parameter[p] < data.first_parameter[p]) return;
    fill_hook_arrays(rec, in, p);
    for (int q = data.first_parameter[p]; q <= data.last_parameter[p]; ++q) {
        ParameterArguments a = parameter_arguments(rec, in, p, q);
        // No per-phase call precedes these, so F starts at 0; no aqueous values exist here.
        AqueousArguments values = aqueous_arguments(rec, p);
        double f_value = 0.0;
        clear_output(rec, n);
        call_usergp(rec, a, values, f_value);
        // OSM has no use outside an aqueous phase: nothing reports an osmotic coefficient here.
        for (int m = 1; m <= n; ++m) in.potential[f + m - 1] += w.hook_output[m];
    }
}

void run_user_integral_terms(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& w = rec.excess_model_work;
    const auto& data = rec.excess_parameter_data;
    const int f = rec.phase_table.first_constituent[p];
    const int n = rec.phase_table.constituent_count[p];
    for (int m = 1; m <= n; ++m) {
        w.excess_derivatives[f + m - 1] = 0.0;
        w.fraction_copy[f + m - 1] = in.fraction[f + m - 1];
    }
    w.phase_excess = 0.0;
    if (data.first_parameter[p] >= 1) {
        fill_hook_arrays(rec, in, p);
        for (int q = data.first_parameter[p]; q <= data.last_parameter[p]; ++q) {
            ParameterArguments a = parameter_arguments(rec, in, p, q);
            double s = 0.0;
            clear_output(rec, n);
            USERGX(&a.type, &a.index[0], &a.index[1], &a.index[2], &a.index[3], &a.value, &a.p, &a.t,
                   w.hook_standard_potential.data(), w.hook_volume.data(), w.hook_fraction.data(), a.model,
                   kHookModelWidth, &a.n, &s, w.hook_output.data());
            for (int m = 1; m <= n; ++m) w.excess_derivatives[f + m - 1] += w.hook_output[m];
            w.phase_excess += s;
        }
    }
    add_term_to_partials(rec, in, p, PartialTerm::derivatives);
}

}  // namespace qv
