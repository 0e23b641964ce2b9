// Result retrieval: TQGETR and the component potentials it derives from the phase results.
#include "data/constituent_view.hpp"
#include "data/model_names.hpp"
#include "interface/tqgetr.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "data/data_model.hpp"
#include "setup/unit_labels.hpp"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "messages/error_reporter.hpp"
#include "interface/calculation_driver.hpp"
#include "interface/frame.hpp"
#include "setup/interface_state.hpp"
#include "interface/keywords.hpp"
#include "interface/name_lookup.hpp"
#include "setup/unit_settings.hpp"
#include "platform/fixed_text.hpp"
#include "properties/fluid_eos.hpp"
#include "properties/partial_properties.hpp"
#include "properties/property_positions.hpp"
#include "quorvin/tq.h"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"
#include "solver/results/partial_property.hpp"
#include "solver/shared/component_rows.hpp"
#include "solver/shared/result_work.hpp"
#include "solver/shared/solver_model_calls.hpp"
#include "solver/shared/system_totals.hpp"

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
    if (!is_mixture_phase(item->phase)) item->selection = Selection::constituent;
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
            val[n++] = is_mixture_phase(p) ? value_of_phase(p) : value_of_slot(phase_table.pure_phase_constituent[p]);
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
        for (int j = 1; j <= last_slot; ++j) work[j] = reported_results.species_amount[j];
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

// Activity of constituent j as read. The result record holds 1e-75 for every activity below it
// (and 1e75 above), markers the listing shows with "<" and ">"; read as values they left AC at
// 1e-75 beside an MU of RT ln 1e-100. The activity read is exp(MU/RT) wherever that is a normal
// double, and 0 below, as the potential keeps its finite value; beyond the largest double it
// stays 1e75.
double read_activity(int j)
{
    const double a = reported_results.activity[j];
    const double l = reported_results.ln_activity[j];
    const bool floored = a == kSmallestKept && l < -kLnHuge;
    const bool capped = a == kHuge && l > kLnHuge;
    if (!floored && !capped) return a;
    const double e = std::exp(l);
    if (capped) return std::isfinite(e) ? e : a;
    return e >= std::numeric_limits<double>::min() ? e : 0.0;
}

// Chemical potentials (MU) or activities (AC) of the items.
void get_potential(int keyword, std::int32_t indexp, std::int32_t indexc, double* val, std::int32_t* info)
{
    const bool potential = keyword == kMU;
    if (indexp == 0 && indexc == 0) return report_error(602, " ", 1, 0, info);
    OneBased<double, kMaxComponents> component{};
    if (indexp <= 0 && indexc != 0) {
        if (interface_state.result_state == ResultState::stream_properties_only) return report_error(517, " ", 1, 0, info);
        if (!compute_component_potentials(component)) return report_error(606, " ", 1, 0, info);
    }
    Item item;
    if (!check_item(indexp, indexc, &item, info)) return;
    const double factor = potential ? calculation_control.rt * internal_to_user(UnitKind::energy) : 1.0;
    const auto& results = reported_results;

    if (item.selection == Selection::component || item.selection == Selection::every_component) {
        auto component_value = [&](int c) {
            const double mu = component[c];
            if (potential) return factor * mu;
            return mu == -kLnHuge ? 0.0 : std::exp(mu);
        };
        static_cast<void>(write_components(indexc, component_value, val, info));
        return;
    }
    auto slot_value = [&](int j) {
        if (potential) return results.ln_activity[j] == -kLnHuge ? 0.0 : factor * results.ln_activity[j];
        // The activity of a gas constituent is its fugacity in the user pressure unit; that of a
        // real fluid is one already, in bar.
        const double a = read_activity(j);
        if (is_gas_constituent(default_model_records(), j)) {
            const double p = activity_relative_to_pressure(default_model_records(), j) ? calculation_control.pressure : 1.0;
            return a * p * internal_to_user(UnitKind::pressure);
        }
        return a;
    };
    auto phase_value = [&](int p) {
        const double v = results.phase_activity[p];
        if (!potential) return v;
        return v > 0.0 ? factor * std::log(v) : 0.0;
    };
    write_items(item, slot_value, phase_value, val);
}

// The property of an extensive keyword, as positioned in the property arrays.
struct ExtensiveKeyword {
    int property = kPropertyCp;
    bool molar = false;  // per user amount unit
};

constexpr ExtensiveKeyword extensive_keyword(int keyword)
{
    switch (keyword) {
    case kCP: return {kPropertyCp, false};
    case kH: return {kPropertyH, false};
    case kS: return {kPropertyS, false};
    case kG: return {kPropertyG, false};
    case kV: return {kPropertyV, false};
    case kCPM: return {kPropertyCp, true};
    case kHM: return {kPropertyH, true};
    case kSM: return {kPropertyS, true};
    case kGM: return {kPropertyG, true};
    default: return {kPropertyV, true};  // kVM
    }
}

// Cp, H, S, G, V of the items (CP..V), or per user amount unit (CPM..VM).
void get_extensive_property(int keyword, std::int32_t indexp, std::int32_t indexc, double* val, std::int32_t* info)
{
    if (indexp <= 0 && indexc != 0) return report_error(603, " ", 1, 0, info);
    Item item;
    if (!check_item(indexp, indexc, &item, info)) return;
    const auto [property, molar] = extensive_keyword(keyword);
    const double factor = calculation_control.rt * internal_to_user(property_unit(property));
    const auto& results = reported_results;

    if (item.selection == Selection::system) {
        // The reported totals hold the change with respect to incoming streams, and the exact
        // value of a system target; after a target on one phase's property they hold that
        // phase's values, while the system's own totals are asked for here. Per unit amount it
        // is always the system's own total.
        const auto& c = calculation_control;
        const bool phase_target = !c.input_mode.is(InputSource::stream_amounts) && c.target.is(TargetKind::phase_property);
        const bool own_total = molar || phase_target;
        double value = (own_total ? system_totals.equilibrium[property] : system_totals.reported[property]) * internal_to_user(property_unit(property));
        if (molar) {
            double amount = 0.0;
            for (int j = 1; j <= system_counts.species_count; ++j) amount += results.species_amount[j] * amount_factor(j);
            value = amount > 0.0 ? value / amount : 0.0;
        }
        if (value == kHuge) return report_error(608, " ", 1, 0, info);
        val[0] = value;
        return;
    }
    auto slot_value = [&](int j) {
        if (molar) return partial_property(property, j) * factor / amount_factor(j);
        return results.species_amount[j] * factor * partial_property(property, j);
    };
    auto phase_value = [&](int p) {
        const double integral = partial_properties.phase_molar_property(p, property);
        if (!molar) return results.phase_amount[p] * factor * integral;
        double m = 0.0;
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            m += results.mole_fraction[j] * amount_factor(j);
        }
        return m > 0.0 ? integral * factor / m : m;
    };
    OneBased<double, kMaxSlots> local{};
    write_items(item, slot_value, phase_value, local.data());
    if (local[1] == kHuge) return report_error(608, " ", 1, 0, info);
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
    const auto& results = reported_results;
    const auto& shown = reported_results;
    const int nc = system_counts.component_count;
    OneBased<double, kMaxComponents> w{};
    if (keyword == kX) {
        for (int c = 1; c <= nc; ++c) {
            double sum = 0.0;
            for (int j = 1; j <= system_counts.species_count; ++j) {
                sum += shown.species_amount[j] * stoichiometry_data.stoichiometry(j, c);
            }
            w[c] = sum * amount_factor(component_slot(c));
        }
        return write_normalised(w, indexc, val, info);
    }
    if (indexp <= 0) return report_error(604, " ", 1, 0, info);
    if (indexc == 0) return report_error(401, " ", 1, 0, info);
    const std::int32_t p = check_phase_index(indexp, info);
    if (p == 0) return;
    const bool pure = !is_mixture_phase(p);
    const int j = pure ? phase_table.pure_phase_constituent[p] : 0;
    if (keyword == kAP) {
        for (int c = 1; c <= nc; ++c) {
            const double f = amount_factor(component_slot(c));
            if (pure) {
                w[c] = stoichiometry_data.stoichiometry(j, c) * f * shown.species_amount[j];
            } else if (shown.phase_amount[p] > 0.0) {
                double sum = 0.0;
                for (int k = phase_table.first_constituent[p]; k <= phase_table.last_constituent[p]; ++k) {
                    sum += shown.species_amount[k] * stoichiometry_data.stoichiometry(k, c);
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

// Error 610 naming the phase by its stored length, so the message keeps its layout.
void report_not_calculated(int p, std::int32_t* info)
{
    report_error(610, phase_table.phase_name[p].view(), phase_table.phase_name_length[p], 0, info);
}

// EH, PH and the extended and magnetic properties of a phase.
void get_phase_property(int keyword, std::int32_t indexp, std::int32_t indexc, double* val, std::int32_t* info)
{
    const auto& shown = reported_results;
    std::int32_t p = 0;
    std::int32_t j = 0;
    if (keyword == kEH || keyword == kPH) {
        if (!check_phase_constituent_index(indexp, 1, &p, &j, info)) return;
        if (!is_mixture_phase(p) || !model_kind(p).aqueous) return report_error(1007, " ", 1, 0, info);
        const double value = keyword == kEH ? shown.phase_eh[p] : shown.phase_ph[p];
        if (value == kHuge) return report_error(609, " ", 1, 0, info);
        val[0] = value;
        return;
    }
    if (indexc != 0) return report_error(1022, " ", 1, indexc, info);
    if (keyword == kDY && indexp == 0) {
        if (shown.system_density == kHuge) return report_error(610, " system", 7, 0, info);
        val[0] = shown.system_density;
        return;
    }
    if (!check_phase_constituent_index(indexp, 1, &p, &j, info)) return;
    if (keyword == kCN || keyword == kMM) {
        if (!is_mixture_phase(p) || (shown.phase_magnetic_moment[p] == 0.0 && shown.phase_curie_temperature[p] == 0.0)) {
            return report_not_calculated(p, info);
        }
        val[0] = keyword == kMM ? shown.phase_magnetic_moment[p]
                                : convert_temperature(std::fabs(shown.phase_curie_temperature[p]), TemperatureConversion::to_user);
        return;
    }
    if (shown.phase_density[p] == kHuge) return report_not_calculated(p, info);
    switch (keyword) {
    case kDY: val[0] = shown.phase_density[p]; return;
    case kTX: val[0] = shown.phase_expansivity[p]; return;
    case kBM: val[0] = shown.phase_bulk_modulus[p]; return;
    case kGR: val[0] = shown.phase_gruneisen[p]; return;
    default: {
        const double amount = is_mixture_phase(p) ? shown.phase_amount[p] : shown.species_amount[j];
        val[0] = shown.phase_cv[p] * amount * internal_to_user(UnitKind::energy_per_degree);
        return;
    }
    }
}

constexpr double kIndependentRow = 1e-8;  // residual of a new row, relative to its length
constexpr double kDeterminedComponent = 1e-8;

// Equations sum_c S(j, c) mu_c = value taken one at a time, each kept only when its row is
// independent of those kept before, so the first exact rows fix the potentials.
class ComponentEquations {
public:
    explicit ComponentEquations(int n) : n_(n) {}

    bool full() const { return m_ == n_; }
    int count() const { return m_; }

    void add_species(int j, double value)
    {
        OneBased<double, kMaxComponents> row{};
        for (int c = 1; c <= n_; ++c) row[c] = stoichiometry_data.stoichiometry(j, c);
        add(row, value);
    }

    // Potential of every component that the kept rows fix; the absent marker for the others.
    void solve(OneBased<double, kMaxComponents>& potential, bool& any) const
    {
        // Minimum-norm solution mu = R^T w with (R R^T) w = v; every solution agrees on the
        // components that lie in the span of the rows.
        double g[kMaxComponents][kMaxComponents + 1] = {};
        for (int i = 0; i < m_; ++i) {
            for (int k = 0; k < m_; ++k) {
                double sum = 0.0;
                for (int c = 1; c <= n_; ++c) sum += row_[i][c] * row_[k][c];
                g[i][k] = sum;
            }
            g[i][m_] = value_[i];
        }
        double w[kMaxComponents] = {};
        for (int col = 0; col < m_; ++col) {
            int pivot = col;
            for (int i = col + 1; i < m_; ++i) {
                if (std::fabs(g[i][col]) > std::fabs(g[pivot][col])) pivot = i;
            }
            for (int k = 0; k <= m_; ++k) std::swap(g[col][k], g[pivot][k]);
            for (int i = col + 1; i < m_; ++i) {
                const double f = g[i][col] / g[col][col];
                for (int k = col; k <= m_; ++k) g[i][k] -= f * g[col][k];
            }
        }
        for (int i = m_ - 1; i >= 0; --i) {
            double sum = g[i][m_];
            for (int k = i + 1; k < m_; ++k) sum -= g[i][k] * w[k];
            w[i] = sum / g[i][i];
        }
        any = false;
        for (int c = 1; c <= n_; ++c) {
            double in_span = 0.0;
            for (int i = 0; i < m_; ++i) in_span += unit_[i][c] * unit_[i][c];
            if (!(in_span > 1.0 - kDeterminedComponent)) {
                potential[c] = -kLnHuge;
                continue;
            }
            double mu = 0.0;
            for (int i = 0; i < m_; ++i) mu += row_[i][c] * w[i];
            potential[c] = mu;
            any = true;
        }
    }

private:
    void add(const OneBased<double, kMaxComponents>& row, double value)
    {
        if (full() || !std::isfinite(value)) return;
        // Orthonormal copy of the kept rows for the independence test.
        OneBased<double, kMaxComponents> r = row;
        double length = 0.0;
        for (int c = 1; c <= n_; ++c) length += row[c] * row[c];
        length = std::sqrt(length);
        if (!(length > 0.0)) return;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < m_; ++i) {
                double dot = 0.0;
                for (int c = 1; c <= n_; ++c) dot += r[c] * unit_[i][c];
                for (int c = 1; c <= n_; ++c) r[c] -= dot * unit_[i][c];
            }
        }
        double residual = 0.0;
        for (int c = 1; c <= n_; ++c) residual += r[c] * r[c];
        residual = std::sqrt(residual);
        if (!(residual > kIndependentRow * length)) return;
        for (int c = 1; c <= n_; ++c) unit_[m_][c] = r[c] / residual;
        row_[m_] = row;
        value_[m_] = value;
        ++m_;
    }

    int n_ = 0;
    int m_ = 0;
    OneBased<double, kMaxComponents> row_[kMaxComponents] = {};
    OneBased<double, kMaxComponents> unit_[kMaxComponents] = {};
    double value_[kMaxComponents] = {};
};

bool eliminated(int j)
{
    const char s = shown_status(j);
    return s == '#' || s == '?';
}

// Mixture phase of a constituent slot, or 0 for a pure condensed constituent.
int mixture_phase_of(int j)
{
    for (int p = system_counts.first_phase; p <= system_counts.mixture_phase_count; ++p) {
        if (j >= phase_table.first_constituent[p] && j <= phase_table.last_constituent[p]) return p;
    }
    return 0;
}

// A constituent of the equilibrium whose partial Gibbs energy is its chemical potential: a
// present pure phase, or a constituent of a present mixture phase with an amount and a mole
// fraction above 0 (a fraction that underflowed to 0 lost its ideal term, not its activity).
bool present_constituent(int j)
{
    const auto& r = reported_results;
    if (eliminated(j) || !(r.species_amount[j] > 0.0) || !(r.activity[j] > 0.0)) return false;
    const int p = mixture_phase_of(j);
    if (p == 0) return true;
    return r.phase_amount[p] > 0.0 && r.mole_fraction[j] > 0.0;
}

// Chemical potential over RT of constituent j of an absent phase (or of a constituent fixed by
// a condition), from its partial Gibbs energy and the activity of the phase; false when the
// activity is a marker rather than a value.
bool absent_constituent_potential(int j, double& value)
{
    const auto& r = reported_results;
    if (eliminated(j)) return false;
    const int p = mixture_phase_of(j);
    const double ln_a = p == 0 ? r.ln_activity[j] : (r.phase_activity[p] > 0.0 ? std::log(r.phase_activity[p]) : -kLnHuge);
    if (!(ln_a > -kLnHuge && ln_a < kLnHuge)) return false;
    if (p != 0 && !(r.mole_fraction[j] > 0.0 && r.activity[j] > 0.0)) return false;
    value = partial_properties.gibbs_energy[j] + ln_a;
    return true;
}

}  // namespace

bool compute_component_potentials(OneBased<double, kMaxComponents>& potential)
{
    const auto& r = equilibrium_results;
    const auto& shown = reported_results;
    const int n = system_counts.component_count;
    const int species = system_counts.species_count;
    if (n == 0) return false;
    ComponentEquations equations(n);

    // The constituents of the equilibrium, largest amounts first.
    OneBased<std::int32_t, kMaxSlots> order{};
    int count = 0;
    for (int j = 1; j <= species; ++j) {
        if (!present_constituent(j)) continue;
        int i = ++count;
        for (; i > 1 && shown.species_amount[order[i - 1]] < shown.species_amount[j]; --i) order[i] = order[i - 1];
        order[i] = j;
    }
    for (int i = 1; i <= count; ++i) equations.add_species(order[i], partial_properties.gibbs_energy[order[i]]);

    // Potentials the conditions fix.
    for (int i = 1; i <= condition_list.condition_count && !equations.full(); ++i) {
        const int j = condition_list.slot[i];
        if (gives_amount(condition_list.kind[i]) || j < 1 || j > species) continue;
        double value = 0.0;
        if (absent_constituent_potential(j, value)) equations.add_species(j, value);
    }

    // Components the above leave open (a composition on a tie line, such as the compound alone)
    // take the minimiser's choice from the absent phases whose activity is a value rather than
    // the 1e-75 floor: the pure ones exactly, then the mixture phases.
    for (int pass = 0; pass < 2 && !equations.full(); ++pass) {
        for (int j = 1; j <= species && !equations.full(); ++j) {
            const int p = mixture_phase_of(j);
            if ((p == 0) != (pass == 0) || (p == 0 ? shown.species_amount[j] > 0.0 : shown.phase_amount[p] > 0.0)) continue;
            if (!(shown.activity[j] > kSmallestKept && shown.activity[j] <= 1.0)) continue;
            double value = 0.0;
            if (absent_constituent_potential(j, value)) equations.add_species(j, value);
        }
    }
    bool any = false;
    if (equations.count() > 0) equations.solve(potential, any);
    // The minimiser's own potentials define the plane its phase checks were made against; on a
    // tie line or a face, where the phases fix only combinations of them, the rows above may
    // choose another point of the undetermined direction, one an absent phase lies above.
    for (int c = 1; c <= n; ++c) {
        if (!r.minimiser_potential_set[c]) {
            if (!any) potential[c] = -kLnHuge;
            continue;
        }
        potential[c] = r.minimiser_potential[c];
        any = true;
    }
    // A component of the amounts that neither fixes has no potential of its own (a compound alone
    // in a mixture phase beside a component of amount 0, whose potential the minimiser has): its
    // potential is only in the compound's combination, as where no component has one.
    OneBased<double, kMaxComponents> total{};
    component_totals(total);
    for (int c = 1; c <= n; ++c) {
        if (total[c] != 0.0 && potential[c] == -kLnHuge) return false;
    }
    return any;
}

namespace {

// Number of values the keyword writes for a selection it accepted.
int values_written(int keyword, std::int32_t indexp, std::int32_t indexc)
{
    if (keyword == kX || keyword == kXP || keyword == kAP) return indexc > 0 ? 1 : system_counts.component_count;
    const bool itemised = keyword == kA || keyword == kIA || keyword == kMU || keyword == kAC ||
                          (keyword >= kCP && keyword <= kVM);
    if (!itemised) return 1;
    Item item;
    std::int32_t info = 0;
    if (!check_item(indexp, indexc, &item, &info)) return 1;  // accepted before, so not reached
    if (item.selection == Selection::every_component) return system_counts.component_count;
    return item_count(item);
}

// Error 610 for value n (zero-based) of a selection: the phase it belongs to, else the system.
void report_not_finite(std::int32_t indexp, std::int32_t indexc, int n, std::int32_t* info)
{
    int p = 0;
    if (indexp > 0) {
        std::int32_t j = 0;
        std::int32_t ignored = 0;
        if (!check_phase_constituent_index(indexp, indexc > 0 ? indexc : 1, &p, &j, &ignored)) p = 0;
    } else if (indexp < 0 && indexc == 0) {
        p = system_counts.first_phase + n;
    }
    if (p >= 1 && p <= kMaxPhases) return report_not_calculated(p, info);
    report_error(610, " system", 7, 0, info);
}

void compute_result(int keyword, std::string_view option, std::int32_t indexp, std::int32_t indexc, double* val,
                    std::int32_t* info)
{
    const auto& shown = reported_results;
    const auto& control = calculation_control;
    switch (keyword) {
    case kP: val[0] = control.pressure * internal_to_user(UnitKind::pressure); return;
    case kVT: val[0] = control.total_volume * internal_to_user(UnitKind::volume); return;
    case kT: val[0] = convert_temperature(control.temperature, TemperatureConversion::to_user); return;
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
        if (!is_mixture_phase(p)) {
            val[0] = 1.0;
            return;
        }
        double sum = 0.0;
        for (int k = phase_table.first_constituent[p]; k <= phase_table.last_constituent[p]; ++k) {
            sum += shown.mole_fraction[k] * amount_factor(k);
        }
        val[0] = sum == 0.0 ? 0.0 : shown.mole_fraction[j] * amount_factor(j) / sum;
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

// Options that read what the property evaluation forms (the totals, partial and molar
// properties, volumes, densities, derivatives, magnetic values and the potentials taken from the
// partial Gibbs energies); the others read the amounts, fractions and activities.
bool needs_properties(int keyword)
{
    switch (keyword) {
    case kP: case kT: case kA: case kIA: case kX: case kXP: case kAP: case kEH: case kPH:
    case kAT: case kXT: case kXPT: case kXC:
        return false;
    default:
        return true;
    }
}

}  // namespace

void get_result(std::string_view option, std::int32_t indexp, std::int32_t indexc, double* val, std::int32_t* info)
{
    const int keyword = match_keyword(kConditionTable, option, info);
    if (*info != 0) return;
    if (needs_properties(keyword)) complete_owed_properties();
    if (interface_state.result_state == ResultState::none_valid) return report_error(517, " ", 1, 0, info);
    // The values reach the caller only when every one is a number: a temperature near 0 K, or
    // data at the edge of the double range, can leave a property undefined or infinite.
    OneBased<double, kMaxSlots> local{};
    compute_result(keyword, option, indexp, indexc, local.data(), info);
    if (*info != 0) return;
    const int n = std::min(values_written(keyword, indexp, indexc), kMaxSlots);
    for (int i = 1; i <= n; ++i) {
        if (!std::isfinite(local[i])) return report_not_finite(indexp, indexc, i - 1, info);
    }
    for (int i = 1; i <= n; ++i) val[i - 1] = local[i];
}

}  // namespace qv

extern "C" QV_API void TQGETR(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                              double* VAL, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGETR", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    get_result(field_view(OPTION, OPTION_len), *INDEXP, *INDEXC, VAL, INFO);
}
