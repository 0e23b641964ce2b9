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
#include "models/model_records.hpp"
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

// choose_branch returns one of these and compute_excess_gibbs_energy switches on it, so a new
// value needs a test in the first and a case in the second. none still lets the magnetic,
// screening and range terms run, whereas not_built ends the evaluation.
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


// The parameter range is inclusive and numbered from 1, so first = 5 with last = 4, or first = 0,
// means that the phase has no parameters.
bool has_parameters(const ModelRecords& rec, int p)
{
    return rec.excess_parameter_data.last_parameter[p] >= rec.excess_parameter_data.first_parameter[p] &&
           rec.excess_parameter_data.first_parameter[p] >= 1;
}

// The first match wins, so the order of the tests is part of the logic: phase flags and single
// names come before the wider groups tested later.
ExcessBranch choose_branch(const ModelRecords& rec, int p)
{
    const auto& a = rec.phase_attributes;
    const ModelKind& kind = model_kind(rec.phase_table, p);
    if (kind.is_plain(ModelFamily::idmx)) return ExcessBranch::none;
    // The flag decides ahead of the name and without a parameter test, so a quadruplet phase goes
    // through its excess routine even when it has no parameters.
    if (a.quadruplet_phase[p]) return ExcessBranch::polynomial;
    if (kind.is(ModelFamily::rkmp) || kind.is(ModelFamily::hoch)) {
        return has_parameters(rec, p) ? ExcessBranch::polynomial : ExcessBranch::none;
    }
    if (kind.is(ModelFamily::qkto)) return has_parameters(rec, p) ? ExcessBranch::power_product : ExcessBranch::none;
    if (kind.in(ModelGroup::sub) && !kind.is_plain(ModelFamily::subx)) {
        // A phase of this group without parameters ends here; plain SUBX is kept out of the block
        // and goes on to the tests below.
        if (!has_parameters(rec, p)) return ExcessBranch::none;
        return a.pair_fraction_phase[p] ? ExcessBranch::ionic_sublattice : ExcessBranch::sublattice;
    }
    if (a.site_constrained_phase[p]) return has_parameters(rec, p) ? ExcessBranch::site_pair : ExcessBranch::none;
    if (kind.is_plain(ModelFamily::gaye)) return ExcessBranch::cell;
    if (kind.is_plain(ModelFamily::quas) || kind.is_plain(ModelFamily::qsol)) return ExcessBranch::quasichemical;
    // Takes the names of the group that no test above has claimed, so it must stay below those for
    // QKTO, QUAS and QSOL.
    if (kind.in(ModelGroup::q)) return ExcessBranch::not_built;
    if (kind.is_plain(ModelFamily::bdef)) return ExcessBranch::defect;
    if (kind.is(ModelFamily::wagn)) return has_parameters(rec, p) ? ExcessBranch::dilute : ExcessBranch::none;
    if (is_aqueous_phase(rec.phase_table, p) && !kind.in(ModelGroup::us)) return ExcessBranch::aqueous;
    // Only the gas phase takes a " USG" name as its real-gas model; elsewhere Z decides first.
    if (is_aqueous_phase(rec.phase_table, p) && kind.in(ModelGroup::us) && !(p == 1 && kind.in(ModelGroup::usg))) {
        return ExcessBranch::user_aqueous;
    }
    // The real-gas terms belong to the gas phase; the name elsewhere has none.
    if (kind.in(ModelGroup::idv) || kind.in(ModelGroup::usg)) return p == 1 ? ExcessBranch::real_gas : ExcessBranch::none;
    if (kind.is_plain(ModelFamily::idsr)) return ExcessBranch::pressure_terms;
    if (kind.is_plain(ModelFamily::idbs)) return ExcessBranch::fluid_mixing;
    // Only the user group passes this line, and of its names just the two tested next get an
    // excess term.
    if (!kind.in(ModelGroup::us)) return ExcessBranch::none;
    if (kind.is(ModelFamily::usp)) return has_parameters(rec, p) ? ExcessBranch::user_parameters : ExcessBranch::none;
    if (kind.is(ModelFamily::usx)) return ExcessBranch::user_integral;
    return ExcessBranch::none;
}

void run_polynomial(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& work = rec.excess_model_work;
    const int f = rec.phase_table.first_constituent[p];
    // Runs to the last constituent, so that the copy includes the quadruplets, which are numbered
    // after the pairs.
    for (int j = f; j <= rec.phase_table.last_constituent[p]; ++j) {
        work.excess_derivatives[j] = 0.0;
        work.fraction_copy[j] = in.fraction[j];
    }
    // One scalar serves whichever phase is being evaluated, so the value of the previous phase has
    // to go first.
    work.phase_excess = 0.0;
    if (rec.phase_attributes.quadruplet_phase[p]) {
        compute_interpolated_excess(rec, in, p);
    } else if (model_kind(rec.phase_table, p).is(ModelFamily::rkmp)) {
        run_redlich_kister_loop(rec, p);
    } else {
        // Only HOCH is left here, as choose_branch sends just quadruplet, RKMP and HOCH phases to
        // this routine.
        run_hoch_loop(rec, p);
    }
    add_term_to_partials(rec, in, p, PartialTerm::derivatives);
}

// Weighted fractions w_j = q_j x_j / sum q x; the partials are per weighted mole, hence the
// final factor q_j.
void run_power_product(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& work = rec.excess_model_work;
    const auto& data = rec.excess_parameter_data;
    const auto& x = in.fraction;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    const int offset = rec.phase_table.constituent_offset[p];
    double sum = 0.0;
    for (int j = f; j <= d; ++j) {
        work.constituent_labels[j] = rec.sublattice_table.sublattice_constituent_code(j, 1);
        work.excess_derivatives[j] = 0.0;
        // Fractions 0.5 and 0.5 with factors 1 and 2 become 0.5 and 1.0, and after division by
        // their sum 1/3 and 2/3.
        work.fraction_copy[j] = rec.species_table.charge[j] * x[j];
        sum += work.fraction_copy[j];
    }
    // With a zero sum the weighted fractions are not divided, which avoids 0/0.
    if (sum != 0.0) {
        for (int j = f; j <= d; ++j) work.fraction_copy[j] /= sum;
    }
    work.phase_excess = 0.0;
    for (int q = data.first_parameter[p]; q <= data.last_parameter[p]; ++q) {
        // The last two decimal digits hold the number of constituents in the term: code 203 gives
        // 3, code 200 gives 0 and is skipped.
        const int n = data.parameter_type_code[q] % 100;
        // A parameter naming no fraction has no term to form.
        if (n < 1 || n > kTermPositions) continue;
        bool present = true;
        for (int m = 1; m <= n && present; ++m) {
            // Parameters name constituents relative to their phase, and the offset makes them
            // phase-table numbers: constituent 2 with offset 10 is 12. A number outside f..d drops
            // the whole parameter.
            const int c = data.parameter_constituents(q, m) + offset;
            if (c < f || c > d) {
                present = false;
                break;
            }
            work.term_constituents[m] = c;
            work.selected_fractions[c] = work.fraction_copy[c];
            // One absent constituent ends the loop and skips the parameter, so the term routine
            // sees only non-zero fractions.
            present = work.fraction_copy[c] != 0.0;
        }
        if (present) compute_power_product_terms(rec, p, q, d, n, PowerTerms::fraction_products);
    }
    add_term_to_partials(rec, in, p, PartialTerm::derivatives);
    // The potentials were set to 0 before the branch ran, so the factor scales this model's values
    // alone. It has to be applied before the magnetic and range terms are added.
    for (int j = f; j <= d; ++j) in.potential[j] *= rec.species_table.charge[j];
}

void run_sublattice(const ModelRecords& rec, const ModelInputs& in, int p)
{
    const int f = rec.phase_table.first_constituent[p];
    // Cleared before any of the three loops below, so that site derivatives left by an earlier
    // evaluation cannot enter this one.
    for (int s = 1; s <= rec.sublattice_table.sublattice_count[p]; ++s) {
        for (int k = f; k <= rec.sublattice_bounds.sublattice_last_slot(p, s); ++k) {
            rec.solution_model_state.excess_site_derivative(k, s) = 0.0;
        }
    }
    rec.excess_model_work.phase_excess = 0.0;
    if (rec.phase_attributes.pair_fraction_phase[p]) {
        run_ionic_sublattice_loop(rec, p);
        add_term_to_partials(rec, in, p, PartialTerm::derivatives);
        // Of the pair-fraction phases only SUBM gets the factor q_j, applied as in
        // run_power_product while the potentials hold nothing but this model's values.
        if (model_kind(rec.phase_table, p).is(ModelFamily::subm)) {
            for (int j = f; j <= rec.phase_table.last_model_constituent[p]; ++j) {
                in.potential[j] *= rec.species_table.charge[j];
            }
        }
        return;
    }
    // SUBI shares the sublattice branch with the general models, so it has to be picked out before
    // the general loop.
    if (model_kind(rec.phase_table, p).is_plain(ModelFamily::subi)) {
        run_ionic_liquid_loop(rec, p);
        add_term_to_partials(rec, in, p, PartialTerm::derivatives);
        return;
    }
    run_sublattice_loop(rec, p);
    add_term_to_partials(rec, in, p, PartialTerm::derivatives);
}

// Sets the model's potentials aside, lets the magnetic routine write to the same array and then
// adds the saved values back. The sum is right only while that routine replaces the potentials
// instead of adding to them.
void add_magnetic_term(const ModelRecords& rec, const ModelInputs& in, int p)
{
    auto& work = rec.excess_model_work;
    auto& mu = in.potential;
    const int f = rec.phase_table.first_constituent[p];
    const int d = rec.phase_table.last_model_constituent[p];
    for (int j = f; j <= d; ++j) work.saved_partials[j] = mu[j];
    compute_magnetic_contribution(rec, in, p, kMagneticInExcess);
    for (int j = f; j <= d; ++j) {
        const double saved = work.saved_partials[j];
        const double sum = mu[j] + saved;
        // A sum that cancels to less than 1e-10 of the saved value is rounding noise and becomes
        // 0: with saved = 5, a sum of 1e-12 is dropped and one of 1e-9 is kept. A saved value of 0
        // leaves the sum as it is.
        mu[j] = std::fabs(sum) * 1e10 < std::fabs(saved) ? 0.0 : sum;
    }
}

// Debye-Hueckel screening of the charged gas constituents, -z^2 e^2 kappa / (8 pi eps0 kT (1 + kappa L)).
void add_screening_term(const ModelRecords& rec, const ModelInputs& in, int p)
{
    const int gas_count = rec.phase_table.last_constituent[1];
    // Applies to phase 1 only, and only when the system has an electron component; other calls
    // return with the potentials unchanged.
    if (p != 1 || !(rec.phase_model_extras.gas_electron_component > 0) || !(gas_count > 0)) return;
    const auto& x = in.fraction;
    double s = 0.0;
    for (int j = 1; j <= gas_count; ++j) s += rec.species_table.charge_squared[j] * x[j];
    // Without charged constituents there is no screening, and s = 0 would put a zero under the
    // division below.
    if (s == 0.0) return;
    const double a = in.rt * 1.6605389210321898e-24;
    const double b = std::sqrt(a) * 1.227259841e-19;
    // d grows with the charge sum and the pressure, but the term b keeps it below 1/b.
    const double d = 1.0 / (a * a / std::sqrt(s * in.pressure) + b);
    for (int j = 1; j <= gas_count; ++j) {
        in.potential[j] = -3.97887357729737e-07 * rec.species_table.charge_squared[j] * d;
    }
}

}  // namespace

// Uses the same choice as the evaluation, so a caller can learn beforehand whether
// compute_excess_gibbs_energy would return model_not_built.
bool excess_model_built(const ModelRecords& rec, int p) { return choose_branch(rec, p) != ExcessBranch::not_built; }

// Runs in a fixed order: clear the potentials, run the model's branch, add the magnetic or
// screening term, then the range terms. The results are left in in.potential, and the status tells
// whether the model exists.
ModelStatus compute_excess_gibbs_energy(const ModelRecords& rec, const ModelInputs& in, int p, EvalMode mode)
{
    // The branch once: it reads the loaded data alone, which the evaluation does not change.
    const ExcessBranch branch = choose_branch(rec, p);
    // Returns before the potentials are touched, so they keep their former values and must not be
    // read as results.
    if (branch == ExcessBranch::not_built) return ModelStatus::model_not_built;
    auto& mu = in.potential;
    const int f = rec.phase_table.first_constituent[p];
    // Covers all constituents of the phase, so a phase on branch none ends with zeros unless a
    // later step adds something.
    for (int j = f; j <= rec.phase_table.last_constituent[p]; ++j) mu[j] = 0.0;

    switch (branch) {
    case ExcessBranch::polynomial: run_polynomial(rec, in, p); break;
    case ExcessBranch::power_product: run_power_product(rec, in, p); break;
    // Both values share one routine, which tests the pair-fraction flag again to choose its loop.
    case ExcessBranch::sublattice:
    case ExcessBranch::ionic_sublattice: run_sublattice(rec, in, p); break;
    case ExcessBranch::site_pair: run_site_pair_loop(rec, in, p); break;
    case ExcessBranch::quasichemical: compute_quasichemical_model(rec, in, p, mode); break;
    case ExcessBranch::pressure_terms:
        // Copies derivatives that must already be in the work record; nothing in this function
        // computes them for this branch.
        for (int j = 1; j <= rec.phase_table.last_constituent[1]; ++j) mu[j] = rec.excess_model_work.excess_derivatives[j];
        break;
    case ExcessBranch::cell: compute_cell_model(rec, in, p); break;
    case ExcessBranch::defect: compute_bdef_model(rec, in, p); break;
    case ExcessBranch::dilute: compute_wagner_model(rec, in, p); break;
    case ExcessBranch::aqueous: compute_aqueous_model(rec, in, p); break;
    case ExcessBranch::real_gas: compute_gas_phase_terms(rec, in); break;
    case ExcessBranch::user_aqueous: run_user_aqueous_terms(rec, in, p); break;
    case ExcessBranch::user_parameters: run_user_parameter_terms(rec, in, p); break;
    case ExcessBranch::user_integral: run_user_integral_terms(rec, in, p); break;
    case ExcessBranch::fluid_mixing: compute_fluid_mixing(rec, in, p); break;
    case ExcessBranch::none:
    case ExcessBranch::not_built: break;
    }

    // A magnetic phase evaluated below kEvalIteration gets no magnetic term and takes the other
    // path, which does nothing unless the phase is an ionized gas.
    if (is_magnetic_phase(rec.phase_table, p) && mode >= kEvalIteration) {
        add_magnetic_term(rec, in, p);
    } else {
        add_screening_term(rec, in, p);
    }
    // Composition-range terms come last, on top of the model and magnetic values.
    if (rec.phase_header_data.extra_value_phase[p]) compute_composition_range_terms(rec, in, p, mode);
    return ModelStatus::ok;
}

}  // namespace qv
