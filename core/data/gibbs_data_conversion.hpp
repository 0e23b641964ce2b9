// Conversion of one slot's Gibbs-energy ranges between the G form and the H298/S298/Cp form.
#pragma once

namespace qv {

// Direction 1: the Cp form in CpFormData becomes the G-form coefficients of the slot's ranges.
// Any other direction: the G form of the slot's ranges is written into CpFormData.
void convert_species_gibbs_data(int slot, int direction);

// Cp coefficients of relative range k from the G form of absolute range r.
void derive_cp_coefficients(int r, int k);

// h_k and s_k of relative range k (absolute r) at the conversion temperature.
[[nodiscard]] double range_enthalpy_function(int r, int k);
[[nodiscard]] double range_entropy_function(int r, int k);

}  // namespace qv
