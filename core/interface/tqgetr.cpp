// Result retrieval: TQGETR and the component potentials it derives from the phase results.
#include "interface/tqgetr.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/unit_labels.hpp"
#include "interface/calculation_control.hpp"
#include "interface/conditions.hpp"
#include "interface/error_reporter.hpp"
#include "interface/frame.hpp"
#include "interface/interface_state.hpp"
#include "interface/keywords.hpp"
#include "interface/name_lookup.hpp"
#include "interface/unit_settings.hpp"
#include "platform/fixed_text.hpp"
#include "properties/partial_properties.hpp"
#include "quorvin/tq.h"
#include "solver/equilibrium_results.hpp"
#include "solver/linear_solver.hpp"
#include "solver/partial_property.hpp"
#include "solver/result_work.hpp"
#include "solver/system_totals.hpp"

namespace qv {
namespace {

constexpr int kConditionTable = 4;

// Positions of the keywords in table 4.
enum Keyword : int {
    kP = 1, kVT, kT, kA, kIA, kMU, kAC, kCP, kH, kS, kG, kV, kCPM, kHM, kSM, kGM, kVM,
    kX, kXP, kAP, kEH, kPH, kAT, kXT, kXPT, kXC, kDY, kTX, kBM, kCV, kGR, kCN, kMM
};

// The items that INDEXP and INDEXC select.
enum class Selection { constituent, phase, phase_constituents, every_phase, system, component, every_component };

Selection select(std::int32_t indexp, std::int32_t indexc)
{
    if (indexp > 0) {
        if (indexc > 0) return Selection::constituent;
        return indexc == 0 ? Selection::phase : Selection::phase_constituents;
    }
    if (indexc > 0) return Selection::component;
    if (indexc < 0) return Selection::every_component;
    return indexp < 0 ? Selection::every_phase : Selection::system;
}

bool is_mixture(int p) { return p <= system_counts.mixture_phase_count; }
double amount_factor(int slot) { return unit_settings.amount_factors[slot]; }
int component_slot(int c) { return system_counts.species_count + c; }

// Phase and constituent of a selection with indexp > 0; a pure condensed phase turns every
// selection into its constituent.
struct Item {
    int phase = 0;
    int slot = 0;
    Selection selection = Selection::system;
};

bool check_item(std::int32_t indexp, std::int32_t indexc, Item* item, std::int32_t* info)
{
    item->selection = select(indexp, indexc);
    if (indexp <= 0) return true;
    if (!check_phase_constituent_index(indexp, indexc > 0 ? indexc : 1, &item->phase, &item->slot, info)) return false;
    if (!is_mixture(item->phase)) item->selection = Selection::constituent;
    return true;
}

// Number of values a constituent-level selection writes.
int item_count(const Item& item)
{
    switch (item.selection) {
    case Selection::phase_constituents:
        return phase_table.last_constituent[item.phase] - phase_table.first_constituent[item.phase] + 1;
    case Selection::every_phase:
        return system_counts.phase_count - system_counts.first_phase + 1;
    default:
        return 1;
    }
}

// Values of `value_of_slot` for the items of a constituent-level selection; phase values from
// `value_of_phase`.
template <class SlotValue, class PhaseValue>
void write_items(const Item& item, SlotValue value_of_slot, PhaseValue value_of_phase, double* val)
{
    switch (item.selection) {
    case Selection::constituent:
        val[0] = value_of_slot(item.slot);
        return;
    case Selection::phase:
        val[0] = value_of_phase(item.phase);
        return;
    case Selection::phase_constituents: {
        int n = 0;
        for (int j = phase_table.first_constituent[item.phase]; j <= phase_table.last_constituent[item.phase]; ++j) {
            val[n++] = value_of_slot(j);
        }
        return;
    }
    case Selection::every_phase: {
        int n = 0;
        for (int p = system_counts.first_phase; p <= system_counts.phase_count; ++p) {
            val[n++] = is_mixture(p) ? value_of_phase(p) : value_of_slot(phase_table.pure_phase_constituent[p]);
        }
        return;
    }
    default:
        return;
    }
}

// One or every system component; false after error 401.
template <class ComponentValue>
bool write_components(std::int32_t indexc, ComponentValue value_of_component, double* val, std::int32_t* info)
{
    if (indexc > 0) {
        const std::int32_t slot = check_component_index(indexc, info);
        if (slot == 0) return false;
        val[0] = value_of_component(slot - system_counts.species_count);
        return true;
    }
    for (int c = 1; c <= system_counts.component_count; ++c) val[c - 1] = value_of_component(c);
    return true;
}

// Incoming or equilibrium amounts of the items, in the user amount unit.
void get_amount(int keyword, std::int32_t indexp, std::int32_t indexc, double* val, std::int32_t* info)
{
    const bool incoming = keyword == kIA;
    if (incoming && indexp <= 0 && indexc == 0) return report_error(601, " ", 1, 0, info);
    Item item;
    if (!check_item(indexp, indexc, &item, info)) return;
    if (incoming && item.selection == Selection::phase) return report_error(601, " ", 1, 0, info);

    OneBased<double, kMaxSlots> work{};
    int last_slot = system_counts.species_count;
    if (incoming) {
        last_slot = system_counts.last_component_slot;
        // Several streams may add to one slot.
        for (int i = 1; i <= condition_list.condition_count; ++i) {
            const int slot = condition_list.slot[i];
            if (slot >= 1 && slot <= last_slot) work[slot] += stream_table.incoming_amount[i];
        }
    } else {
        for (int j = 1; j <= last_slot; ++j) work[j] = equilibrium_results.species_amount[j];
    }

    auto slot_value = [&](int j) { return work[j] * amount_factor(j); };
    auto phase_value = [&](int p) {
        double sum = 0.0;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) sum += slot_value(j);
        return sum;
    };
    auto component_value = [&](int c) {
        double sum = 0.0;
        for (int j = 1; j <= last_slot; ++j) sum += work[j] * stoichiometry_data.stoichiometry(j, c);
        return sum * amount_factor(component_slot(c));
    };
    switch (item.selection) {
    case Selection::system: {
        double sum = 0.0;
        for (int j = 1; j <= system_counts.species_count; ++j) sum += slot_value(j);
        val[0] = sum;
        return;
    }
    case Selection::component:
    case Selection::every_component:
        static_cast<void>(write_components(indexc, component_value, val, info));
        return;
    default:
        write_items(item, slot_value, phase_value, val);
    }
}

// Chemical potentials (MU) or activities (AC) of the items.
void get_potential(int keyword, std::int32_t indexp, std::int32_t indexc, double* val, std::int32_t* info)
{
    const bool potential = keyword == kMU;
    if (indexp == 0 && indexc == 0) return report_error(602, " ", 1, 0, info);
    OneBased<double, kMaxComponents> component{};
    if (indexp <= 0 && indexc != 0) {
        if (interface_state.result_flag == 2) return report_error(517, " ", 1, 0, info);
        if (!compute_component_potentials(component)) return report_error(606, " ", 1, 0, info);
    }
    Item item;
    if (!check_item(indexp, indexc, &item, info)) return;
    const double factor = potential ? calculation_control.rt * unit_factor(8) : 1.0;
    const auto& results = equilibrium_results;

    if (item.selection == Selection::component || item.selection == Selection::every_component) {
        auto component_value = [&](int c) {
            const double mu = component[c];
            if (potential) return factor * mu;
            return mu == kAbsentLogActivity ? 0.0 : std::exp(mu);
        };
        static_cast<void>(write_components(indexc, component_value, val, info));
        return;
    }
    auto slot_value = [&](int j) {
        if (potential) return results.ln_activity[j] == kAbsentLogActivity ? 0.0 : factor * results.ln_activity[j];
        // The activity of a gas constituent is its fugacity in the user pressure unit.
        if (system_counts.first_phase == 1 && j <= system_counts.gas_constituent_count) {
            return results.activity[j] * calculation_control.pressure * unit_factor(12);
        }
        return results.activity[j];
    };
    auto phase_value = [&](int p) {
        const double v = results.phase_activity[p];
        if (!potential) return v;
        return v > 0.0 ? factor * std::log(v) : 0.0;
    };
    write_items(item, slot_value, phase_value, val);
}

// Cp, H, S, G, V of the items (CP..V), or per user amount unit (CPM..VM).
void get_extensive_property(int keyword, std::int32_t indexp, std::int32_t indexc, double* val, std::int32_t* info)
{
    if (indexp <= 0 && indexc != 0) return report_error(603, " ", 1, 0, info);
    Item item;
    if (!check_item(indexp, indexc, &item, info)) return;
    const bool molar = keyword >= kCPM;
    const int kind = molar ? keyword - 12 : keyword - 7;
    const double factor = calculation_control.rt * unit_factor(6 + kind);
    const auto& results = equilibrium_results;

    if (item.selection == Selection::system) {
        // The reported totals hold the change with respect to incoming streams, and the exact
        // value of a system target; after a target on one phase's property they hold that
        // phase's values, while the system's own totals are asked for here. Per unit amount it
        // is always the system's own total.
        const auto& c = calculation_control;
        const bool phase_target = c.input_mode != 1 && c.target_kind >= 11 && c.target_index <= 0;
        const bool own_total = molar || phase_target;
        double value = (own_total ? system_totals.equilibrium[kind] : system_totals.reported[kind]) * unit_factor(6 + kind);
        if (molar) {
            double amount = 0.0;
            for (int j = 1; j <= system_counts.species_count; ++j) amount += results.species_amount[j] * amount_factor(j);
            value = amount > 0.0 ? value / amount : 0.0;
        }
        if (value == kUnboundedValue) return report_error(608, " ", 1, 0, info);
        val[0] = value;
        return;
    }
    auto slot_value = [&](int j) {
        if (molar) return partial_property(kind, j) * factor / amount_factor(j);
        return results.species_amount[j] * factor * partial_property(kind, j);
    };
    auto phase_value = [&](int p) {
        const double integral = partial_properties.phase_molar_property(p, kind);
        if (!molar) return results.phase_amount[p] * factor * integral;
        double m = 0.0;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            m += results.mole_fraction[j] * amount_factor(j);
        }
        return m > 0.0 ? integral * factor / m : m;
    };
    OneBased<double, kMaxSlots> local{};
    write_items(item, slot_value, phase_value, local.data());
    if (local[1] == kUnboundedValue) return report_error(608, " ", 1, 0, info);
    for (int n = 1; n <= item_count(item); ++n) val[n - 1] = local[n];
}

// Shares w(c) of the system components: one (indexc > 0) or all.
void write_normalised(const OneBased<double, kMaxComponents>& w, std::int32_t indexc, double* val, std::int32_t* info)
{
    double total = 0.0;
    for (int c = 1; c <= system_counts.component_count; ++c) total += w[c];
    auto share = [&](int c) { return total == 0.0 ? 0.0 : w[c] / total; };
    static_cast<void>(write_components(indexc, share, val, info));
}

// Fraction of the system components in the system (X) or in a phase (XP), or their amounts
// in a phase (AP).
void get_component_fractions(int keyword, std::int32_t indexp, std::int32_t indexc, double* val, std::int32_t* info)
{
    const auto& results = equilibrium_results;
    const int nc = system_counts.component_count;
    OneBased<double, kMaxComponents> w{};
    if (keyword == kX) {
        for (int c = 1; c <= nc; ++c) {
            double sum = 0.0;
            for (int j = 1; j <= system_counts.species_count; ++j) {
                sum += results.species_amount[j] * stoichiometry_data.stoichiometry(j, c);
            }
            w[c] = sum * amount_factor(component_slot(c));
        }
        return write_normalised(w, indexc, val, info);
    }
    if (indexp <= 0) return report_error(604, " ", 1, 0, info);
    if (indexc == 0) return report_error(401, " ", 1, 0, info);
    const std::int32_t p = check_phase_index(indexp, info);
    if (p == 0) return;
    const bool pure = !is_mixture(p);
    const int j = pure ? phase_table.pure_phase_constituent[p] : 0;
    if (keyword == kAP) {
        for (int c = 1; c <= nc; ++c) {
            const double f = amount_factor(component_slot(c));
            if (pure) {
                w[c] = stoichiometry_data.stoichiometry(j, c) * f * results.species_amount[j];
            } else if (results.phase_amount[p] > 0.0) {
                double sum = 0.0;
                for (int k = phase_table.first_constituent[p]; k <= phase_table.last_constituent[p]; ++k) {
                    sum += results.species_amount[k] * stoichiometry_data.stoichiometry(k, c);
                }
                w[c] = sum * f;
            }
        }
        static_cast<void>(write_components(indexc, [&](int c) { return w[c]; }, val, info));
        return;
    }
    bool any = pure;
    for (int c = 1; c <= nc; ++c) {
        const double f = amount_factor(component_slot(c));
        w[c] = pure ? stoichiometry_data.stoichiometry(j, c) * f : results.phase_component_fraction(p, c) * f;
        any = any || results.phase_component_fraction(p, c) != 0.0;
    }
    if (!any) return report_error(605, " ", 1, 0, info);
    write_normalised(w, indexc, val, info);
}

// Error 610 with the phase name field as stored.
void report_not_calculated(int p, std::int32_t* info)
{
    report_error(610, phase_table.phase_name[p].view(), kNameWidth, 0, info);
}

// EH, PH and the extended and magnetic properties of a phase.
void get_phase_property(int keyword, std::int32_t indexp, std::int32_t indexc, double* val, std::int32_t* info)
{
    const auto& results = equilibrium_results;
    std::int32_t p = 0;
    std::int32_t j = 0;
    if (keyword == kEH || keyword == kPH) {
        if (!check_phase_constituent_index(indexp, 1, &p, &j, info)) return;
        if (!is_mixture(p) || phase_table.model_name[p][5] != 'Z') return report_error(1007, " ", 1, 0, info);
        const double value = keyword == kEH ? results.phase_eh[p] : results.phase_ph[p];
        if (value == kUnboundedValue) return report_error(609, " ", 1, 0, info);
        val[0] = value;
        return;
    }
    if (indexc != 0) return report_error(1022, " ", 1, indexc, info);
    if (keyword == kDY && indexp == 0) {
        if (results.system_density == kUnboundedValue) return report_error(610, " system", 7, 0, info);
        val[0] = results.system_density;
        return;
    }
    if (!check_phase_constituent_index(indexp, 1, &p, &j, info)) return;
    if (keyword == kCN || keyword == kMM) {
        if (!is_mixture(p) || (results.phase_magnetic_moment[p] == 0.0 && results.phase_curie_temperature[p] == 0.0)) {
            return report_not_calculated(p, info);
        }
        val[0] = keyword == kMM ? results.phase_magnetic_moment[p]
                                : convert_temperature(std::fabs(results.phase_curie_temperature[p]), 2);
        return;
    }
    if (results.phase_density[p] == kUnboundedValue) return report_not_calculated(p, info);
    switch (keyword) {
    case kDY: val[0] = results.phase_density[p]; return;
    case kTX: val[0] = results.phase_expansivity[p]; return;
    case kBM: val[0] = results.phase_bulk_modulus[p]; return;
    case kGR: val[0] = results.phase_gruneisen[p]; return;
    default: {
        const double amount = is_mixture(p) ? results.phase_amount[p] : results.species_amount[j];
        val[0] = results.phase_cv[p] * amount * unit_factor(7);
        return;
    }
    }
}

}  // namespace

bool compute_component_potentials(OneBased<double, kMaxComponents>& potential)
{
    auto& w = linear_solver_work;
    const auto& results = equilibrium_results;
    const int n = system_counts.component_count;
    int rows = 0;
    auto add_row = [&](int j, double offset) {
        ++rows;
        for (int c = 1; c <= n; ++c) w.a(rows, c) = stoichiometry_data.stoichiometry(j, c);
        w.b(rows) = partial_properties.gibbs_energy[j] + offset;
    };
    auto eliminated = [](int j) {
        const char s = constituent_status.status[j];
        return s == '#' || s == '?';
    };
    for (int p = system_counts.first_phase; p <= system_counts.phase_count && rows < kSolverRows; ++p) {
        if (!is_mixture(p)) {
            const int j = phase_table.pure_phase_constituent[p];
            if (!eliminated(j) && results.activity[j] > 0.0) add_row(j, std::log(results.activity[j]));
            continue;
        }
        // A phase without activity gives no offset for its constituents, so it adds no rows.
        const double phase_activity = results.phase_activity[p];
        if (!(phase_activity > 0.0)) continue;
        const int f = phase_table.first_constituent[p];
        const int l = phase_table.last_constituent[p];
        bool open = false;
        for (int j = f; j <= l; ++j) open = open || !eliminated(j);
        if (!open) continue;
        for (int j = f; j <= l && rows < kSolverRows; ++j) {
            if (results.activity[j] > 0.0) add_row(j, std::log(phase_activity));
        }
    }
    if (rows == 0 || n == 0) return false;
    // Rows beyond the equations must not feed stale values to the pivot search.
    for (int i = rows + 1; i <= n; ++i) {
        for (int c = 1; c <= n; ++c) w.a(i, c) = 0.0;
        w.b(i) = 0.0;
    }
    solve_linear_system(1, rows, n);
    bool determined = false;
    for (int c = 1; c <= n; ++c) potential[c] = w.solution[c];
    for (int k = 1; k <= n; ++k) {
        // An unknown whose final pivot is 0 is not fixed by the phases present.
        if (k > rows || w.a(k, k) == 0.0) potential[w.unknown_order[k]] = kAbsentLogActivity;
        else determined = true;
    }
    return determined;
}

void get_result(std::string_view option, std::int32_t indexp, std::int32_t indexc, double* val, std::int32_t* info)
{
    match_keyword(kConditionTable, option, info);
    if (*info != 0) return;
    if (interface_state.result_flag == 1) return report_error(517, " ", 1, 0, info);
    const int keyword = interface_state.keyword_index;
    const auto& control = calculation_control;
    switch (keyword) {
    case kP: val[0] = control.pressure * unit_factor(12); return;
    case kVT: val[0] = control.total_volume * unit_factor(11); return;
    case kT: val[0] = convert_temperature(control.temperature, 2); return;
    case kA:
    case kIA: return get_amount(keyword, indexp, indexc, val, info);
    case kMU:
    case kAC: return get_potential(keyword, indexp, indexc, val, info);
    case kX:
    case kXP:
    case kAP: return get_component_fractions(keyword, indexp, indexc, val, info);
    case kXC: {
        std::int32_t p = 0;
        std::int32_t j = 0;
        if (!check_phase_constituent_index(indexp, indexc, &p, &j, info)) return;
        if (!is_mixture(p)) {
            val[0] = 1.0;
            return;
        }
        double sum = 0.0;
        for (int k = phase_table.first_constituent[p]; k <= phase_table.last_constituent[p]; ++k) {
            sum += equilibrium_results.mole_fraction[k] * amount_factor(k);
        }
        val[0] = sum == 0.0 ? 0.0 : equilibrium_results.mole_fraction[j] * amount_factor(j) / sum;
        return;
    }
    case kAT:
    case kXT:
    case kXPT: {
        // Targets only: nothing a calculation defines is kept for them.
        const std::string_view word = option.substr(0, option.find(' '));
        return report_error(201, word, static_cast<std::int32_t>(word.size()), 0, info);
    }
    default:
        if (keyword >= kCP && keyword <= kVM) return get_extensive_property(keyword, indexp, indexc, val, info);
        return get_phase_property(keyword, indexp, indexc, val, info);
    }
}

}  // namespace qv

extern "C" QV_API void TQGETR(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                              double* VAL, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGETR", StateNeed::data_read, INFO)) return;
    get_result(field_view(OPTION, OPTION_len), *INDEXP, *INDEXC, VAL, INFO);
}
