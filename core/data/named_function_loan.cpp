// The loan of a constituent's data slot and of the first global ranges to one named function.
#include "data/named_function_loan.hpp"

#include <algorithm>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"
#include "data/named_functions.hpp"

namespace qv {

NamedFunctionLoan::NamedFunctionLoan(int f, LentExtraTerms extra) : slot_(f)
{
    const auto& functions = named_function_data;
    const auto& counts = function_reference_table.function_range_count;
    auto& thermo = loaded_system.species_thermo_data;
    // Functions lie back to back in the range list, so the start of f is the sum of the counts
    // before it. With counts 2 and 3 for functions 1 and 2, function 3 gets offset 5 and its range
    // 1 is entry 6; function 1 gets offset 0.
    for (int i = 1; i < f; ++i) offset_ += counts[i];
    // The reader keeps every function within 20 ranges and all within the list; the clamps keep
    // a damaged count from reaching past either.
    n_ = std::clamp(counts[f], 0, std::max(0, std::min(kMaxRangesPerConstituent, kMaxFunctionRanges - offset_)));

    // Global ranges 1..n normally hold the loaded system's own data. Until the destructor runs,
    // whatever else refers to those ranges reads the function's values.
    saved_first_range_ = thermo.first_range[slot_];
    saved_range_count_ = thermo.range_count[slot_];
    thermo.first_range[slot_] = 1;
    thermo.range_count[slot_] = n_;
    for (int r = 1; r <= n_; ++r) {
        SavedRange& saved = saved_[static_cast<std::size_t>(r - 1)];
        for (int c = 1; c <= kRangeCoefficients; ++c) saved.coefficient[static_cast<std::size_t>(c - 1)] = thermo.gibbs_coefficient(r, c);
        for (int t = 1; t <= kMaxExtraTerms; ++t) saved.exponent[static_cast<std::size_t>(t - 1)] = thermo.extra_term_exponent(r, t);
        saved.upper_temperature = thermo.range_upper_temperature[r];
        saved.extra_term_count = thermo.extra_term_count[r];

        const int source = offset_ + r;
        for (int c = 1; c <= kRangeCoefficients; ++c) thermo.gibbs_coefficient(r, c) = functions.function_range_coefficient(source, c);
        // The count is the position of the last non-zero term, not how many there are: with terms
        // 1 and 3 non-zero and 2 zero it becomes 3, and exponent 2 reads 1.
        int last = extra == LentExtraTerms::at_least_one ? 1 : 0;
        for (int t = 1; t <= kMaxExtraTerms; ++t) {
            const bool used = thermo.extra_term_coefficient(r, t) != 0.0;
            thermo.extra_term_exponent(r, t) = used ? functions.function_range_exponent(source, t) : 1.0;
            if (used) last = t;
        }
        thermo.extra_term_count[r] = last;
        thermo.range_upper_temperature[r] = functions.function_range_upper_temperature[source];
    }
}

// Changes made to the lent ranges are lost here unless store_into_function ran first. Loans that
// overlap in time must end in reverse order, since the later one saved the earlier one's lent
// values.
NamedFunctionLoan::~NamedFunctionLoan()
{
    auto& thermo = loaded_system.species_thermo_data;
    for (int r = 1; r <= n_; ++r) {
        const SavedRange& saved = saved_[static_cast<std::size_t>(r - 1)];
        for (int c = 1; c <= kRangeCoefficients; ++c) thermo.gibbs_coefficient(r, c) = saved.coefficient[static_cast<std::size_t>(c - 1)];
        for (int t = 1; t <= kMaxExtraTerms; ++t) thermo.extra_term_exponent(r, t) = saved.exponent[static_cast<std::size_t>(t - 1)];
        thermo.range_upper_temperature[r] = saved.upper_temperature;
        thermo.extra_term_count[r] = saved.extra_term_count;
    }
    thermo.first_range[slot_] = saved_first_range_;
    thermo.range_count[slot_] = saved_range_count_;
}

// Works only while the loan lives, and writes the n_ ranges fixed at construction; neither the
// function's range count nor the extra-term counts go back.
void NamedFunctionLoan::store_into_function() const
{
    auto& functions = loaded_system.named_function_data;
    const auto& thermo = species_thermo_data;
    for (int r = 1; r <= n_; ++r) {
        const int target = offset_ + r;
        for (int c = 1; c <= kRangeCoefficients; ++c) functions.function_range_coefficient(target, c) = thermo.gibbs_coefficient(r, c);
        // An exponent the loan set to 1 for a zero coefficient returns as 1, replacing the
        // function's earlier value.
        for (int t = 1; t <= kMaxExtraTerms; ++t) functions.function_range_exponent(target, t) = thermo.extra_term_exponent(r, t);
        functions.function_range_upper_temperature[target] = thermo.range_upper_temperature[r];
    }
}

}  // namespace qv
