// Excess Gibbs-energy dispatcher: model loop by name, then the magnetic term or the screening
// term of an ionized gas.
#include "models/excess_dispatcher.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "data/phase_model_extras.hpp"
#include "data/sublattice_tables.hpp"
#include "models/aqueous_model.hpp"
#include "models/model_inputs.hpp"
#include "models/bdef_model.hpp"
#include "models/cell_model.hpp"
#include "models/composition_range_terms.hpp"
#include "models/excess_model_work.hpp"
#include "models/gas_phase_terms.hpp"
#include "models/ionic_liquid.hpp"
#include "models/ionic_sublattice.hpp"
#include "models/magnetic.hpp"
#include "models/power_product.hpp"
#include "models/quasichemical.hpp"
#include "models/quadruplet_liquid.hpp"
#include "models/redlich_kister.hpp"
#include "models/site_pair.hpp"
#include "models/solution_model_state.hpp"
#include "models/sublattice.hpp"
#include "models/term_distribution.hpp"
#include "models/wagner_model.hpp"
#include "models/user_model_terms.hpp"
#include "properties/fluid_eos.hpp"

namespace qv {
namespace {

enum class ExcessBranch {
    none,              // ideal, or a family without parameters
    polynomial,        // RKMP, HOCH, and the quadruplet liquids
    power_product,     // QKTO
    sublattice,        // general compound-energy loop
    ionic_sublattice,  // SUBM, SUBK
    site_pair,         // QUSL
    quasichemical,     // QUAS, QSOL
    pressure_terms,    // IDSR gas
    cell,              // GAYE
    defect,            // BDEF
    dilute,            // WAGN
    aqueous,           // fifth character Z, not a user model
    real_gas,          // IDV, USG gas
    user_aqueous,      // " US" with Z as fifth character: USERGP per phase and per parameter
    user_parameters,   // USP: USERGP per parameter
    user_integral,     // fourth character X: USERGX per parameter
    fluid_mixing,      // IDBS real fluids
    not_built,
};


bool has_parameters(int p)
{
    return excess_parameter_data.last_parameter[p] >= excess_parameter_data.first_parameter[p] &&
           excess_parameter_data.first_parameter[p] >= 1;
}

ExcessBranch choose_branch(int p)
{
    const auto& a = phase_attributes;
    if (model_kind(p).is_plain(ModelFamily::idmx)) return ExcessBranch::none;
    if (a.quadruplet_phase[p]) return ExcessBranch::polynomial;
    if (model_kind(p).is(ModelFamily::rkmp) || model_kind(p).is(ModelFamily::hoch)) {
        return has_parameters(p) ? ExcessBranch::polynomial : ExcessBranch::none;
    }
    if (model_kind(p).is(ModelFamily::qkto)) return has_parameters(p) ? ExcessBranch::power_product : ExcessBranch::none;
    if (model_kind(p).in(ModelGroup::sub) && !model_kind(p).is_plain(ModelFamily::subx)) {
        if (!has_parameters(p)) return ExcessBranch::none;
        return a.pair_fraction_phase[p] ? ExcessBranch::ionic_sublattice : ExcessBranch::sublattice;
    }
    if (a.site_constrained_phase[p]) return has_parameters(p) ? ExcessBranch::site_pair : ExcessBranch::none;
    if (model_kind(p).is_plain(ModelFamily::gaye)) return ExcessBranch::cell;
    if (model_kind(p).is_plain(ModelFamily::quas) || model_kind(p).is_plain(ModelFamily::qsol)) return ExcessBranch::quasichemical;
    if (model_kind(p).in(ModelGroup::q)) return ExcessBranch::not_built;
    if (model_kind(p).is_plain(ModelFamily::bdef)) return ExcessBranch::defect;
    if (model_kind(p).is(ModelFamily::wagn)) return has_parameters(p) ? ExcessBranch::dilute : ExcessBranch::none;
    if (is_aqueous_phase(p) && !model_kind(p).in(ModelGroup::us)) return ExcessBranch::aqueous;
    // Only the gas phase takes a " USG" name as its real-gas model; elsewhere Z decides first.
    if (is_aqueous_phase(p) && model_kind(p).in(ModelGroup::us) && !(p == 1 && model_kind(p).in(ModelGroup::usg))) {
        return ExcessBranch::user_aqueous;
    }
    // The real-gas terms belong to the gas phase; the name elsewhere has none.
    if (model_kind(p).in(ModelGroup::idv) || model_kind(p).in(ModelGroup::usg)) return p == 1 ? ExcessBranch::real_gas : ExcessBranch::none;
    if (model_kind(p).is_plain(ModelFamily::idsr)) return ExcessBranch::pressure_terms;
    if (model_kind(p).is_plain(ModelFamily::idbs)) return ExcessBranch::fluid_mixing;
    if (!model_kind(p).in(ModelGroup::us)) return ExcessBranch::none;
    const ModelKind& kind = model_kind(p);
    if (kind.is(ModelFamily::usp)) return has_parameters(p) ? ExcessBranch::user_parameters : ExcessBranch::none;
    if (kind.is(ModelFamily::usx)) return ExcessBranch::user_integral;
    return ExcessBranch::none;
}

void run_polynomial(const ModelInputs& in, int p)
{
    auto& work = excess_model_work;
    const int f = phase_table.first_constituent[p];
    for (int j = f; j <= phase_table.last_constituent[p]; ++j) {
        work.excess_derivatives[j] = 0.0;
        work.fraction_copy[j] = in.fraction[j];
    }
    work.phase_excess = 0.0;
    if (phase_attributes.quadruplet_phase[p]) {
        compute_interpolated_excess(in, p);
    } else if (model_kind(p).is(ModelFamily::rkmp)) {
        run_redlich_kister_loop(p);
    } else {
        run_hoch_loop(p);
    }
    add_term_to_partials(in, p, kDistributeDerivatives);
}

// Weighted fractions w_j = q_j x_j / sum q x; the partials are per weighted mole, hence the
// final factor q_j.
void run_power_product(const ModelInputs& in, int p)
{
    auto& work = excess_model_work;
    const auto& data = excess_parameter_data;
    const auto& x = in.fraction;
    const int f = phase_table.first_constituent[p];
    const int d = phase_table.last_model_constituent[p];
    const int offset = phase_table.constituent_offset[p];
    double sum = 0.0;
    for (int j = f; j <= d; ++j) {
        work.constituent_labels[j] = sublattice_table.sublattice_constituent_code(j, 1);
        work.excess_derivatives[j] = 0.0;
        work.fraction_copy[j] = species_table.charge[j] * x[j];
        sum += work.fraction_copy[j];
    }
    if (sum != 0.0) {
        for (int j = f; j <= d; ++j) work.fraction_copy[j] /= sum;
    }
    work.phase_excess = 0.0;
    for (int q = data.first_parameter[p]; q <= data.last_parameter[p]; ++q) {
        const int n = data.parameter_type_code[q] % 100;
        // A parameter naming no fraction has no term to form.
        if (n < 1 || n > kTermPositions) continue;
        bool present = true;
        for (int m = 1; m <= n && present; ++m) {
            const int c = data.parameter_constituents(q, m) + offset;
            if (c < f || c > d) {
                present = false;
                break;
            }
            work.term_constituents[m] = c;
            work.selected_fractions[c] = work.fraction_copy[c];
            present = work.fraction_copy[c] != 0.0;
        }
        if (present) compute_power_product_terms(p, q, d, n, 1);
    }
    add_term_to_partials(in, p, kDistributeDerivatives);
    for (int j = f; j <= d; ++j) in.potential[j] *= species_table.charge[j];
}

void run_sublattice(const ModelInputs& in, int p)
{
    const int f = phase_table.first_constituent[p];
    for (int s = 1; s <= sublattice_table.sublattice_count[p]; ++s) {
        for (int k = f; k <= sublattice_bounds.sublattice_last_slot(p, s); ++k) {
            solution_model_state.excess_site_derivative(k, s) = 0.0;
        }
    }
    excess_model_work.phase_excess = 0.0;
    if (phase_attributes.pair_fraction_phase[p]) {
        run_ionic_sublattice_loop(p);
        add_term_to_partials(in, p, kDistributeDerivatives);
        if (model_kind(p).is(ModelFamily::subm)) {
            for (int j = f; j <= phase_table.last_model_constituent[p]; ++j) {
                in.potential[j] *= species_table.charge[j];
            }
        }
        return;
    }
    if (model_kind(p).is_plain(ModelFamily::subi)) {
        run_ionic_liquid_loop(p);
        add_term_to_partials(in, p, kDistributeDerivatives);
        return;
    }
    run_sublattice_loop(p);
    add_term_to_partials(in, p, kDistributeDerivatives);
}

void add_magnetic_term(const ModelInputs& in, int p)
{
    auto& work = excess_model_work;
    auto& mu = in.potential;
    const int f = phase_table.first_constituent[p];
    const int d = phase_table.last_model_constituent[p];
    for (int j = f; j <= d; ++j) work.saved_partials[j] = mu[j];
    compute_magnetic_contribution(in, p, kMagneticInExcess);
    for (int j = f; j <= d; ++j) {
        const double saved = work.saved_partials[j];
        const double sum = mu[j] + saved;
        mu[j] = std::fabs(sum) * 1e10 < std::fabs(saved) ? 0.0 : sum;
    }
}

// Debye-Hueckel screening of the charged gas constituents, -z^2 e^2 kappa / (8 pi eps0 kT (1 + kappa L)).
void add_screening_term(const ModelInputs& in, int p)
{
    const int gas_count = phase_table.last_constituent[1];
    if (p != 1 || !(phase_model_extras.gas_electron_component > 0) || !(gas_count > 0)) return;
    const auto& x = in.fraction;
    double s = 0.0;
    for (int j = 1; j <= gas_count; ++j) s += species_table.charge_squared[j] * x[j];
    if (s == 0.0) return;
    const double a = in.rt * 1.6605389210321898e-24;
    const double b = std::sqrt(a) * 1.227259841e-19;
    const double d = 1.0 / (a * a / std::sqrt(s * in.pressure) + b);
    for (int j = 1; j <= gas_count; ++j) {
        in.potential[j] = -3.97887357729737e-07 * species_table.charge_squared[j] * d;
    }
}

}  // namespace

bool excess_model_built(int p) { return choose_branch(p) != ExcessBranch::not_built; }

ModelStatus compute_excess_gibbs_energy(const ModelInputs& in, int p, int mode)
{
    if (!excess_model_built(p)) return ModelStatus::model_not_built;
    auto& mu = in.potential;
    const int f = phase_table.first_constituent[p];
    for (int j = f; j <= phase_table.last_constituent[p]; ++j) mu[j] = 0.0;

    switch (choose_branch(p)) {
    case ExcessBranch::polynomial: run_polynomial(in, p); break;
    case ExcessBranch::power_product: run_power_product(in, p); break;
    case ExcessBranch::sublattice:
    case ExcessBranch::ionic_sublattice: run_sublattice(in, p); break;
    case ExcessBranch::site_pair: run_site_pair_loop(in, p); break;
    case ExcessBranch::quasichemical: compute_quasichemical_model(in, p, mode); break;
    case ExcessBranch::pressure_terms:
        for (int j = 1; j <= phase_table.last_constituent[1]; ++j) mu[j] = excess_model_work.excess_derivatives[j];
        break;
    case ExcessBranch::cell: compute_cell_model(in, p); break;
    case ExcessBranch::defect: compute_bdef_model(in, p); break;
    case ExcessBranch::dilute: compute_wagner_model(in, p); break;
    case ExcessBranch::aqueous: compute_aqueous_model(in, p); break;
    case ExcessBranch::real_gas: compute_gas_phase_terms(in); break;
    case ExcessBranch::user_aqueous: run_user_aqueous_terms(in, p); break;
    case ExcessBranch::user_parameters: run_user_parameter_terms(in, p); break;
    case ExcessBranch::user_integral: run_user_integral_terms(in, p); break;
    case ExcessBranch::fluid_mixing: compute_fluid_mixing(in, p); break;
    case ExcessBranch::none:
    case ExcessBranch::not_built: break;
    }

    if (is_magnetic_phase(p) && mode >= kEvalIteration) {
        add_magnetic_term(in, p);
    } else {
        add_screening_term(in, p);
    }
    // Composition-range terms come last, on top of the model and magnetic values.
    if (phase_header_data.extra_value_phase[p]) compute_composition_range_terms(in, p, mode);
    return ModelStatus::ok;
}

}  // namespace qv
