// A caller's composition of a mixture phase in the minimiser's representation, with its molar properties.
#include "solver/results/evaluate_given_phase_composition.hpp"

#include <cmath>

#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"
#include "models/composition_range_terms.hpp"
#include "models/magnetic.hpp"
#include "properties/partial_properties.hpp"
#include "solver/results/compute_partial_properties.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/results/partial_property.hpp"
#include "solver/shared/solver_view.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv {

namespace {

double sum_fractions(const OneBased<double, kMaxSlots>& x, int first, int last)
{
    double s = 0.0;
    for (int j = first; j <= last; ++j) s += x[j];
    return s;
}

// A " QUAS " phase whose pairs have slots after its end members.
bool has_pair_slots(int p)
{
    return model_kind(p).is_plain(ModelFamily::quas) && phase_table.last_constituent[p] > phase_table.last_gibbs_constituent[p];
}

}  // namespace

void evaluate_given_phase_composition(const PropertyScope& scope, int p)
{
    using namespace qv::solver;
    auto& er = scope.results;
    auto& x = er.mole_fraction;
    const int f = first_constituent(p);
    const int l1 = last_species_constituent(p);
    const int l2 = listed_last_constituent(p);
    const int l3 = last_constituent(p);
    double s = 0.0;
    if (phase_table.formula_unit_mode[p] == 1) {
        const double factor = phase_table.formula_unit_factor[p];
        if (factor != 0.0) {
            for (int j = f; j <= l1; ++j) x[j] /= factor;
        }
        s = sum_fractions(x, f, l2);
        er.phase_driving_force[p] = s;
    } else if (model_kind(p).is_plain(ModelFamily::subi)) {
        // The vacancy end members are the scaled ones, as in the model: their anion-sublattice
        // species is the phase's vacancy; each constituent counts with its cation's charge.
        const auto& slot = sublattice_bounds.constituent_sublattice_slot;
        double s0 = 0.0;
        for (int j = f; j <= l1; ++j) s0 += std::fabs(scope.rec.sublattice_sites.sublattice_charge(slot(j, 1), 1)) * x[j];
        s0 += sum_fractions(x, l1 + 1, l2);
        // Nothing given (S0 = 0): the scale is undefined and the amounts stay.
        const double total = er.phase_driving_force[p];
        const int vacancy = sublattice_bounds.ionic_marker_slot[p];
        for (int j = f; j <= l1 && s0 != 0.0 && vacancy >= 1; ++j) {
            if (slot(j, 2) == vacancy) x[j] *= total / s0;
        }
        s = sum_fractions(x, f, l2);
        er.phase_driving_force[p] = s;
    } else if (model_kind(p).is(ModelFamily::qusl) || phase_attributes.quadruplet_phase[p]) {
        // The charge field carries the formula factor of these constituents.
        for (int j = f; j <= l1; ++j) x[j] *= species_table.charge[j];
        s = sum_fractions(x, f, l2);
        er.phase_driving_force[p] = s;
    } else if (has_pair_slots(p)) {
        // The state is the end members' composition with their pairs at equilibrium, which the
        // model finds. Amounts given to a pair slot count by the pair's composition row, as a
        // calculation counts them: a mole of i-k pairs holds 1/(2 q_i) mol of end member i and
        // 1/(2 q_k) of k.
        OneBased<double, kMaxSlots> halves{};
        split_pair_fractions(scope.rec, kPairHalvesPerEquivalent, p, x, halves);
        for (int j = f; j <= l1; ++j) x[j] += halves[j];
        for (int j = l2 + 1; j <= l3; ++j) x[j] = 0.0;
        s = sum_fractions(x, f, l2);
        er.phase_driving_force[p] = s;
    } else {
        s = er.phase_driving_force[p];
    }
    if (s != 0.0) {
        for (int j = f; j <= l2; ++j) x[j] /= s;
    }
    if (compute_partial_properties(scope, PropertyList::all, f, l3, CompositionMode::given) != ModelStatus::ok) return;
    PartialProperties& pp = scope.rec.partial_properties;
    for (int k = 1; k <= kPropertyCount; ++k) {
        double sum = 0.0;
        for (int j = f; j <= l3; ++j) sum += x[j] * partial_property(pp, k, j);
        pp.phase_molar_property(p, k) = sum;
    }
    if (is_magnetic_phase(p)) compute_magnetic_contribution(scope.rec, scope_model_inputs(scope), p, kMagneticForProperties);
}

}  // namespace qv
