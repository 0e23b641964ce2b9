// B Pc/(R Tc) = f0(Tr) + omega f1(Tr), Tsonopoulos, AIChE J. 20 (1974) 263, eqs. 5 and 6;
// unlike pairs by the combining rules for Tc, omega, Vc and Zc.
#include "properties/virial_coefficient.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "models/model_records.hpp"

namespace qv {

namespace {

// f0 + omega f1 in powers of tc_over_t = Tc/T.
double reduced_virial(double tc_over_t, double omega)
{
    const double t = tc_over_t;
    const double t5 = t * t * t * t * t;
    const double f0 = 0.1445 - t * (0.330 + t * (0.1385 + t * (0.0121 + t5 * 0.000607)));
    const double f1 = 0.0637 + t * t * (0.331 - t * (0.423 + t5 * 0.008));
    return f0 + omega * f1;
}

double single_constituent(const ModelRecords& rec, int j, double p, double t)
{
    const SpeciesThermoData& d = rec.species_thermo_data;
    const double tc = d.critical_temperature[j];
    const double pc = d.critical_pressure[j];
    if (pc == 0.0) return 0.0;
    return reduced_virial(tc / t, d.acentric_factor[j]) * (p / pc) / (t / tc);
}

}  // namespace

double compute_virial_coefficient(const ModelRecords& rec, int i, int k, double p, double t)
{
    const SpeciesThermoData& d = rec.species_thermo_data;
    const double tc_i = d.critical_temperature[i];
    const double tc_k = d.critical_temperature[k];
    if (tc_i == 0.0 && tc_k == 0.0) return 0.0;
    if (i == k || tc_i == 0.0) return single_constituent(rec, k, p, t);
    if (tc_k == 0.0) return single_constituent(rec, i, p, t);

    const double tc = std::sqrt(std::fabs(tc_i * tc_k));
    const double omega = 0.5 * (d.acentric_factor[i] + d.acentric_factor[k]);
    const double vc_i = d.critical_volume[i];
    const double vc_k = d.critical_volume[k];
    const double v = std::cbrt(std::fabs(vc_i)) + std::cbrt(std::fabs(vc_k));
    if (v == 0.0) return 0.0;
    const double z = t * (d.critical_pressure[i] * vc_i / tc_i + d.critical_pressure[k] * vc_k / tc_k);
    if (z == 0.0) return 0.0;
    // (P/Pc)/(T/Tc) of the pair with Vc = (v/2)^3 and Zc the mean of the two.
    return reduced_virial(tc / t, omega) * p * v * v * v / (4.0 * z);
}

}  // namespace qv
