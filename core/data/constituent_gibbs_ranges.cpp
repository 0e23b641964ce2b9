// Reader of one constituent's temperature ranges, in the Gibbs-energy or the heat-capacity form.
#include "data/constituent_gibbs_ranges.hpp"

#include "data/data_model.hpp"
#include "data/datafile_input.hpp"
#include "data/loaded_system.hpp"
#include "platform/record_io.hpp"
#include "data/cp_form_data.hpp"
#include "data/gibbs_data_conversion.hpp"

namespace qv {
namespace {

// Loads one constituent's temperature ranges into the shared range table, first clearing them and
// then picking one of two record layouts by type_form. The Gibbs layout stores its coefficients
// straight into the table. The heat-capacity layout gathers them in cp_form_data and has
// cp_form_to_gibbs_data convert them after the last range. Any refusal comes back as false to
// read_species_gibbs_ranges, which passes it through failed() so that range_total ends at 0.
bool failed()
{
    loaded_system.species_thermo_data.range_total = 0;
    return false;
}

// An extra term of exponent 0 or 1 is a plain coefficient term: it joins coefficient 1 or 2.
void fold_extra_terms(int r)
{
    auto& ranges = loaded_system.species_thermo_data;
    double s0 = 0.0;
    double s1 = 0.0;
    // A term with coefficient 5 and exponent 0 adds 5 to coefficient 1 and is left as coefficient
    // 0, exponent 1, so it cannot be counted twice.
    for (int t = 1; t <= ranges.extra_term_count[r]; ++t) {
        double& c = ranges.extra_term_coefficient(r, t);
        double& e = ranges.extra_term_exponent(r, t);
        if (c == 0.0) {
            e = 1.0;
        } else if (e == 0.0) {
            s0 += c;
            c = 0.0;
            e = 1.0;
        } else if (e == 1.0) {
            s1 += c;
            c = 0.0;
        }
    }
    if (s0 != 0.0) ranges.gibbs_coefficient(r, 1) += s0;
    if (s1 != 0.0) ranges.gibbs_coefficient(r, 2) += s1;
}

// The extra-term count m and m pairs (coefficient, exponent) of one read; coefficients go to
// `coefficient(t)`.
template <class Store>
bool read_extra_terms(ReadStatement& statement, int r, Store coefficient)
{
    std::int32_t m = 0;
    if (statement.integer(&m) != IoResult::ok) return false;
    // The count is checked before it is stored, because t indexes the extra-term columns below.
    if (m < 0 || m > kMaxExtraTerms) return false;
    loaded_system.species_thermo_data.extra_term_count[r] = m;
    for (int t = 1; t <= m; ++t) {
        if (statement.real(&coefficient(t)) != IoResult::ok) return false;
        if (statement.real(&loaded_system.species_thermo_data.extra_term_exponent(r, t)) != IoResult::ok) return false;
    }
    return statement.status() == IoResult::ok;
}

bool read_gibbs_form(int j, std::int32_t unit)
{
    auto& ranges = loaded_system.species_thermo_data;
    const int n = ranges.term_count < 0 ? 0 : ranges.term_count;
    // Only forms 4 to 6 have extra terms here, since forms 7 and above go to the heat-capacity
    // reader.
    const bool extra = ranges.type_form[j] >= 4;
    const int first = ranges.first_range[j];
    for (int r = first; r < first + ranges.range_count[j]; ++r) {
        {
            // The inner block ends this statement before the one for the extra terms opens, so the
            // two are separate reads.
            ReadStatement statement(unit, binary_read());
            if (!read_upper_temperature(statement, &ranges.range_upper_temperature[r])) return false;
            for (int k = 1; k <= n; ++k) {
                if (statement.real(&ranges.gibbs_coefficient(r, k)) != IoResult::ok) return false;
            }
        }
        if (extra) {
            ReadStatement statement(unit, binary_read());
            if (!read_extra_terms(statement, r, [&](int t) -> double& { return ranges.extra_term_coefficient(r, t); })) {
                return false;
            }
        }
        fold_extra_terms(r);
    }
    return true;
}

bool read_heat_capacity_form(int j, std::int32_t unit)
{
    auto& ranges = loaded_system.species_thermo_data;
    auto& cp = cp_form_data;
    const bool extra = ranges.type_form[j] >= 10;
    {
        ReadStatement statement(unit, binary_read());
        if (statement.real(&cp.reference_enthalpy) != IoResult::ok) return false;
        if (statement.real(&cp.reference_entropy) != IoResult::ok) return false;
    }
    const int first = ranges.first_range[j];
    const int count = ranges.range_count[j];
    for (int k = 1; k <= count; ++k) {
        // cp_form_data counts ranges from 1 within the constituent, the shared table across all of
        // them: with first = 41, k = 3 is range 43.
        const int r = first + k - 1;
        {
            ReadStatement statement(unit, binary_read());
            if (!read_upper_temperature(statement, &ranges.range_upper_temperature[r])) return false;
            for (int i = 1; i <= 4; ++i) {
                if (statement.real(&cp.cp_coefficient(i, k)) != IoResult::ok) return false;
            }
            // ASCII keeps the transition enthalpy in the same read, binary in its own record.
            if (k < count && !binary_read() && statement.real(&cp.transition_enthalpy[k]) != IoResult::ok) {
                return false;
            }
        }
        if (k < count && binary_read()) {
            ReadStatement statement(unit, true);
            if (statement.real(&cp.transition_enthalpy[k]) != IoResult::ok) return false;
        }
        // The buffer is reused from one constituent to the next, so all six places are cleared
        // even when no extra terms follow.
        for (int t = 1; t <= kMaxExtraTerms; ++t) cp.cp_extra_coefficient(t, k) = 0.0;
        if (extra) {
            ReadStatement statement(unit, binary_read());
            if (!read_extra_terms(statement, r, [&](int t) -> double& { return cp.cp_extra_coefficient(t, k); })) {
                return false;
            }
            // Exponents are stored one above the power of T in Cp: a read power of 2 is kept as 3.
            // A power of 0 is a constant and joins a, leaving an empty term with exponent 1.
            for (int t = 1; t <= ranges.extra_term_count[r]; ++t) {
                double& e = ranges.extra_term_exponent(r, t);
                if (e == 0.0) {
                    cp.cp_coefficient(1, k) += cp.cp_extra_coefficient(t, k);
                    cp.cp_extra_coefficient(t, k) = 0.0;
                }
                e += 1.0;
            }
        }
    }
    cp_form_to_gibbs_data(j);
    return true;
}

}  // namespace

bool read_upper_temperature(ReadStatement& statement, double* t)
{
    double value = 0.0;
    // Written as !(value > 0.0) so that a NaN is refused too; on failure *t keeps its old value.
    if (statement.real(&value) != IoResult::ok || !(value > 0.0)) return false;
    *t = value;
    return true;
}

bool read_species_gibbs_ranges(int j, std::int32_t unit)
{
    auto& ranges = loaded_system.species_thermo_data;
    if (ranges.term_count > kGibbsTermColumns) return failed();
    const int first = ranges.first_range[j];
    // These limits come before the clearing loop, which would otherwise index outside the range
    // table.
    if (first < 1 || ranges.range_total > kMaxRanges || ranges.range_count[j] > kMaxRangesPerConstituent) {
        return failed();
    }
    // The forms without extra terms never write extra_term_count, so they depend on the 0 set
    // here.
    for (int r = first; r <= ranges.range_total; ++r) {
        for (int c = 1; c <= kRangeCoefficients; ++c) ranges.gibbs_coefficient(r, c) = 0.0;
        for (int t = 1; t <= kMaxExtraTerms; ++t) ranges.extra_term_exponent(r, t) = 1.0;
        ranges.extra_term_count[r] = 0;
    }
    const bool ok = ranges.type_form[j] >= 7 ? read_heat_capacity_form(j, unit) : read_gibbs_form(j, unit);
    return ok ? true : failed();
}

}  // namespace qv
