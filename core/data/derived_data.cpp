// Model compositions, composition sums, vacancy constituents and sublattice flags.
#include "data/derived_data.hpp"

#include <cmath>
#include <string_view>

#include "data/data_model.hpp"
#include "data/sublattice_tables.hpp"

namespace qv {

DerivedCompositionData derived_composition_data;
PhaseEvaluationFlags phase_evaluation_flags;

namespace {

bool model_is(int p, std::string_view name)
{
    return phase_table.model_name[p].view().substr(0, name.size()) == name;
}

bool in_sublattice_family(int p)
{
    return model_is(p, " SUBL") || model_is(p, " SUBO") || model_is(p, " SUBE") || model_is(p, " SUBX") ||
           model_is(p, " SUBS ");
}

bool in_multi_sublattice_class(int p)
{
    return in_sublattice_family(p) || model_is(p, " SUBI ") || model_is(p, " SUBP ");
}

int component_count() { return system_counts.component_count; }

// Rows of the constituents of phase p as its model counts them.
void set_model_compositions(int p)
{
    const int nk = component_count();
    if (nk < 1) return;
    auto& row = derived_composition_data.model_composition;
    const auto& stoich = stoichiometry_data.stoichiometry;
    const int f = phase_table.first_constituent[p];
    const int d = phase_table.last_model_constituent[p];
    const int c = phase_table.last_gibbs_constituent[p];
    const int b = phase_table.last_constituent[p];

    if (model_is(p, " SUBL ") || model_is(p, " SUBO ") || model_is(p, " SUBE ") || model_is(p, " SUBX ") ||
        model_is(p, " SUBOM")) {
        const double factor = sublattice_table.site_total_inverse[p];
        for (int j = f; j <= d; ++j) {
            for (int k = 1; k <= nk; ++k) row(j, k) = stoich(j, k) * factor;
        }
    } else if (model_is(p, " SUBS ")) {
        const int offset = phase_table.constituent_offset[p];
        for (int j = f; j <= b; ++j) {
            for (int k = 1; k <= nk; ++k) row(j, k) = 0.0;
        }
        for (int s = 1; s <= sublattice_table.sublattice_count[p]; ++s) {
            for (int j = f; j <= b; ++j) {
                const int occupant = offset + sublattice_table.constituent_sublattice_index(j, s);
                if (occupant < f || occupant > b) continue;
                for (int k = 1; k <= nk; ++k) {
                    row(j, k) += sublattice_table.site_number(p, s) * stoich(occupant, k);
                }
            }
        }
    } else if (model_is(p, " SUBG") || model_is(p, " SUBQ") || model_is(p, " QU")) {
        for (int j = f; j <= d; ++j) {
            const double charge = species_table.charge[j];
            for (int k = 1; k <= nk; ++k) row(j, k) = stoich(j, k) / charge;
        }
        if (model_is(p, " SUBG") || model_is(p, " SUBQ")) {
            for (int j = c + 1; j <= b; ++j) {
                for (int k = 1; k <= nk; ++k) row(j, k) = stoich(j, k);
            }
        } else if (model_is(p, " QUAS ") && phase_table.constituent_count[p] > 1) {
            int pair = c + 1;
            for (int i = f; i <= d - 1; ++i) {
                for (int i2 = i + 1; i2 <= d && pair <= b; ++i2, ++pair) {
                    for (int k = 1; k <= nk; ++k) row(pair, k) = (row(i, k) + row(i2, k)) * 0.5;
                }
            }
        }
    }
}

}  // namespace

void update_derived_phase_data(int mode)
{
    bool final_pass = mode == 0;
    if (system_counts.mixture_constituent_count >= 1) {
        for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
            if (mode == 0 || mode == 1) {
                derived_composition_data.equivalent_sublattice_count[p] = 0;
                phase_evaluation_flags.single_mixed_sublattice_flag[p] = kFalse;
            }
            set_model_compositions(p);
            if ((mode == 0 || mode == 1) && in_sublattice_family(p)) {
                // The equivalent-sublattice analysis compares the constituents' Gibbs-energy data
                // and comes with the sublattice models; the single-mixed flag is known already.
                int mixed = 0;
                for (int s = 1; s <= sublattice_table.sublattice_count[p]; ++s) {
                    if (sublattice_table.sublattice_constituent_count(p, s) >= 2) ++mixed;
                }
                phase_evaluation_flags.single_mixed_sublattice_flag[p] = mixed == 1 ? kTrue : kFalse;
                final_pass = true;
            }
            const bool multi = in_multi_sublattice_class(p) && !model_is(p, " RKMP") &&
                               !is_set(phase_evaluation_flags.single_mixed_sublattice_flag[p]);
            phase_evaluation_flags.multi_sublattice_flag[p] = multi ? kTrue : kFalse;
            phase_evaluation_flags.vacancy_constituent[p] = 0;
        }
    }
    if (!final_pass) return;

    const int nk = component_count();
    for (int j = 1; j <= system_counts.species_count; ++j) {
        double sum = 0.0;
        for (int k = 1; k <= nk; ++k) sum += std::fabs(derived_composition_data.model_composition(j, k));
        if (sum > 0.0 && nk >= 1) {
            derived_composition_data.inverse_composition_sum[j] = 1.0 / sum;
            continue;
        }
        derived_composition_data.inverse_composition_sum[j] = 0.0;
        // Only mixture phases keep a vacancy constituent; an empty pure constituent has none.
        const int phase = phase_group_data.constituent_phase[j];
        if (phase >= 1 && phase <= system_counts.mixture_phase_count) {
            phase_evaluation_flags.vacancy_constituent[phase] = j;
        }
    }
}

}  // namespace qv
