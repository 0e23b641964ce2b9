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

void set_conversion_temperature(CpFormData& form, double t)
{
    form.conversion_temperature = t;
    form.conversion_log_temperature = std::log(t);
    form.conversion_temperature_squared = t * t;
}

void set_reference_temperature(CpFormData& form)
{
    form.conversion_temperature = kReferenceTemperature;
    form.conversion_log_temperature = kReferenceLogTemperature;
    form.conversion_temperature_squared = kReferenceTemperatureSquared;
}

// The slot's ranges must lie inside the range table; the callers check the counts when they
// read them, this guards the conversion against any other caller.
bool slot_ranges_valid(const SpeciesThermoData& thermo, int slot, int* first, int* n)
{
    if (slot < 1 || slot > kMaxSlots) return false;
    *first = thermo.first_range[slot];
    *n = thermo.range_count[slot];
    return *n >= 1 && *n <= kMaxRangesPerConstituent && *first >= 1 && *first + *n - 1 <= kMaxRanges;
}

// First range above 298.15 K, else the first.
int anchor_range(const SpeciesThermoData& thermo, int first, int n)
{
    for (int k = 1; k <= n; ++k) {
        if (thermo.range_upper_temperature[first + k - 1] > kReferenceTemperature) return k;
    }
    return 1;
}

int extra_terms(const SpeciesThermoData& thermo, int r)
{
    const int m = thermo.extra_term_count[r];
    return m < 0 ? 0 : (m > kMaxExtraTerms ? kMaxExtraTerms : m);
}

double range_enthalpy(const SpeciesThermoData& thermo, const CpFormData& form, int r, int k)
{
    return thermo.gibbs_coefficient(r, 1) + range_enthalpy_function(thermo, form, r, k);
}

}  // namespace

double range_enthalpy_function(const SpeciesThermoData& thermo, const CpFormData& form, int r, int k)
{
    const double t = form.conversion_temperature;
    const double ln_t = form.conversion_log_temperature;
    const double t2 = form.conversion_temperature_squared;
    const double a = form.cp_coefficient(1, k);
    const double b = form.cp_coefficient(2, k);
    const double c = form.cp_coefficient(3, k);
    const double d = form.cp_coefficient(4, k);
    double h = a * t + b * t2 / 2.0 + c * t2 * t / 3.0 - d / t;
    for (int i = 1; i <= extra_terms(thermo, r); ++i) {
        const double y = form.cp_extra_coefficient(i, k);
        if (y == 0.0) continue;
        const double e = thermo.extra_term_exponent(r, i);
        h += is_log_term(e) ? y * (ln_t - 1.0) : y * std::pow(t, e) / e;
    }
    return h;
}

double range_entropy_function(const SpeciesThermoData& thermo, const CpFormData& form, int r, int k)
{
    const double t = form.conversion_temperature;
    const double ln_t = form.conversion_log_temperature;
    const double t2 = form.conversion_temperature_squared;
    const double a = form.cp_coefficient(1, k);
    const double b = form.cp_coefficient(2, k);
    const double c = form.cp_coefficient(3, k);
    const double d = form.cp_coefficient(4, k);
    double s = a * ln_t + b * t + (c * t2 - d / t2) / 2.0;
    for (int i = 1; i <= extra_terms(thermo, r); ++i) {
        const double y = form.cp_extra_coefficient(i, k);
        if (y == 0.0) continue;
        const double e = thermo.extra_term_exponent(r, i);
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

void derive_cp_coefficients(const SpeciesThermoData& thermo, CpFormData& form, int r, int k)
{
    form.cp_coefficient(1, k) = -thermo.gibbs_coefficient(r, 3);
    form.cp_coefficient(2, k) = -2.0 * thermo.gibbs_coefficient(r, 4);
    form.cp_coefficient(3, k) = -6.0 * thermo.gibbs_coefficient(r, 5);
    form.cp_coefficient(4, k) = -2.0 * thermo.gibbs_coefficient(r, 6);
    const int m = extra_terms(thermo, r);
    for (int i = 1; i <= kMaxExtraTerms; ++i) {
        double y = 0.0;
        const double x = thermo.extra_term_coefficient(r, i);
        if (i <= m && x != 0.0) {
            const double e = thermo.extra_term_exponent(r, i);
            y = is_log_term(e) ? x : x * e * (1.0 - e);
        }
        form.cp_extra_coefficient(i, k) = y;
    }
}

void write_cp_form(const SpeciesThermoData& thermo, CpFormData& form, int slot)
{
    int first = 0;
    int n = 0;
    if (!slot_ranges_valid(thermo, slot, &first, &n)) return;
    set_reference_temperature(form);
    const int anchor = anchor_range(thermo, first, n);
    const int r_anchor = first + anchor - 1;
    derive_cp_coefficients(thermo, form, r_anchor, anchor);
    double h298 = range_enthalpy(thermo, form, r_anchor, anchor);
    if (std::fabs(h298) < 0.001) h298 = 0.0;
    double s298 = range_entropy_function(thermo, form, r_anchor, anchor) + form.cp_coefficient(1, anchor) -
                  thermo.gibbs_coefficient(r_anchor, 2);
    if (std::fabs(s298) < 1e-05) s298 = 0.0;
    form.reference_enthalpy = h298;
    form.reference_entropy = s298;
    if (n == 1) return;
    double h_below = 0.0;  // H of the previous range at its upper temperature
    for (int k = 1; k <= n; ++k) {
        const int r = first + k - 1;
        derive_cp_coefficients(thermo, form, r, k);
        if (k >= 2) {
            double jump = range_enthalpy(thermo, form, r, k) - h_below;
            if (std::fabs(jump) < 0.1) jump = 0.0;
            form.transition_enthalpy[k - 1] = jump;
        }
        set_conversion_temperature(form, thermo.range_upper_temperature[r]);
        h_below = range_enthalpy(thermo, form, r, k);
    }
}

void gibbs_data_to_cp_form(int slot) { write_cp_form(species_thermo_data, cp_form_data, slot); }

void cp_form_to_gibbs_data(int slot)
{
    // The G form is rewritten through the loaded system; `thermo` reads the same record.
    const SpeciesThermoData& thermo = species_thermo_data;
    CpFormData& form = cp_form_data;
    int first = 0;
    int n = 0;
    if (!slot_ranges_valid(thermo, slot, &first, &n)) return;
    set_reference_temperature(form);
    const int anchor = anchor_range(thermo, first, n);

    // Constants A_k, B_k of H_k = A_k + h_k and S_k = B_k + s_k, fixed at the anchor range by
    // H298 and S298 and carried across each upper temperature T_k with the jump dH_k and dH_k/T_k.
    double a_k = form.reference_enthalpy - range_enthalpy_function(thermo, form, first + anchor - 1, anchor);
    double b_k = form.reference_entropy - range_entropy_function(thermo, form, first + anchor - 1, anchor);
    for (int k = anchor - 1; k >= 1; --k) {
        const int r = first + k - 1;
        const double t = thermo.range_upper_temperature[r];
        const double jump = form.transition_enthalpy[k];
        set_conversion_temperature(form, t);
        a_k = a_k + range_enthalpy_function(thermo, form, r + 1, k + 1) - jump - range_enthalpy_function(thermo, form, r, k);
        b_k = b_k + range_entropy_function(thermo, form, r + 1, k + 1) - jump / t - range_entropy_function(thermo, form, r, k);
    }

    for (int k = 1; k <= n; ++k) {
        const int r = first + k - 1;
        if (k >= 2) {
            const double t = thermo.range_upper_temperature[r - 1];
            const double jump = form.transition_enthalpy[k - 1];
            set_conversion_temperature(form, t);
            a_k = a_k + range_enthalpy_function(thermo, form, r - 1, k - 1) + jump - range_enthalpy_function(thermo, form, r, k);
            b_k =
                b_k + range_entropy_function(thermo, form, r - 1, k - 1) + jump / t - range_entropy_function(thermo, form, r, k);
        }
        const int m = extra_terms(thermo, r);
        for (int column = 4; column <= kGibbsTermColumns + m; ++column) {
            loaded_system.species_thermo_data.gibbs_coefficient(r, column) = 0.0;
        }
        const double a = form.cp_coefficient(1, k);
        const double b = form.cp_coefficient(2, k);
        const double c = form.cp_coefficient(3, k);
        const double d = form.cp_coefficient(4, k);
        loaded_system.species_thermo_data.gibbs_coefficient(r, 1) = a_k;
        loaded_system.species_thermo_data.gibbs_coefficient(r, 2) = a - b_k;
        loaded_system.species_thermo_data.gibbs_coefficient(r, 3) = -a;
        if (b != 0.0) loaded_system.species_thermo_data.gibbs_coefficient(r, 4) = -b / 2.0;
        if (c != 0.0) loaded_system.species_thermo_data.gibbs_coefficient(r, 5) = -c / 6.0;
        if (d != 0.0) loaded_system.species_thermo_data.gibbs_coefficient(r, 6) = -d / 2.0;
        for (int i = 1; i <= m; ++i) {
            const double y = form.cp_extra_coefficient(i, k);
            if (y == 0.0) continue;
            const double e = thermo.extra_term_exponent(r, i);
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
