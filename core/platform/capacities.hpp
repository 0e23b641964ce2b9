// Fixed capacities of the data model and of the interface records; nothing else hard-codes them.
#pragma once

#include <quorvin/version.h>

namespace qv {

inline constexpr int kMaxConstituents = 50;            // constituents of all phases
inline constexpr int kMaxComponents = 3;               // system components
inline constexpr int kMaxMixturePhases = 5;            // mixture phases, the gas slot counted
inline constexpr int kMaxGroups = kMaxMixturePhases + 1;  // mixture phases and the condensed group
inline constexpr int kMaxExcessCoefficients = 500;     // excess Gibbs-energy slots, all phases together
inline constexpr int kMaxMagneticCoefficients = 30;    // excess magnetic slots, all phases together
inline constexpr int kMaxSublattices = 4;              // sublattices of a mixture phase
inline constexpr int kMaxSublatticeConstituents = 50;  // constituents of one sublattice
inline constexpr int kMaxOxideConstituents = 3;        // sublattice-1 constituents of oxide models
inline constexpr int kMaxRangesPerConstituent = 20;    // temperature ranges of one constituent
inline constexpr int kMaxRanges = 250;                 // temperature ranges in all
inline constexpr int kMaxVolumeConstituents = 50;      // constituents with P,T-dependent volumes
inline constexpr int kMaxPhases = 50;                  // phases in all
inline constexpr int kMaxTernaryDesignations = 30;     // ternary designations, all phases together
inline constexpr int kMaxNamedFunctions = 50;          // named functions of the function block
inline constexpr int kMaxSlots = kMaxConstituents + kMaxComponents;  // constituent and component slots
inline constexpr int kMaxConditions = 53;              // conditions of the condition list
inline constexpr int kMaxStreams = 53;                 // stream slots
inline constexpr int kMaxStreamConstituents = 50;      // constituents of all streams together
inline constexpr int kMaxSavedAmounts = 99;            // saved equilibrium amounts per constituent
inline constexpr int kMaxSaveNames = 50;               // names of saved calculation states

// Capacities of the data-file blocks.
inline constexpr int kMaxGibbsTermList = 8;            // entries of the Gibbs-energy term list
inline constexpr int kMaxDisorderLabels = 6;           // averaging labels and components of an order/disorder pair
inline constexpr int kMaxBasisNumber = 8;              // basis functions 1..8 of a term list (0: volume factor)
inline constexpr int kGibbsTermColumns = 6;            // coefficient columns for that list
inline constexpr int kMaxExcessTermList = 6;           // entries of the excess term list
inline constexpr int kMaxExtraTerms = 6;               // extra power terms of one range
inline constexpr int kRangeCoefficients = kGibbsTermColumns + kMaxExtraTerms;  // 12 per range
inline constexpr int kVolumeCoefficients = 10;         // volume coefficients of one constituent
inline constexpr int kMaxExtraVolumeSets = 99;         // additional volume data sets, all together
inline constexpr int kExtraVolumeValues = kVolumeCoefficients + 1;  // coefficients and the flag
inline constexpr int kAqueousModelValues = 7;          // aqueous values of one constituent
inline constexpr int kMaxFunctionRanges = 50;          // ranges of all named functions together
inline constexpr int kMaxFunctionReferences = 3;       // Gibbs or volume references per constituent
inline constexpr int kMaxReferenceSlots = 50;          // numbers of the function reference slots
inline constexpr int kMaxMergePositions = 250;         // merge work area of the references
inline constexpr int kFunctionNameWidth = 80;          // names of named functions
inline constexpr int kTitleWidth = 80;                 // title record of a data-file
inline constexpr int kMaxParameterNumber = kMaxExcessCoefficients - 1;      // 499 can be taken
inline constexpr int kMaxMagneticNumber = kMaxMagneticCoefficients - 1;     // 29 can be taken
inline constexpr int kMaxParameterEntries = 8;         // integers of one parameter's list
inline constexpr int kParameterCoefficients = 12;      // two sets of six coefficients
inline constexpr int kDesignationMembers = 3;          // members of a ternary designation
inline constexpr int kElementSymbolSlots = 107;        // element symbol table
inline constexpr int kSublatticeNameWidth = 25;        // sublattice constituent names
inline constexpr int kComponentNameWidth = 25;         // component names of a data-file
inline constexpr int kSpeciesNameWidth = 31;           // name slots: name, status, volume mark
inline constexpr int kFullNameWidth = 57;              // name qualified by its phase
inline constexpr int kPairRowEntries = 4;              // integers and reals of a pair row
inline constexpr int kQuadrupletValues = 3;            // quadruplet values of a constituent
inline constexpr int kQuadrupletPositions = 8;         // pairs and binary quadruplets of a quadruplet
inline constexpr int kMaxRelatedConstituents = 24;     // constituents sharing members with one constituent
inline constexpr int kPairNameWidth = 100;             // pair and quadruplet names
inline constexpr int kMaxPairEndMembers = 3;          // end members of a " QUAS "/" QSOL " pair phase
inline constexpr int kMaxPairEntries = 30;             // pair entries of the " QSOL " phases together
inline constexpr int kDesignationTextWidth = 5;        // pair texts of a ternary designation
inline constexpr int kDesignationRecordWidth = 65;     // designation record of an ASCII data-file
inline constexpr int kPitzerDefaults = 4;              // default values of the Pitzer-type models

// Widths of the fixed text fields exchanged with callers and kept in the records.
inline constexpr int kNameWidth = 28;          // phase, constituent and component names
inline constexpr int kModelNameWidth = 6;      // solution model names
inline constexpr int kStreamNameWidth = 150;   // stream names
inline constexpr int kMessageLineWidth = 77;   // message lines
inline constexpr int kMessageLines = 10;       // kept message and the five staging pairs
inline constexpr int kListingLineWidth = 156;  // listing and work lines
inline constexpr int kNameWorkWidth = 78;      // name work field and reader input line
inline constexpr int kRoutineNameWidth = 6;    // exported routine names

inline constexpr int kLanguages = 5;           // message languages

// Version number reported by TQVERS: the major number of the file VERSION.
inline constexpr int kCoreVersion = QUORVIN_VERSION_MAJOR;

}  // namespace qv
