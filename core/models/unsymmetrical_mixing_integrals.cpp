// Chebyshev approximation of J0(x) = (1/x) integral_0^inf [1 + q + q^2/2 - exp(q)] y^2 dy with
// q = -(x/y) exp(-y). Coefficients: C. E. Harvie, PhD thesis, University of California, San Diego
// (1981), as reproduced in K. S. Pitzer (ed.), Activity Coefficients in Electrolyte Solutions,
// 2nd ed. (1991). The published table is laid out in columns: each set below reads down one column.
#include "models/unsymmetrical_mixing_integrals.hpp"

#include <array>
#include <cmath>

namespace qv {
namespace {

constexpr int kTerms = 21;

// a_0 .. a_20 for x <= 1, with z = 4 x^(1/5) - 2.
constexpr std::array<double, kTerms> kSmallArgument = {
    1.925154014814667,  -0.060076477753119, -0.029779077456514, -0.007299499690937, 0.000388260636404,
    0.000636874599598,  0.000036583601823,  -0.000045036975204, -0.000004537895710, 0.000002937706971,
    0.000000396566462,  -0.000000202099617, -0.000000025267769, 0.000000013522610,  0.000000001229405,
    -0.000000000821969, -0.000000000050847, 0.000000000046333,  0.000000000001943,  -0.000000000002563,
    -0.000000000010991,
};

// a_0 .. a_20 for x > 1, with z = (40/9) x^(-1/10) - 22/9.
constexpr std::array<double, kTerms> kLargeArgument = {
    0.628023320520852,  0.462762985338493,  0.150044637187895,  -0.028796057604906, -0.036552745910311,
    -0.001668087945272, 0.006519840398744,  0.001130378079086,  -0.000887171310131, -0.000242107641309,
    0.000087294451594,  0.000034682122751,  -0.000004583768938, -0.000003548684306, -0.000000250453880,
    0.000000216991779,  0.000000080779570,  0.000000004558555,  -0.000000006944757, -0.000000002849257,
    0.000000000237816,
};

}  // namespace

MixingIntegrals compute_mixing_integrals(double x)
{
    MixingIntegrals r;
    if (!(x > 0.0)) return r;
    const double ln_x = std::log(x);
    const bool small = x <= 1.0;
    const double z = small ? 4.0 * std::exp(0.2 * ln_x) - 2.0 : (40.0 / 9.0) * std::exp(-0.1 * ln_x) - 22.0 / 9.0;
    const double dz_dx = small ? 0.8 * std::exp(-0.8 * ln_x) : -(4.0 / 9.0) * std::exp(-1.1 * ln_x);
    const auto& a = small ? kSmallArgument : kLargeArgument;
    // Clenshaw recurrences of the series (b) and of its derivative in z (d), from k = 20 down.
    std::array<double, kTerms + 2> b{};
    std::array<double, kTerms + 2> d{};
    for (int k = kTerms - 1; k >= 0; --k) {
        b[k] = z * b[k + 1] - b[k + 2] + a[k];
        d[k] = b[k + 1] + z * d[k + 1] - d[k + 2];
    }
    r.j0 = 0.25 * x - 1.0 + 0.5 * (b[0] - b[2]);
    r.j1 = 0.25 + 0.5 * (d[0] - d[2]) * dz_dx;
    return r;
}

}  // namespace qv
