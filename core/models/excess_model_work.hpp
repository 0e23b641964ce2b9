// Scratch record shared by the excess dispatcher and its term routines.
#pragma once

#include <array>
#include <cstdint>

#include "platform/capacities.hpp"
#include "platform/dense_linear_solver.hpp"
#include "platform/one_based.hpp"

namespace qv {

inline constexpr int kTermPositions = 8;      // fractions of one parameter
inline constexpr int kDisorderValues = kMaxDisorderLabels + 1;  // averaged labels 0..6, components 1..7
inline constexpr int kGasDataColumns = 5;     // real-gas data of a gas constituent

// Nothing here survives from one phase evaluation to the next except what a caller reads at once.
struct ExcessModelWork {
    std::int32_t current_parameter = 0;
    std::int32_t term_count = 0;
    std::int32_t first_sublattice = 0;
    std::int32_t second_sublattice = 0;
    std::int32_t first_species_label = 0;
    std::int32_t second_species_label = 0;
    OneBased<double, kTermPositions> term_fractions;
    double term_factor = 0.0;
    double term_derivative_first = 0.0;
    double term_derivative_second = 0.0;
    double term_derivative_extra = 0.0;
    double term_value = 0.0;  // term / RT
    OneBased<std::int32_t, kMaxConstituents> constituent_labels;
    OneBased<std::int32_t, kTermPositions> term_constituents;
    OneBased<double, kMaxConstituents> excess_derivatives;  // dG/dx per constituent, or end-member values
    double phase_excess = 0.0;                               // G_ex / RT of one mole of phase
    std::array<double, kDisorderValues> disorder_average{};  // indexed by label from 0
    OneBased<double, kDisorderValues> disorder_potential;    // indexed by system component
    double magnetic_inverse_moment = 0.0;
    double magnetic_log_moment = 0.0;
    double magnetic_log_moment_per_tc = 0.0;
    double magnetic_quantity = 0.0;
    double magnetic_companion = 0.0;
    // d Tc / d x_j and d beta / d x_j of the phase's last magnetic evaluation.
    OneBased<double, kMaxConstituents> critical_temperature_derivative;
    OneBased<double, kMaxConstituents> moment_derivative;
    OneBased<double, kMaxConstituents> selected_fractions;
    // Of an interpolated binary term: the side (i, j, or the species itself) a third species joins.
    OneBased<std::int32_t, kMaxConstituents> third_species_side;
    OneBased<double, kMaxConstituents> saved_partials;
    OneBased<double, kMaxConstituents> fraction_copy;
    // Molalities of the solutes of the aqueous phase last evaluated; its solvent's slot holds 0.
    OneBased<double, kMaxConstituents> molality;
    OneBased2<double, kMaxSublatticeConstituents, kMaxSublattices> aux_site_derivatives_first;   // for beta
    OneBased2<double, kMaxSublatticeConstituents, kMaxSublattices> aux_site_derivatives_second;  // for Tc
    // Save areas of the order/disorder steps.
    OneBased<double, kMaxConstituents> saved_mole_fraction;
    OneBased<double, kMaxConstituents> saved_partial_gibbs;
    // The order/disorder model's own linear system: component potentials of the partner.
    LinearSolverWork partner_system;

    // Arrays handed to the user-model hooks, one element per constituent of the phase (per gas
    // constituent for the real-gas hook), filled before the first call of an evaluation: a hook
    // reads and writes these, never the core's own records.
    OneBased<double, kMaxConstituents> hook_standard_potential;  // G0 / RT
    OneBased<double, kMaxConstituents> hook_volume;              // cm3/mol
    OneBased<double, kMaxConstituents> hook_fraction;
    OneBased<double, kMaxConstituents> hook_charge;
    OneBased<double, kMaxConstituents> hook_output;              // ln gamma or dS/dx per constituent
    // Acentric factor, Pc, Tc, Vc and the fifth datum of each gas constituent, in that order.
    OneBased2<double, kMaxConstituents, kGasDataColumns> hook_gas_data;
    OneBased<double, kMaxConstituents> gas_self_term;  // g_ii
    // sum_i sum_j x_i x_j g_ij of the last evaluation of a real gas; a calculation at given
    // volume takes the real pressure P_ideal (1 + this) from it.
    double gas_mixture_term = 0.0;
};

extern ExcessModelWork& excess_model_work;

}  // namespace qv
