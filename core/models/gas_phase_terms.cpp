// ln phi_i = 2 sum_j x_j g_ij - sum_k sum_l x_k x_l g_kl of a gas truncated after the second
// virial coefficient, g_ij = B_ij P/(RT); mole fractions of 0 take part like any other.
#include "models/gas_phase_terms.hpp"

#include "data/data_model.hpp"
#include "data/model_names.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
#include "models/user_model_terms.hpp"
#include "properties/property_work.hpp"
#include "quorvin/user_hooks.h"

namespace qv {

namespace {

// The hook's arrays for this evaluation: the gas mole fractions and real-gas data.
void fill_gas_hook_arrays(const ModelRecords& rec, const ModelInputs& in, int ng)
{
    auto& w = rec.excess_model_work;
    const auto& d = rec.species_thermo_data;
    for (int i = 1; i <= ng; ++i) {
        w.hook_fraction[i] = in.fraction[i];
        w.hook_gas_data(i, 1) = d.acentric_factor[i];
        w.hook_gas_data(i, 2) = d.critical_pressure[i];
        w.hook_gas_data(i, 3) = d.critical_temperature[i];
        w.hook_gas_data(i, 4) = d.critical_volume[i];
        w.hook_gas_data(i, 5) = d.gas_extra_value[i];
    }
}

// One call of the real-gas hook. Every scalar is a fresh copy, so a hook that writes into its
// inputs changes neither the core's loop nor its state.
double user_gas_term(const ModelRecords& rec, const ModelInputs& in, int i, int j, int ng)
{
    auto& w = rec.excess_model_work;
    std::int32_t first = i;
    std::int32_t second = j;
    std::int32_t count = ng;
    double p = in.pressure;
    double t = in.temperature;
    char model[kHookModelWidth];
    hook_model_text(rec, 1, model);
    double out = 0.0;
    USERGG(&first, &second, &p, &t, w.hook_fraction.data(), w.hook_gas_data.column(1), w.hook_gas_data.column(2),
           w.hook_gas_data.column(3), w.hook_gas_data.column(4), w.hook_gas_data.column(5), model, 5, &count, &out);
    return out;
}

}  // namespace

void compute_gas_phase_terms(const ModelRecords& rec, const ModelInputs& in)
{
    auto& w = rec.excess_model_work;
    const auto& x = in.fraction;
    auto& mu = in.potential;
    const int ng = rec.system_counts.gas_constituent_count;
    const bool virial = model_kind(rec.phase_table, 1).in(ModelGroup::idv);
    const auto& table = rec.species_property_work.virial_table;
    w.gas_mixture_term = 0.0;
    if (ng < 1) return;

    if (virial) {
        for (int i = 1; i <= ng; ++i) w.gas_self_term[i] = table[i];
    } else {
        fill_gas_hook_arrays(rec, in, ng);
        for (int i = 1; i <= ng; ++i) w.gas_self_term[i] = user_gas_term(rec, in, i, i, ng);
    }

    // The pairs in the table's order: (1,2), (1,3), .., (1,NG), (2,3), ..
    double pair_sum = 0.0;
    int slot = ng;
    for (int i = 1; i < ng; ++i) {
        for (int j = i + 1; j <= ng; ++j) {
            ++slot;
            const double g = virial ? table[slot] : user_gas_term(rec, in, i, j, ng);
            mu[i] += x[j] * g;
            mu[j] += x[i] * g;
            pair_sum += x[i] * x[j] * g;
        }
    }
    double b = 2.0 * pair_sum;
    for (int i = 1; i <= ng; ++i) {
        const double own = x[i] * w.gas_self_term[i];
        mu[i] += own;
        b += x[i] * own;
    }
    for (int i = 1; i <= ng; ++i) mu[i] = 2.0 * mu[i] - b;
    w.gas_mixture_term = b;
}

}  // namespace qv
