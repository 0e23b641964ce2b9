// Internal pair equilibrium of the quasichemical phases: at most three end members and the six
// pairs they form, the end members' potentials and the pair fractions of a solver evaluation.
#pragma once

#include <array>
#include <cstdint>

#include "models/model_inputs.hpp"
#include "platform/capacities.hpp"
#include "platform/codes.hpp"
#include "platform/dense_linear_solver.hpp"
#include "platform/one_based.hpp"

namespace qv {

struct ModelRecords;

inline constexpr int kMaxPairs = kMaxPairEndMembers * (kMaxPairEndMembers + 1) / 2;
inline constexpr int kPairSearchLevels = 4;

// Kinds of solve_pair_fractions: the main call of a phase, and the extra calls for one solute.
enum class PairCall { main, solute };
inline constexpr PairCall kPairMainCall = PairCall::main;
inline constexpr PairCall kPairSoluteCall = PairCall::solute;

// Pairs numbered with the unlike pairs (1,2), (1,3), .., (n-1,n) first and the like pairs
// (1,1) .. (n,n) after them. Rebuilt at every call; only the pair fractions are read afterwards.
struct PairModelWork {
    std::int32_t end_member_count = 0;
    OneBased<std::int32_t, kMaxPairEndMembers> end_member_species;
    OneBased<double, kMaxPairEndMembers> end_member_amount;  // equivalents; normalised by the solver
    OneBased<double, kMaxPairEndMembers> end_member_log_fraction;
    // List position of each constituent, by its index within the phase; 0 when not listed.
    OneBased<std::int32_t, kMaxConstituents> end_member_position;
    // Normalised equivalent fraction of every listed constituent, by species number.
    OneBased<double, kMaxConstituents> equivalent_fraction;

    OneBased2<double, kMaxPairs, kMaxPairEndMembers> pair_stoichiometry;  // ends of member k in pair m
    OneBased<double, kMaxPairs> pair_energy;                              // / RT
    OneBased2<double, kMaxPairs, kMaxPairEndMembers> pair_energy_derivative;
    OneBased<double, kMaxPairs> pair_amount;    // ln of the upper bound during the basis search
    OneBased<double, kMaxPairs> pair_log_amount;
    OneBased<double, kMaxPairs> pair_residual;
    OneBased<std::int32_t, kMaxPairs> pair_activation_count;

    OneBased<std::int32_t, kMaxPairEndMembers> basis_pair;
    OneBased<double, kMaxPairEndMembers> basis_amount;
    OneBased2<double, kMaxPairEndMembers, kMaxPairEndMembers> basis_matrix;
    std::array<std::array<std::int32_t, kMaxPairEndMembers>, kPairSearchLevels> basis_signature{};
    OneBased<double, kMaxPairEndMembers> saved_potential;  // end-member potentials of the search
    LinearSolverWork system;
};

extern PairModelWork& pair_model_work;

// Empties the end-member list of phase p (positions of its constituents cleared).
void clear_end_members(const ModelRecords& rec, int phase);

// Appends constituent j of phase p with `fraction` (times its equivalence factor). A fourth end
// member has no room in the pair storage: it is refused and false returned.
bool append_end_member(const ModelRecords& rec, int phase, int j, double fraction);

// The pair equilibrium of the listed end members (n >= 2): writes each listed species' potential
// into in.potential (assigned) and its equivalent fraction; in solver modes and for the main call
// the pair fractions of the phase's " QSOL " entries.
void solve_pair_fractions(const ModelRecords& rec, const ModelInputs& in, int phase, EvalMode mode, PairCall kind);

// Adds parameter `parameter` of `phase` to the energy of the unlike pair its first two
// constituents form (pair number plus `offset`), with its derivatives by end member.
void add_pair_parameter_terms(const ModelRecords& rec, int phase, int parameter, int offset);

// Basis amounts of the current basis pairs; false when the basis is singular or infeasible.
bool solve_basis_pair_amounts(const ModelRecords& rec);

}  // namespace qv
