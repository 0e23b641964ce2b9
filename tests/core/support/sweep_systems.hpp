// Two systems whose every constituent has G = a + b T + c T lnT per formula unit, as their
// data-files give it: the certificate's constituent lists of tests that sweep them.
#pragma once

#include <vector>

namespace qv::testing {

struct DataConstituent {
    const char* phase;
    const char* name;
    std::vector<double> stoichiometry;
    double a, b, c;
};

// continuation_fe_ni_o.dat: (Fe+2,Fe+3,Ni+2)(O-2,Va) with two interactions beside six solids and
// a gas of O2 and Ni.
inline const std::vector<DataConstituent> kFeNiO = {
    {"GAS", "O2", {0, 0, 2}, 0.0, -205.15, 0.0},
    {"GAS", "Ni(g)", {0, 1, 0}, 430000.0, -182.0, 0.0},
    {"SPINEL_1", "Fe+2:O-2", {1, 0, 1}, -270000.0, 100.0, -20.0},
    {"SPINEL_1", "Fe+2:Va", {1, 0, 0}, 10000.0, 100.0, -20.0},
    {"SPINEL_1", "Fe+3:O-2", {1, 0, 1}, -250000.0, 100.0, -20.0},
    {"SPINEL_1", "Fe+3:Va", {1, 0, 0}, 12000.0, 100.0, -20.0},
    {"SPINEL_1", "Ni+2:O-2", {0, 1, 1}, -240000.0, 100.0, -20.0},
    {"SPINEL_1", "Ni+2:Va", {0, 1, 0}, 8000.0, 100.0, -20.0},
    {"Fe(s)", "Fe(s)", {1, 0, 0}, 0.0, -27.3, 0.0},
    {"Ni(s)", "Ni(s)", {0, 1, 0}, 0.0, -29.9, 0.0},
    {"NiO(s)", "NiO(s)", {0, 1, 1}, -240000.0, -38.0, 0.0},
    {"FeO(s)", "FeO(s)", {1, 0, 1}, -272000.0, -60.8, 0.0},
    {"Fe3O4(s)", "Fe3O4(s)", {3, 0, 4}, -1118000.0, -146.4, 0.0},
    {"Fe2O3(s)", "Fe2O3(s)", {2, 0, 3}, -824000.0, -87.4, 0.0},
};

// continuation_binary_liquid.dat: an RKMP liquid of A and B, a gas of six species, eight solids.
inline const std::vector<DataConstituent> kBinaryLiquid = {
    {"GAS", "A(g)", {1, 0}, 300000.0, -110.0, 0.0},   {"GAS", "A2(g)", {2, 0}, 430000.0, -180.0, 0.0},
    {"GAS", "B(g)", {0, 1}, 290000.0, -105.0, 0.0},   {"GAS", "B2(g)", {0, 2}, 400000.0, -170.0, 0.0},
    {"GAS", "AB(g)", {1, 1}, 380000.0, -175.0, 0.0},  {"GAS", "A2B(g)", {2, 1}, 520000.0, -230.0, 0.0},
    {"LIQUID", "A(l)", {1, 0}, 0.0, 0.0, 0.0},        {"LIQUID", "B(l)", {0, 1}, 0.0, 0.0, 0.0},
    {"A(s)", "A(s)", {1, 0}, -12000.0, 10.0, 0.0},    {"B(s)", "B(s)", {0, 1}, -14000.0, 10.0, 0.0},
    {"A3B(s)", "A3B(s)", {3, 1}, -80000.0, 50.0, 0.0}, {"A2B(s)", "A2B(s)", {2, 1}, -70000.0, 40.0, 0.0},
    {"AB(s)", "AB(s)", {1, 1}, -56000.0, 30.0, 0.0},  {"AB2(s)", "AB2(s)", {1, 2}, -72000.0, 40.0, 0.0},
    {"AB3(s)", "AB3(s)", {1, 3}, -84000.0, 50.0, 0.0}, {"A2B3(s)", "A2B3(s)", {2, 3}, -135000.0, 80.0, 0.0},
};

}  // namespace qv::testing
