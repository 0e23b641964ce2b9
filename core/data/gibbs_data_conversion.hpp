// Conversion of one slot's Gibbs-energy ranges between the G form and the H298/S298/Cp form.
#pragma once

namespace qv {

struct CpFormData;
struct SpeciesThermoData;

// The Cp form in CpFormData becomes the G-form coefficients of the slot's ranges in the loaded
// system.
void cp_form_to_gibbs_data(int slot);

// The G form of the slot's ranges written into CpFormData (write_cp_form on the loaded system's
// records).
void gibbs_data_to_cp_form(int slot);

// The G form of the slot's ranges in `thermo` written into `form` as H298, S298, Cp and the
// transition enthalpies.
void write_cp_form(const SpeciesThermoData& thermo, CpFormData& form, int slot);

// Cp coefficients of relative range k from the G form of absolute range r.
void derive_cp_coefficients(const SpeciesThermoData& thermo, CpFormData& form, int r, int k);

// h_k and s_k of relative range k (absolute r) at the conversion temperature.
[[nodiscard]] double range_enthalpy_function(const SpeciesThermoData& thermo, const CpFormData& form, int r, int k);
[[nodiscard]] double range_entropy_function(const SpeciesThermoData& thermo, const CpFormData& form, int r, int k);

}  // namespace qv
