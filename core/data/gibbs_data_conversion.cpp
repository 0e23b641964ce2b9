// Conversion between Gibbs-energy coefficients and H298, S298, heat capacities and transitions.
//
// G form of a range: G = c1 + c2 T + c3 T lnT + c4 T^2 + c5 T^3 + c6/T + sum x_t T^e_t (x_t lnT
// for e_t = 0 or 99). Cp form: Cp = a + b T + c T^2 + d/T^2 + sum y_t T^(e_t - 1) (y_t/T for
// e_t = 0 or 99). H = G - T dG/dT and S = -dG/dT give a = -c3, b = -2 c4, c = -6 c5, d = -2 c6,
// y_t = x_t e_t (1 - e_t), and H = c1 + h(T), S = s(T) + a - c2 with h and s as below.
#include "data/gibbs_data_conversion.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/cp_form_data.hpp"
#include "data/loaded_system.hpp"

namespace qv {

namespace {

constexpr double kReferenceTemperature = 298.15;
constexpr double kReferenceLogTemperature = 5.69759671556912;
constexpr double kReferenceTemperatureSquared = 88893.4225;

bool is_log_term(double exponent) { return exponent == 0.0 || exponent == 99.0; }

void set_conversion_temperature(double t)
{
    cp_form_data.conversion_temperature = t;
    cp_form_data.conversion_log_temperature = std::log(t);
    cp_form_data.conversion_temperature_squared = t * t;
}

void set_reference_temperature()
{
    cp_form_data.conversion_temperature = kReferenceTemperature;
    cp_form_data.conversion_log_temperature = kReferenceLogTemperature;
    cp_form_data.conversion_temperature_squared = kReferenceTemperatureSquared;
}

// The slot's ranges must lie inside the range table; the callers check the counts when they
// read them, this guards the conversion against any other caller.
bool slot_ranges_valid(int slot, int* first, int* n)
{
    if (slot < 1 || slot > kMaxSlots) return false;
    *first = species_thermo_data.first_range[slot];
    *n = species_thermo_data.range_count[slot];
    return *n >= 1 && *n <= kMaxRangesPerConstituent && *first >= 1 && *first + *n - 1 <= kMaxRanges;
}

// First range above 298.15 K, else the first.
int anchor_range(int first, int n)
{
    for (int k = 1; k <= n; ++k) {
        if (species_thermo_data.range_upper_temperature[first + k - 1] > kReferenceTemperature) return k;
    }
    return 1;
}

int extra_terms(int r)
{
    const int m = species_thermo_data.extra_term_count[r];
    return m < 0 ? 0 : (m > kMaxExtraTerms ? kMaxExtraTerms : m);
}

double range_enthalpy(int r, int k) { return species_thermo_data.gibbs_coefficient(r, 1) + range_enthalpy_function(r, k); }

}  // namespace

double range_enthalpy_function(int r, int k)
{
    const double t = cp_form_data.conversion_temperature;
    const double ln_t = cp_form_data.conversion_log_temperature;
    const double t2 = cp_form_data.conversion_temperature_squared;
    const double a = cp_form_data.cp_coefficient(1, k);
    const double b = cp_form_data.cp_coefficient(2, k);
    const double c = cp_form_data.cp_coefficient(3, k);
    const double d = cp_form_data.cp_coefficient(4, k);
    double h = a * t + b * t2 / 2.0 + c * t2 * t / 3.0 - d / t;
    for (int i = 1; i <= extra_terms(r); ++i) {
        const double y = cp_form_data.cp_extra_coefficient(i, k);
        if (y == 0.0) continue;
        const double e = species_thermo_data.extra_term_exponent(r, i);
        h += is_log_term(e) ? y * (ln_t - 1.0) : y * std::pow(t, e) / e;
    }
    return h;
}

double range_entropy_function(int r, int k)
{
    const double t = cp_form_data.conversion_temperature;
    const double ln_t = cp_form_data.conversion_log_temperature;
    const double t2 = cp_form_data.conversion_temperature_squared;
    const double a = cp_form_data.cp_coefficient(1, k);
    const double b = cp_form_data.cp_coefficient(2, k);
    const double c = cp_form_data.cp_coefficient(3, k);
    const double d = cp_form_data.cp_coefficient(4, k);
    double s = a * ln_t + b * t + (c * t2 - d / t2) / 2.0;
    for (int i = 1; i <= extra_terms(r); ++i) {
        const double y = cp_form_data.cp_extra_coefficient(i, k);
        if (y == 0.0) continue;
        const double e = species_thermo_data.extra_term_exponent(r, i);
        if (is_log_term(e)) {
            s -= y / t;
        } else if (e == 1.0) {
            s += y * ln_t;  // a constant Cp term; y T^0 / 0 would divide by zero
        } else {
            s += y * std::pow(t, e - 1.0) / (e - 1.0);
        }
    }
    return s;
}

void derive_cp_coefficients(int r, int k)
{
    cp_form_data.cp_coefficient(1, k) = -species_thermo_data.gibbs_coefficient(r, 3);
    cp_form_data.cp_coefficient(2, k) = -2.0 * species_thermo_data.gibbs_coefficient(r, 4);
    cp_form_data.cp_coefficient(3, k) = -6.0 * species_thermo_data.gibbs_coefficient(r, 5);
    cp_form_data.cp_coefficient(4, k) = -2.0 * species_thermo_data.gibbs_coefficient(r, 6);
    const int m = extra_terms(r);
    for (int i = 1; i <= kMaxExtraTerms; ++i) {
        double y = 0.0;
        const double x = species_thermo_data.extra_term_coefficient(r, i);
        if (i <= m && x != 0.0) {
            const double e = species_thermo_data.extra_term_exponent(r, i);
            y = is_log_term(e) ? x : x * e * (1.0 - e);
        }
        cp_form_data.cp_extra_coefficient(i, k) = y;
    }
}

void convert_species_gibbs_data(int slot, int direction)
{
    int first = 0;
    int n = 0;
    if (!slot_ranges_valid(slot, &first, &n)) return;
    set_reference_temperature();
    const int anchor = anchor_range(first, n);

    if (direction != 1) {
        const int r_anchor = first + anchor - 1;
        derive_cp_coefficients(r_anchor, anchor);
        double h298 = range_enthalpy(r_anchor, anchor);
        if (std::fabs(h298) < 0.001) h298 = 0.0;
        double s298 = range_entropy_function(r_anchor, anchor) + cp_form_data.cp_coefficient(1, anchor) -
                      species_thermo_data.gibbs_coefficient(r_anchor, 2);
        if (std::fabs(s298) < 1e-05) s298 = 0.0;
        cp_form_data.reference_enthalpy = h298;
        cp_form_data.reference_entropy = s298;
        if (n == 1) return;
        double h_below = 0.0;  // H of the previous range at its upper temperature
        for (int k = 1; k <= n; ++k) {
            const int r = first + k - 1;
            derive_cp_coefficients(r, k);
            if (k >= 2) {
                double jump = range_enthalpy(r, k) - h_below;
                if (std::fabs(jump) < 0.1) jump = 0.0;
                cp_form_data.transition_enthalpy[k - 1] = jump;
            }
            set_conversion_temperature(species_thermo_data.range_upper_temperature[r]);
            h_below = range_enthalpy(r, k);
        }
        return;
    }

    // Constants A_k, B_k of H_k = A_k + h_k and S_k = B_k + s_k, fixed at the anchor range by
    // H298 and S298 and carried across each upper temperature T_k with the jump dH_k and dH_k/T_k.
    double a_k = cp_form_data.reference_enthalpy - range_enthalpy_function(first + anchor - 1, anchor);
    double b_k = cp_form_data.reference_entropy - range_entropy_function(first + anchor - 1, anchor);
    for (int k = anchor - 1; k >= 1; --k) {
        const int r = first + k - 1;
        const double t = species_thermo_data.range_upper_temperature[r];
        const double jump = cp_form_data.transition_enthalpy[k];
        set_conversion_temperature(t);
        a_k = a_k + range_enthalpy_function(r + 1, k + 1) - jump - range_enthalpy_function(r, k);
        b_k = b_k + range_entropy_function(r + 1, k + 1) - jump / t - range_entropy_function(r, k);
    }

    for (int k = 1; k <= n; ++k) {
        const int r = first + k - 1;
        if (k >= 2) {
            const double t = species_thermo_data.range_upper_temperature[r - 1];
            const double jump = cp_form_data.transition_enthalpy[k - 1];
            set_conversion_temperature(t);
            a_k = a_k + range_enthalpy_function(r - 1, k - 1) + jump - range_enthalpy_function(r, k);
            b_k = b_k + range_entropy_function(r - 1, k - 1) + jump / t - range_entropy_function(r, k);
        }
        const int m = extra_terms(r);
        for (int column = 4; column <= kGibbsTermColumns + m; ++column) {
            loaded_system.species_thermo_data.gibbs_coefficient(r, column) = 0.0;
        }
        const double a = cp_form_data.cp_coefficient(1, k);
        const double b = cp_form_data.cp_coefficient(2, k);
        const double c = cp_form_data.cp_coefficient(3, k);
        const double d = cp_form_data.cp_coefficient(4, k);
        loaded_system.species_thermo_data.gibbs_coefficient(r, 1) = a_k;
        loaded_system.species_thermo_data.gibbs_coefficient(r, 2) = a - b_k;
        loaded_system.species_thermo_data.gibbs_coefficient(r, 3) = -a;
        if (b != 0.0) loaded_system.species_thermo_data.gibbs_coefficient(r, 4) = -b / 2.0;
        if (c != 0.0) loaded_system.species_thermo_data.gibbs_coefficient(r, 5) = -c / 6.0;
        if (d != 0.0) loaded_system.species_thermo_data.gibbs_coefficient(r, 6) = -d / 2.0;
        for (int i = 1; i <= m; ++i) {
            const double y = cp_form_data.cp_extra_coefficient(i, k);
            if (y == 0.0) continue;
            const double e = species_thermo_data.extra_term_exponent(r, i);
            if (e == 1.0) {
                // A constant Cp term has no power form of its own: it joins a.
                loaded_system.species_thermo_data.gibbs_coefficient(r, 2) += y;
                loaded_system.species_thermo_data.gibbs_coefficient(r, 3) -= y;
                continue;
            }
            loaded_system.species_thermo_data.extra_term_coefficient(r, i) = is_log_term(e) ? y : y / ((1.0 - e) * e);
        }
    }
}

}  // namespace qv
