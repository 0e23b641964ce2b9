// Readers of the magnetic and the interaction parameter blocks of a mixture phase.
//
// Every count and constituent number is checked before it is used: a list longer than the
// record holds, a term count below 1 or past the last number, a constituent that the phase
// does not have, or a list whose registered form the phase's term loop cannot evaluate (slots
// off their sublattice, a ternary of two terms) fails the block, with the parameter's number
// left in ReadFailureContext.
#include <string_view>

#include "data/data_model.hpp"
#include "data/datafile_input.hpp"
#include "data/excess_parameters.hpp"
#include "data/loaded_system.hpp"
#include "data/model_names.hpp"
#include "data/sublattice_tables.hpp"
#include "platform/record_io.hpp"

namespace qv {
namespace {

// Constituent numbers a parameter of phase p may name: its phase-wide sublattice constituents.
int addressable_constituents(int p)
{
    int count = sublattice_table.sublattice_count[p];
    if (count < 1 || count > kMaxSublattices) return 0;
    return sublattice_table.sublattice_cumulative_count(p, count);
}

int excess_terms()
{
    const int n = excess_parameter_data.excess_term_count;
    return n < 0 ? 0 : n;
}

void fail_magnetic(std::int32_t k)
{
    loaded_system.read_failure_context.block_status = 1;
    loaded_system.read_failure_context.magnetic_parameter_number = k;
}

void fail_excess(std::int32_t k)
{
    loaded_system.read_failure_context.block_status = 1;
    loaded_system.read_failure_context.excess_parameter_number = k;
}

// Reads the coefficients of term `number`: n, or 2n for a code of 100 or more.
bool read_term(std::int32_t unit, int number, bool two_sets)
{
    ReadStatement statement(unit, binary_read());
    const int n = excess_terms();
    for (int i = 1; i <= n; ++i) {
        if (statement.real(&loaded_system.excess_parameter_data.parameter_coefficient(number, i)) != IoResult::ok) return false;
    }
    if (two_sets) {
        for (int i = 1; i <= n; ++i) {
            if (statement.real(&loaded_system.excess_parameter_data.parameter_coefficient(number, kGibbsTermColumns + i)) !=
                IoResult::ok) {
                return false;
            }
        }
    }
    return statement.status() == IoResult::ok;
}

// A ternary parameter given with one term stands for three equal terms.
void copy_first_term(int k, bool two_sets)
{
    const int columns = two_sets ? kParameterCoefficients : kGibbsTermColumns;
    for (int copy = k + 1; copy <= k + 2; ++copy) {
        for (int i = 1; i <= columns; ++i) {
            loaded_system.excess_parameter_data.parameter_coefficient(copy, i) = loaded_system.excess_parameter_data.parameter_coefficient(k, i);
        }
    }
}

bool listed_in_sublattice_order(int p, int number, int m)
{
    std::int32_t list[kMaxParameterEntries] = {};
    for (int i = 1; i <= m; ++i) list[i - 1] = excess_parameter_data.parameter_constituents(number, i);
    return in_sublattice_order(p, list, m);
}

// Whether the first m numbers of list `number` of the table are constituents 1..addressable,
// none named twice: a term of one constituent with itself has no form.
template <class Table>
bool distinct_constituents(const Table& table, int number, int m, int addressable)
{
    for (int i = 1; i <= m; ++i) {
        const int c = table(number, i);
        if (c < 1 || c > addressable) return false;
        for (int k = 1; k < i; ++k) {
            if (table(number, k) == c) return false;
        }
    }
    return true;
}

// A " SUBM"/" SUBK " list of 2m integers. A power term (entry 2m - 1 not 0) names two
// sublattice-1 and two sublattice-2 constituents and their four exponents; a pair term names
// m - 1 constituents of one sublattice, their exponents, a 0 and the constituent of the other
// sublattice. Exponents are any integers.
bool pair_fraction_list_fits(int p, int number, int m)
{
    const auto& data = excess_parameter_data;
    const int first = sublattice_table.sublattice_constituent_count(p, 1);
    const int all = addressable_constituents(p);
    auto on = [&](int i, int s) {
        const int c = data.parameter_constituents(number, i);
        return s == 1 ? c >= 1 && c <= first : c > first && c <= all;
    };
    if (sublattice_table.sublattice_count[p] != 2) return false;
    if (m == 1) {
        // Names no interaction; the loop passes over it.
        for (int i = 1; i <= 2; ++i) {
            const int c = data.parameter_constituents(number, i);
            if (c < 0 || c > all) return false;
        }
        return true;
    }
    if (data.parameter_constituents(number, 2 * m - 1) != 0) {
        return m == 4 && on(1, 1) && on(2, 1) && on(3, 2) && on(4, 2);
    }
    const int s = data.parameter_constituents(number, 1) > first ? 2 : 1;
    for (int i = 1; i <= m - 1; ++i) {
        if (!on(i, s)) return false;
    }
    return on(2 * m, 3 - s);
}

// Species pairs (first number 0 or below, then the second label and the term count) belong to
// the general sublattice loop, which alone gives them a meaning.
bool takes_species_pairs(int p)
{
    return model_kind(p).in(ModelGroup::sub) && !model_kind(p).is_plain(ModelFamily::subi) && !phase_attributes.pair_fraction_phase[p];
}

// Registers interaction parameter `number` of phase p and tells whether its list fits the phase.
bool list_fits(int p, int number, int m, bool redlich_kister, int addressable)
{
    const auto& data = excess_parameter_data;
    if (data.parameter_constituents(number, 1) < 1 && takes_species_pairs(p)) {
        register_unordered_parameter(p, number, m);
        return m == 2;
    }
    if (!distinct_constituents(data.parameter_constituents, number, m, addressable)) return false;
    if (redlich_kister) {
        // Binary, ternary and quaternary forms only.
        loaded_system.parameter_index_tables.parameter_kind[number] = m + 1;
        return m >= 2 && m <= 4;
    }
    if (m >= 3 && listed_in_sublattice_order(p, number, m)) {
        register_excess_parameter(p, number, RegisteredParameter::interaction, m);
        return registered_list_fits(p, number, m, RegisteredList::ordered);
    }
    register_unordered_parameter(p, number, m);
    return registered_list_fits(p, number, m, RegisteredList::unordered);
}

void read_pair_fraction_parameters(int p, std::int32_t* k, std::int32_t unit)
{
    auto& data = loaded_system.excess_parameter_data;
    for (;;) {
        std::int32_t code = 0;
        {
            ReadStatement statement(unit, binary_read());
            if (statement.integer(&code) != IoResult::ok) return fail_excess(*k);
        }
        if (code < 1) {
            loaded_system.read_failure_context.block_status = code;
            return;
        }
        const int number = *k;
        const int m = code % 100;
        if (number > kMaxParameterNumber || m < 1 || 2 * m > kMaxParameterEntries) return fail_excess(number);
        data.parameter_type_code[number] = code;
        ReadStatement statement(unit, binary_read());
        for (int i = 1; i <= 2 * m; ++i) {
            if (statement.integer(&data.parameter_constituents(number, i)) != IoResult::ok) return fail_excess(number);
        }
        if (!pair_fraction_list_fits(p, number, m)) return fail_excess(number);
        const int n = excess_terms();
        const int sets = code >= 100 ? 2 : 1;
        for (int set = 0; set < sets; ++set) {
            for (int i = 1; i <= n; ++i) {
                if (statement.real(&data.parameter_coefficient(number, set * kGibbsTermColumns + i)) != IoResult::ok) {
                    return fail_excess(number);
                }
            }
        }
        register_excess_parameter(p, number, RegisteredParameter::subm_subk, m);
        *k = number + 1;
    }
}

}  // namespace

void read_magnetic_block(int p, std::int32_t* k, std::int32_t unit)
{
    auto& data = loaded_system.excess_parameter_data;
    const int addressable = addressable_constituents(p);
    for (;;) {
        const int number = *k;
        std::int32_t n = 0;
        {
            ReadStatement statement(unit, binary_read());
            if (statement.integer(&n) != IoResult::ok) return fail_magnetic(number);
        }
        if (n == 0) {
            loaded_system.read_failure_context.block_status = 0;
            return;
        }
        if (n < 0 || n + 1 > kMaxParameterEntries || number < 1 || number > kMaxMagneticNumber) {
            return fail_magnetic(number);
        }
        data.magnetic_constituent_count[number] = n;
        std::int32_t terms = 0;
        {
            ReadStatement statement(unit, binary_read());
            for (int i = 1; i <= n; ++i) {
                if (statement.integer(&data.magnetic_constituents(number, i)) != IoResult::ok) {
                    return fail_magnetic(number);
                }
            }
            if (statement.integer(&terms) != IoResult::ok) return fail_magnetic(number);
        }
        if (!distinct_constituents(data.magnetic_constituents, number, n, addressable)) return fail_magnetic(number);
        if (terms < 1 || terms > kMaxMagneticCoefficients - number) return fail_magnetic(number);
        data.magnetic_constituents(number, n + 1) = terms;

        if (phase_attributes.sublattice_phase[p]) {
            // Registered as a list in sublattice order, which it must then be.
            std::int32_t list[kMaxParameterEntries] = {};
            for (int i = 1; i <= n; ++i) list[i - 1] = data.magnetic_constituents(number, i);
            if (!in_sublattice_order(p, list, n)) return fail_magnetic(number);
            register_excess_parameter(p, number, RegisteredParameter::magnetic, n);
            if (!registered_list_fits(p, number, n, RegisteredList::magnetic)) return fail_magnetic(number);
        } else {
            // Binary, ternary and quaternary forms only.
            if (n < 2 || n > 4) return fail_magnetic(number);
            loaded_system.parameter_index_tables.magnetic_kind[number] = n + 1;
        }
        for (int t = number; t < number + terms; ++t) {
            ReadStatement statement(unit, binary_read());
            if (statement.real(&data.magnetic_value_1[t]) != IoResult::ok ||
                statement.real(&data.magnetic_value_2[t]) != IoResult::ok) {
                return fail_magnetic(number);
            }
        }
        if (parameter_index_tables.magnetic_kind[number] == 4 && terms == 2) return fail_magnetic(number);
        if (parameter_index_tables.magnetic_kind[number] == 4 && terms == 1) {
            terms = 3;
            if (terms > kMaxMagneticCoefficients - number) return fail_magnetic(number);
            for (int t = number + 1; t <= number + 2; ++t) {
                data.magnetic_value_1[t] = data.magnetic_value_1[number];
                data.magnetic_value_2[t] = data.magnetic_value_2[number];
            }
            data.magnetic_constituents(number, n + 1) = terms;
        }
        *k = number + terms;
    }
}

void read_excess_parameters(int p, std::int32_t* k, std::int32_t unit)
{
    if (phase_attributes.pair_fraction_phase[p]) return read_pair_fraction_parameters(p, k, unit);

    auto& data = loaded_system.excess_parameter_data;
    const int addressable = addressable_constituents(p);
    const bool redlich_kister = model_kind(p).is(ModelFamily::rkmp);
    for (;;) {
        const int number = *k;
        std::int32_t code = 0;
        {
            ReadStatement statement(unit, binary_read());
            if (statement.integer(&code) != IoResult::ok) return fail_excess(number);
        }
        if (code < 1) {
            loaded_system.read_failure_context.block_status = code;
            return;
        }
        const int m = code % 100;
        if (number < 1 || number > kMaxParameterNumber || m < 1 || m + 1 > kMaxParameterEntries) {
            return fail_excess(number);
        }
        data.parameter_type_code[number] = code;
        std::int32_t terms = 0;
        {
            ReadStatement statement(unit, binary_read());
            for (int i = 1; i <= m; ++i) {
                std::int32_t& constituent = data.parameter_constituents(number, i);
                if (statement.integer(&constituent) != IoResult::ok) return fail_excess(number);
            }
            if (statement.integer(&terms) != IoResult::ok) return fail_excess(number);
        }
        if (terms < 1 || terms > kMaxExcessCoefficients - number) return fail_excess(number);
        data.parameter_constituents(number, m + 1) = terms;
        if (!list_fits(p, number, m, redlich_kister, addressable)) return fail_excess(number);

        const bool two_sets = code >= 100;
        for (int t = number; t < number + terms; ++t) {
            if (!read_term(unit, t, two_sets)) return fail_excess(number);
        }
        // A ternary form takes three consecutive values: one term stands for three equal ones,
        // and two would leave the third to the next parameter.
        if (ternary_form(p, parameter_index_tables.parameter_kind[number])) {
            if (terms == 2) return fail_excess(number);
            if (terms == 1) {
                terms = 3;
                if (terms > kMaxExcessCoefficients - number) return fail_excess(number);
                copy_first_term(number, code > 100);
                data.parameter_constituents(number, m + 1) = terms;
            }
        }
        *k = number + terms;
    }
}

}  // namespace qv
