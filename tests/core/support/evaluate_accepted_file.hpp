// A few calculations and result queries on whatever system was just read: what the fuzzer does
// with every file the reader accepts, and what the test of its crashers repeats.
#pragma once

#include <cstdint>

#include "quorvin/tq.h"

namespace qv::testing {

// Outcomes a calculation or a query may report on arbitrary data: success, or a numbered error
// of the option (a model not built), name (statuses), input, index, result or failed-calculation
// classes.
inline bool documented_evaluation_outcome(std::int32_t info)
{
    return info == 0 || (info >= 201 && info <= 204) || (info >= 301 && info <= 312) || (info >= 401 && info <= 407) ||
           (info >= 501 && info <= 517) || (info >= 601 && info <= 610) || (info >= 701 && info <= 799);
}

// Gives every system component 1 mol, calculates at three temperatures and reads the amounts,
// activities and potentials of every phase and constituent and the system's G; returns false at
// the first outcome that is not documented.
inline bool evaluate_accepted_file()
{
    std::int32_t info = 0;
    std::int32_t number = 0;
    const std::int32_t none = 0;
    TQREMC(&none, &info);
    std::int32_t components = 0;
    TQNOSC(&components, &info);
    if (info != 0) return false;
    for (std::int32_t k = 1; k <= components; ++k) {
        const double amount = 1.0;
        TQSETC("IA", 2, &none, &k, &amount, &number, &info);
        if (!documented_evaluation_outcome(info)) return false;
    }
    std::int32_t phases = 0;
    TQNOP(&phases, &info);
    if (info != 0) return false;
    for (double t : {600.0, 1200.0, 2500.0}) {
        TQSETC("T", 1, &none, &none, &t, &number, &info);
        if (!documented_evaluation_outcome(info)) return false;
        const double vals[2] = {0.0, 0.0};
        TQCE(" ", 1, &none, &none, vals, &info);
        if (!documented_evaluation_outcome(info)) return false;
        if (info != 0) continue;
        double v = 0.0;
        TQGETR("G", 1, &none, &none, &v, &info);
        if (!documented_evaluation_outcome(info)) return false;
        for (std::int32_t p = 1; p <= phases; ++p) {
            TQGETR("A", 1, &p, &none, &v, &info);
            if (!documented_evaluation_outcome(info)) return false;
            std::int32_t constituents = 0;
            TQNOPC(&p, &constituents, &info);
            if (info != 0) continue;
            for (std::int32_t j = 1; j <= constituents; ++j) {
                TQGETR("AC", 2, &p, &j, &v, &info);
                if (!documented_evaluation_outcome(info)) return false;
                TQGETR("MU", 2, &p, &j, &v, &info);
                if (!documented_evaluation_outcome(info)) return false;
            }
        }
    }
    return true;
}

}  // namespace qv::testing
