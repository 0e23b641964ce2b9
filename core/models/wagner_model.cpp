// Interaction-coefficient model. Order 1: v x_i; orders 2 to 4: v c x_i1 ... x_im, c being
// (m - 1)! over the factorials of the runs of equal neighbouring indexes; orders 5 and above:
// v x_i^m / m. Each term T of degree m gives dT/dx_j - (m - 1) T to constituent j, the partial
// of n T(x) for a homogeneous T.
#include "models/wagner_model.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "models/model_records.hpp"
#include "platform/codes.hpp"

namespace qv {
namespace {

constexpr int kListedOrders = 4;  // orders whose every index is listed

double factorial(int n)
{
    double f = 1.0;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

}  // namespace

void compute_wagner_model(const ModelRecords& rec, const ModelInputs& in, int p)
{
    const auto& data = rec.excess_parameter_data;
    const auto& x = in.fraction;
    auto& mu = in.potential;
    const int f = rec.phase_table.first_constituent[p];
    const int offset = rec.phase_table.constituent_offset[p];
    const int count = rec.phase_table.last_constituent[p] - offset;
    double sum = 0.0;
    for (int k = data.first_parameter[p]; k >= 1 && k <= data.last_parameter[p]; ++k) {
        const int m = data.parameter_type_code[k] % 100;
        // A code of a multiple of 100 names no order.
        if (m < 1) continue;
        const double v = rec.excess_parameter_values.value[k];
        const int listed = m <= kListedOrders ? m : 1;
        int j[kListedOrders] = {};
        bool named = true;
        for (int i = 0; i < listed; ++i) {
            const int index = data.parameter_constituents(k, i + 1);
            named = named && index >= 1 && index <= count;
            j[i] = offset + index;
        }
        // An index outside the phase names no constituent of it.
        if (!named) continue;
        if (m == 1) {
            mu[j[0]] += v;
            continue;
        }
        if (m > kListedOrders) {
            const double xi = x[j[0]];
            if (!(xi > 0.0)) continue;
            const double log_power = (m - 1) * std::log(xi);
            if (!(log_power > -kLnHuge)) continue;
            const double power = std::exp(log_power);
            mu[j[0]] += v * power;
            sum += (m - 1) * v * power * xi / m;
            continue;
        }
        bool present = true;
        double product = 1.0;
        for (int i = 0; i < m; ++i) {
            present = present && x[j[i]] > 0.0;
            product *= x[j[i]];
        }
        if (!present) continue;
        double runs = 1.0;
        int run = 1;
        for (int i = 1; i <= m; ++i) {
            if (i < m && j[i] == j[i - 1]) {
                ++run;
                continue;
            }
            runs *= factorial(run);
            run = 1;
        }
        const double term = v * factorial(m - 1) / runs * product;
        // dT/dx_i = (times i is named) T / x_i, once for each distinct constituent.
        for (int i = 0; i < m; ++i) {
            bool earlier = false;
            int times = 0;
            for (int l = 0; l < m; ++l) {
                if (j[l] == j[i]) {
                    ++times;
                    earlier = earlier || l < i;
                }
            }
            if (!earlier) mu[j[i]] += times * term / x[j[i]];
        }
        sum += (m - 1) * term;
    }
    for (int jj = f; jj <= rec.phase_table.last_constituent[p]; ++jj) mu[jj] -= sum;
}

}  // namespace qv
