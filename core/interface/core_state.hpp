// The whole state of the core in one object, and its one reset.
#pragma once

#include <cstdint>

#include "data/constituent_view.hpp"
#include "data/loaded_system.hpp"
#include "data/phase_status.hpp"
#include "interface/interface_work.hpp"
#include "listings/listing_work.hpp"
#include "messages/message_records.hpp"
#include "models/evaluation_work.hpp"
#include "setup/setup_records.hpp"
#include "solver/shared/solver_records.hpp"
#include "solver/solver_snapshot.hpp"

namespace qv {

// One part per layer. The record names that the code uses (phase_table, condition_list,
// equilibrium_results, ...) are references bound to members of the default state, declared in
// their own layer's headers.
struct CoreState {
    MessageRecords messages;
    LoadedSystem loaded;        // filled by the data-file reader, only read above it
    DataWork data_work;         // evaluation point and reader format, kept across reads
    SetupRecords setup;         // conditions, control, options, limits, mapping, units, I/O
    EvaluationWork evaluation;  // property and model work
    SolverWork solver;
    PhaseStatus phase_status;   // the solver's classes, kept to the next calculation; a read resets them
    SolverResults results;
    SnapshotWork snapshots;     // the calculations tried on the side
    ListingWork listing;
    TableMarks table_marks;  // the last table's marks of the names; a read resets them
    ConstituentView constituent_view;  // slots handed between phase copies; a read resets it
    InterfaceWork interface_work;  // the TQ routines' own scratch
};

// The state the TQ exports act on.
extern CoreState default_core_state;

// Parts that a reset puts back to their state at load.
enum class StatePart : std::uint32_t {
    // Everything a calculation leaves behind: results, the property, model, solver, snapshot and
    // listing work, and the run fields of the calculation control and mapping settings.
    calculation = 1u << 0,
    // The conditions and streams of the system, and the input mode they were given in.
    conditions = 1u << 1,
    // What marks the loaded names beside them: the last result table's extrapolation marks.
    name_marks = 1u << 2,
    // Which loaded constituents the slots of phase copies show.
    copy_order = 1u << 3,
    everything = ~0u,
};

constexpr StatePart operator|(StatePart a, StatePart b)
{
    return static_cast<StatePart>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}

// The one reset: value-initialises the chosen parts of `state` in place. `everything` gives the
// state at load (a test's fresh start); TQINI resets the calculation, a data-file read the
// calculation, the conditions, the name marks and the copy order (the reader resets the loaded
// system itself).
void reset_core_state(StatePart parts, CoreState& state = default_core_state);

}  // namespace qv
