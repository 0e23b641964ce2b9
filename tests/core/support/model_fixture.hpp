// Small mixture phases built directly in the records, and the evaluation helpers of the model tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "data/data_model.hpp"
#include "data/derived_data.hpp"
#include "data/excess_parameters.hpp"
#include "data/loaded_system.hpp"
#include "data/model_names.hpp"
#include "data/phase_model_extras.hpp"
#include "data/sublattice_tables.hpp"
#include "setup/calculation_control.hpp"
#include "messages/io_settings.hpp"
#include "models/excess_model_work.hpp"
#include "models/solution_gibbs_energy.hpp"
#include "models/solution_model_state.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"
#include "solver/shared/assemblage_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/linear_solver.hpp"
#include "evaluation_state.hpp"
#include "reset_records.hpp"
#include "solver/shared/solver_model_calls.hpp"

namespace qv::testing {

inline constexpr double kGasConstant = 8.31451;


// TQINI (which also resets the results and the model and solver work) and every record the
// models read back at their load state.
inline void reset_model_records()
{
    close_all_units();
    std::int32_t info = 0;
    TQINI(&info);
    io_settings.error_unit = 0;
    reset_records(system_counts, phase_table, species_table, stoichiometry_data, constituent_status,
                  species_thermo_data, phase_attributes, phase_copy_table, phase_header_data, reference_state_data,
                  excess_parameter_data, parameter_index_tables, sublattice_table, sublattice_bounds,
                  phase_model_extras, derived_composition_data, phase_evaluation_flags, phase_group_data);
}

// The model classes the reader derives from a model name.
inline void set_model_attributes(int p)
{
    auto& a = loaded_system.phase_attributes;
    const char sixth = phase_table.model_name[p][6];
    ExcessStorage storage = ExcessStorage::none;
    if (model_name_begins(p, " SUBOM")) {
        storage = ExcessStorage::sublattice;
    } else if (model_name_begins(p, " SUBL") || model_name_begins(p, " SUBO") || model_name_begins(p, " SUBE") ||
               model_name_begins(p, " SUBX")) {
        storage = sixth == ' ' ? ExcessStorage::sublattice : ExcessStorage::sublattice_suffixed;
    } else if (model_name_begins(p, " RKMP") || model_name_begins(p, " SUBS ") || model_name_begins(p, " SUBI ") ||
               model_name_begins(p, " SUBP ")) {
        storage = ExcessStorage::substitutional;
    }
    a.excess_storage[p] = storage;
    a.pair_fraction_phase[p] = model_name_begins(p, " SUBM") || model_name_begins(p, " SUBK ");
    a.quadruplet_phase[p] = model_name_begins(p, " SUBG") || model_name_begins(p, " SUBQ");
    a.sublattice_phase[p] = model_name_begins(p, " SUB") || model_name_begins(p, " QUSL");
    a.site_constrained_phase[p] = model_name_begins(p, " QUSL") || model_name_begins(p, " SUBP");
}

// Appends mixture phase p with `model` constituents of its own model and `additional` ideal solutes.
inline int add_phase(const char* model, int constituents, int additional = 0)
{
    auto& counts = loaded_system.system_counts;
    const int p = ++counts.mixture_phase_count;
    const int first = counts.species_count + 1;
    const int last = first + constituents + additional - 1;
    loaded_system.phase_table.model_name[p].assign(model);
    loaded_system.phase_table.first_constituent[p] = first;
    loaded_system.phase_table.constituent_offset[p] = first - 1;
    loaded_system.phase_table.last_model_constituent[p] = first + constituents - 1;
    loaded_system.phase_table.last_gibbs_constituent[p] = last;
    loaded_system.phase_table.last_constituent[p] = last;
    loaded_system.phase_table.constituent_count[p] = constituents + additional;
    for (int j = first; j <= last; ++j) {
        qv::loaded_system.constituent_status.ordinary_constituent[j] = j < first + constituents;
        qv::loaded_system.species_table.charge[j] = 1.0;
        loaded_system.phase_group_data.constituent_phase[j] = p;
    }
    counts.species_count = last;
    counts.phase_count = p;
    counts.first_phase = 1;
    set_model_attributes(p);
    loaded_system.sublattice_table.site_total_inverse[p] = 1.0;
    loaded_system.excess_parameter_data.first_parameter[p] = 1;  // empty until parameters are added
    loaded_system.excess_parameter_data.last_parameter[p] = 0;
    return p;
}

// Cell-model phase (" GAYE ") of one anion: constituent k holds cation code k, with h cations
// and g anions per formula unit as `cells` lists them.
struct CellConstituent {
    double cations;
    double anions;
};
inline int add_cell_phase(std::initializer_list<CellConstituent> cells)
{
    const int p = add_phase(" GAYE ", static_cast<int>(cells.size()));
    int j = phase_table.first_constituent[p];
    int cation = 0;
    for (const CellConstituent& c : cells) {
        loaded_system.sublattice_table.constituent_sublattice_index(j, 1) = ++cation;
        loaded_system.sublattice_table.constituent_sublattice_index(j, 2) = 1;
        sublattice_sites.constituent_coordination(j, 1) = c.cations;
        sublattice_sites.constituent_coordination(j, 2) = c.anions;
        ++j;
    }
    loaded_system.sublattice_table.sublattice_count[p] = 2;
    return p;
}

// Sublattices of phase p with their site numbers and constituent counts; slot of member k on
// sublattice s is offset + k.
inline void set_sublattices(int p, std::initializer_list<double> sites, std::initializer_list<int> counts)
{
    auto& t = loaded_system.sublattice_table;
    const int offset = phase_table.constituent_offset[p];
    int s = 0;
    double total = 0.0;
    for (double w : sites) {
        ++s;
        sublattice_sites.site_number(p, s) = w;
        total += w;
    }
    t.sublattice_count[p] = s;
    t.site_total_inverse[p] = 1.0 / total;
    s = 0;
    for (int n : counts) {
        ++s;
        t.sublattice_constituent_count(p, s) = n;
        t.sublattice_cumulative_count(p, s) = t.sublattice_cumulative_count(p, s - 1) + n;
        loaded_system.sublattice_bounds.sublattice_last_slot(p, s) = offset + n;
        loaded_system.sublattice_bounds.sublattice_slot_base(p, s) = offset - t.sublattice_cumulative_count(p, s - 1);
        for (int k = 1; k <= n; ++k) t.sublattice_constituent_code(offset + k, s) = k;
    }
}

// Constituent j holds member k_s on each sublattice s.
inline void set_members(int j, std::initializer_list<int> members)
{
    const int p = phase_group_data.constituent_phase[j];
    int s = 0;
    for (int k : members) {
        ++s;
        loaded_system.sublattice_table.constituent_sublattice_index(j, s) = k;
        loaded_system.sublattice_bounds.constituent_sublattice_slot(j, s) = loaded_system.phase_table.constituent_offset[p] + k;
    }
}

// Adds interaction parameter (values / RT given directly) to phase p; `members` are the
// phase-relative constituent numbers (or, for sublattice phases, phase-wide sublattice numbers);
// `places` the (sublattice, member) of each fraction for sublattice phases.
struct Place {
    int sublattice;
    int member;
};
inline int add_parameter(int p, int type_code, std::initializer_list<int> members, std::initializer_list<double> values,
                         int kind = 0, std::initializer_list<Place> places = {})
{
    auto& d = loaded_system.excess_parameter_data;
    auto& ix = loaded_system.parameter_index_tables;
    int q = 1;
    for (int other = 1; other <= system_counts.mixture_phase_count; ++other) {
        if (d.last_parameter[other] >= q) q = d.last_parameter[other] + 1;
    }
    if (d.last_parameter[p] < d.first_parameter[p]) d.first_parameter[p] = q;
    d.parameter_type_code[q] = type_code;
    int m = 0;
    for (int c : members) d.parameter_constituents(q, ++m) = c;
    const int terms = static_cast<int>(values.size());
    if (m + 1 <= kMaxParameterEntries) d.parameter_constituents(q, m + 1) = terms;
    int t = q;
    for (double v : values) excess_parameter_values.value[t++] = v;
    ix.parameter_term_count[q] = terms;
    for (int k = q + 1; k < q + terms; ++k) ix.parameter_term_count[k] = 1;
    ix.parameter_kind[q] = kind;
    int i = 0;
    for (const Place& place : places) {
        ++i;
        ix.parameter_sublattice(q, i) = place.sublattice;
        ix.parameter_slot(q, i) = loaded_system.phase_table.constituent_offset[p] + place.member;
    }
    d.last_parameter[p] = q + terms - 1;
    return q;
}

// Magnetic interaction of phase p: values as (Tc, beta) per term.
inline void add_magnetic_parameter(int p, std::initializer_list<int> members,
                                   std::initializer_list<std::pair<double, double>> values, int kind = 0,
                                   std::initializer_list<Place> places = {})
{
    auto& d = loaded_system.excess_parameter_data;
    auto& ix = loaded_system.parameter_index_tables;
    int k = 1;
    for (int other = 1; other <= system_counts.mixture_phase_count; ++other) {
        if (d.last_magnetic_term[other] >= k) k = d.last_magnetic_term[other] + 1;
    }
    if (d.last_magnetic_term[p] < d.first_magnetic_term[p] || d.first_magnetic_term[p] < 1) d.first_magnetic_term[p] = k;
    int n = 0;
    for (int c : members) d.magnetic_constituents(k, ++n) = c;
    d.magnetic_constituent_count[k] = n;
    d.magnetic_constituents(k, n + 1) = static_cast<int>(values.size());
    int t = k;
    for (const auto& v : values) {
        d.magnetic_value_1[t] = v.first;
        d.magnetic_value_2[t] = v.second;
        ++t;
    }
    ix.magnetic_kind[k] = kind;
    int i = 0;
    for (const Place& place : places) {
        ++i;
        ix.magnetic_sublattice(k, i) = place.sublattice;
        ix.magnetic_slot(k, i) = loaded_system.phase_table.constituent_offset[p] + place.member;
    }
    d.last_magnetic_term[p] = t - 1;
}

// Amounts n of the phase's constituents (f..B) become its mole fractions and amounts.
inline void set_amounts(int p, const std::vector<double>& n)
{
    const int f = phase_table.first_constituent[p];
    double total = 0.0;
    for (double v : n) total += v;
    for (std::size_t i = 0; i < n.size(); ++i) {
        const int j = f + static_cast<int>(i);
        equilibrium_results.species_amount[j] = n[i];
        equilibrium_results.mole_fraction[j] = n[i] / total;
    }
    equilibrium_results.phase_amount[p] = total;
}

// Chemical potentials / RT of the phase's constituents at amounts n (mode 3), and the phase's
// total Gibbs energy / RT, N sum_j x_j mu_j with the fractions the evaluation left.
struct PhaseValues {
    std::vector<double> mu;
    std::vector<double> x;
    double total = 0.0;
    ModelStatus status = ModelStatus::ok;
};
inline PhaseValues evaluate_phase(int p, const std::vector<double>& n, EvalMode mode = kEvalIteration)
{
    set_amounts(p, n);
    PhaseValues r;
    r.status = compute_solution_gibbs_energy(p, mode);
    const int f = phase_table.first_constituent[p];
    double amount = 0.0;
    for (double v : n) amount += v;
    for (std::size_t i = 0; i < n.size(); ++i) {
        const int j = f + static_cast<int>(i);
        r.mu.push_back(equilibrium_results.species_potential[j]);
        r.x.push_back(equilibrium_results.mole_fraction[j]);
        r.total += amount * equilibrium_results.mole_fraction[j] * equilibrium_results.species_potential[j];
    }
    return r;
}

// Ionic liquid (A+, B2+)_P (X-, Y2-)_Q, or with `vacancy` (A+, B2+)_P (X-, Va)_Q: constituents
// A:X, A:Y|Va, B:X, B:Y|Va, no parameters; g/RT of a vacancy end member per one cation.
inline int add_ionic_liquid(bool vacancy)
{
    const int p = add_phase(" SUBI ", 4);
    set_sublattices(p, {1.0, 1.0}, {2, 2});
    const int f = phase_table.first_constituent[p];
    const int offset = phase_table.constituent_offset[p];
    sublattice_sites.sublattice_charge(offset + 1, 1) = 1.0;
    sublattice_sites.sublattice_charge(offset + 2, 1) = 2.0;
    sublattice_sites.sublattice_charge(offset + 1, 2) = 1.0;
    sublattice_sites.sublattice_charge(offset + 2, 2) = vacancy ? 0.0 : 2.0;
    if (vacancy) {
        loaded_system.sublattice_table.ionic_marker[p] = 2;
        loaded_system.sublattice_bounds.ionic_marker_slot[p] = offset + 2;
    }
    set_members(f, {1, 1});
    set_members(f + 1, {1, 2});
    set_members(f + 2, {2, 1});
    set_members(f + 3, {2, 2});
    // As the minimiser does before an equilibrium: no site number applied yet.
    assemblage_state.phase_factor[p] = 1.0;
    assemblage_state.ionic_q_for_gibbs[p] = 1.0;
    return p;
}

// Evaluates ionic liquid p at constituent amounts n, counted per formula unit: constituent c:a
// holds z_a cations c and z_c anions a; a vacancy end member c:Va is counted per one cation c,
// whatever Q is. The ions fix the state: Q = sum z_c N_c / sum N_c, the vacancies make up the
// charge (N_Va = sum N_c - sum z_a N_a / Q) and the formula units are (sum N_a + N_Va) / Q.
// A vacancy end member holds Q cations in the model, so its potential is divided by Q to be
// that of the counted one-cation unit. x holds n / sum n, the weights of the Gibbs-Duhem sum.
inline PhaseValues evaluate_ionic_liquid(int p, const std::vector<double>& n)
{
    const auto& charge = sublattice_sites.sublattice_charge;
    const auto& slot = sublattice_bounds.constituent_sublattice_slot;
    const int f = phase_table.first_constituent[p];
    const int vacancy = sublattice_table.ionic_marker[p] > 0 ? sublattice_bounds.ionic_marker_slot[p] : 0;
    std::vector<double> cations(kMaxSlots + 1, 0.0);
    std::vector<double> anions(kMaxSlots + 1, 0.0);
    double amount = 0.0;
    for (std::size_t i = 0; i < n.size(); ++i) {
        const int j = f + static_cast<int>(i);
        amount += n[i];
        if (slot(j, 2) == vacancy) {
            cations[slot(j, 1)] += n[i];
        } else {
            cations[slot(j, 1)] += charge(slot(j, 2), 2) * n[i];
            anions[slot(j, 2)] += charge(slot(j, 1), 1) * n[i];
        }
    }
    double cation_total = 0.0;
    double cation_charge = 0.0;
    for (int k = f; k <= sublattice_bounds.sublattice_last_slot(p, 1); ++k) {
        cation_total += cations[k];
        cation_charge += charge(k, 1) * cations[k];
    }
    const double q = cation_charge / cation_total;
    double anion_total = 0.0;
    double anion_charge = 0.0;
    for (int k = f; k <= sublattice_bounds.sublattice_last_slot(p, 2); ++k) {
        if (k == vacancy) continue;
        anion_total += anions[k];
        anion_charge += charge(k, 2) * anions[k];
    }
    if (vacancy != 0) anions[vacancy] = cation_total - anion_charge / q;
    const double second = anion_total + anions[vacancy];
    const double units = second / q;
    PhaseValues r;
    for (std::size_t i = 0; i < n.size(); ++i) {
        const int j = f + static_cast<int>(i);
        const double x = cations[slot(j, 1)] / cation_total * anions[slot(j, 2)] / second;
        equilibrium_results.mole_fraction[j] = x;
        equilibrium_results.species_amount[j] = units * x;
    }
    equilibrium_results.phase_amount[p] = units;
    r.status = compute_solution_gibbs_energy(p, kEvalIteration);
    for (std::size_t i = 0; i < n.size(); ++i) {
        const int j = f + static_cast<int>(i);
        const double mu = equilibrium_results.species_potential[j];
        r.total += units * equilibrium_results.mole_fraction[j] * mu;
        r.mu.push_back(slot(j, 2) == vacancy ? mu / q : mu);
        r.x.push_back(n[i] / amount);
    }
    return r;
}

// Partner (A,B) on one sublattice and ordered (A,B)0.5(A,B)0.5 with symmetric ordering energies
// and interactions; components A and B. Returns the ordered phase; the partner is the one before.
inline int add_order_disorder_pair()
{
    loaded_system.system_counts.component_count = 2;
    const int partner = add_phase(" SUBL ", 2);
    set_sublattices(partner, {1.0}, {2});
    const int fp = phase_table.first_constituent[partner];
    set_members(fp, {1});
    set_members(fp + 1, {2});
    loaded_system.phase_model_extras.partner_composition(fp, 1) = 1.0;
    loaded_system.phase_model_extras.partner_composition(fp + 1, 2) = 1.0;
    equilibrium_results.standard_potential[fp] = -1.0;
    equilibrium_results.standard_potential[fp + 1] = 0.5;
    add_parameter(partner, 2, {1, 2}, {-1.5, 0.4}, 0, {{1, 1}, {1, 2}});

    const int ordered = add_phase(" SUBO ", 4);
    set_sublattices(ordered, {0.5, 0.5}, {2, 2});
    const int fo = phase_table.first_constituent[ordered];
    set_members(fo, {1, 1});
    set_members(fo + 1, {1, 2});
    set_members(fo + 2, {2, 1});
    set_members(fo + 3, {2, 2});
    // Averaging labels (partner constituent numbers) in the member slots, component labels after them.
    for (int s = 1; s <= 2; ++s) {
        const int last = sublattice_bounds.sublattice_last_slot(ordered, s);
        loaded_system.sublattice_table.sublattice_constituent_code(last + 1, s) = 1;
        loaded_system.sublattice_table.sublattice_constituent_code(last + 2, s) = 2;
    }
    equilibrium_results.standard_potential[fo] = 0.0;
    equilibrium_results.standard_potential[fo + 1] = -1.6;
    equilibrium_results.standard_potential[fo + 2] = -1.6;
    equilibrium_results.standard_potential[fo + 3] = 0.0;
    add_parameter(ordered, 3, {1, 2, 3}, {0.8}, 3, {{1, 1}, {1, 2}, {2, 1}});
    add_parameter(ordered, 3, {3, 4, 1}, {0.8}, 3, {{2, 1}, {2, 2}, {1, 1}});
    loaded_system.phase_copy_table.order_partner[ordered] = partner;
    return ordered;
}

}  // namespace qv::testing
