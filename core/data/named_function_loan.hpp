// Lending a named function the data slot of a constituent, so that the conversions of the
// constituents' ranges can read and change it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/capacities.hpp"

namespace qv {

// How the extra-term count of a lent range is set: the number of its last non-zero extra term,
// or that but at least 1 (the data-file writer writes one zero pair for a range without any).
enum class LentExtraTerms { used, at_least_one };

// For the lifetime of the object, function f (1..function_count) occupies the data slot of
// constituent f and the global ranges 1..n (n its range count): the slot's first range and
// range count become 1 and n, and range r holds the coefficients, exponents and upper
// temperature of the function's range r. An exponent whose coefficient is 0 reads 1, and the
// extra-term count of a range follows `extra`. The destructor gives the slot and the ranges
// back, on every path.
class NamedFunctionLoan {
public:
    explicit NamedFunctionLoan(int f, LentExtraTerms extra = LentExtraTerms::used);
    ~NamedFunctionLoan();
    NamedFunctionLoan(const NamedFunctionLoan&) = delete;
    NamedFunctionLoan& operator=(const NamedFunctionLoan&) = delete;

    int slot() const { return slot_; }
    int range_count() const { return n_; }

    // Copies the lent ranges back into the function's place in the function range list.
    void store_into_function() const;

private:
    struct SavedRange {
        std::array<double, kRangeCoefficients> coefficient{};
        std::array<double, kMaxExtraTerms> exponent{};
        double upper_temperature = 0.0;
        std::int32_t extra_term_count = 0;
    };

    int slot_ = 0;
    int offset_ = 0;  // ranges of functions 1..f-1 in the function range list
    int n_ = 0;
    std::int32_t saved_first_range_ = 0;
    std::int32_t saved_range_count_ = 0;
    std::array<SavedRange, kMaxRangesPerConstituent> saved_{};
};

}  // namespace qv
