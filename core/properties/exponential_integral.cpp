// E1 by its power series up to x = 1 and by its continued fraction above.
#include "properties/exponential_integral.hpp"

#include <cmath>

#include "models/model_records.hpp"
#include "properties/property_work.hpp"

namespace qv {

namespace {

constexpr double kEulerGamma = 0.577215664901533;
constexpr double kTolerance = 1e-15;
constexpr int kMaxTerms = 1000;  // a NaN argument would otherwise never meet the tolerance

// E1(x) = e^-x / (x + 1 - 1/(x + 3 - 4/(x + 5 - ...))) by the modified Lentz method.
double e1_continued_fraction(double x)
{
    constexpr double kTiny = 1e-300;
    double f = x + 1.0;
    double c = f;
    double d = 0.0;
    for (int k = 1; k <= kMaxTerms; ++k) {
        const double a = -static_cast<double>(k) * k;
        const double b = x + 2.0 * k + 1.0;
        d = b + a * d;
        if (d == 0.0) d = kTiny;
        d = 1.0 / d;
        c = b + a / c;
        if (c == 0.0) c = kTiny;
        const double delta = c * d;
        f *= delta;
        if (std::fabs(delta - 1.0) <= kTolerance) break;
    }
    return std::exp(-x) / f;
}

}  // namespace

void compute_exponential_integral(const ModelRecords& rec, double x)
{
    SpeciesPropertyWork& w = rec.species_property_work;
    if (x <= 1.0) {
        double sum = 0.0;
        double derivative_sum = 0.0;
        double power = 1.0;      // x^k / k!
        double alternating = 1.0;  // (-x)^(k-1) / k!
        for (int k = 1; k <= kMaxTerms; ++k) {
            power *= x / k;
            if (k > 1) alternating *= -x;
            alternating /= (k > 1) ? k : 1;
            const double term = ((k % 2 == 1) ? power : -power) / k;
            sum += term;
            derivative_sum += alternating;
            if (std::fabs(term) <= kTolerance) break;
        }
        w.e1_value = -kEulerGamma - std::log(x) + sum;
        w.e1_derivative = derivative_sum - 1.0 / x;
        return;
    }
    w.e1_value = e1_continued_fraction(x);
    w.e1_derivative = (e1_continued_fraction(x + 1e-5) - e1_continued_fraction(x - 1e-5)) * 49999.99999999999;
}

}  // namespace qv
