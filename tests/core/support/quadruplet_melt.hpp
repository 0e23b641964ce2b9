// The copper oxysulfide melt of oxysulfide_melt.dat, a quadruplet liquid (Cu+, Cu+2)(O-2, S-2),
// loaded and evaluated at a temperature, as " SUBG" or as the same phase written as " SUBQ".
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "datafile.hpp"
#include "model_fixture.hpp"

namespace qv::testing {

inline constexpr int kMeltPhase = 2;  // after the gas

// The " SUBQ" form: no phase value, and after each pair's model record its own value.
inline std::string subq_melt_text()
{
    std::ifstream in(data_file("oxysulfide_melt.dat"));
    std::ostringstream out;
    const char* pair_values[] = {"0.6887", "1.2", "2.4", "3.0"};
    int pair = 0;
    bool after_model = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "SUBG") {
            out << "SUBQ\n";
            after_model = true;
            continue;
        }
        if (after_model) {  // the phase value of " SUBG"
            after_model = false;
            continue;
        }
        out << line << "\n";
        if (pair < 4 && (line.rfind("2.0 1.0 ", 0) == 0 || line.rfind("1.0 1.0 ", 0) == 0)) out << pair_values[pair++] << "\n";
    }
    return out.str();
}

// Reads the melt's data-file and leaves the standard energies and parameter values at t.
inline void load_oxysulfide_melt(bool subq, double t)
{
    static ScratchDirectory scratch;
    std::string path = data_file("oxysulfide_melt.dat");
    if (subq) {
        path = scratch.file("oxysulfide_melt_subq.dat");
        std::ofstream(path) << subq_melt_text();
    }
    read_at(path, t);
    ASSERT_EQ(compute_standard_gibbs_energies(kEvalIteration, 1, system_counts.species_count), ModelStatus::ok);
}

}  // namespace qv::testing
