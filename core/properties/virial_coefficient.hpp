// Second virial coefficient of a pair of gas constituents (Tsonopoulos correlation).
#pragma once

namespace qv {

struct ModelRecords;

// B_ik P / (R T), dimensionless, from the critical data of gas constituents i and k at
// pressure p (bar) and temperature t (K); 0 where the critical data are missing.
[[nodiscard]] double compute_virial_coefficient(const ModelRecords& rec, int i, int k, double p, double t);

}  // namespace qv
