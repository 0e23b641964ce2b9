// Codes, modes and marker values named once, for every layer.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

// Marker of no bound, no value computed or an undetermined potential, and its logarithm as
// the results carry it (the logarithm is this literal, not the nearest double to ln 1e75).
inline constexpr double kHuge = 1e75;
inline constexpr double kLnHuge = 172.693881974553;

// What a target calculation aims at (calculation_control.target).
enum class TargetKind : std::int32_t {
    none,
    system_property,  // Cp, H, S, G or V of the system
    map_end_points,   // the first two calls of a map
    boundary_search,  // a map's boundary searches
    precipitation,
    formation,
    phase_property,  // Cp, H, S, G or V of one phase
    relative_activity,
    mole_fraction,
    component_fraction,
};

// A target's kind, with the property (1..5: Cp, H, S, G, V) of a system or phase property target
// and the phase of a phase property target. The TQ set-up routines form it from their options.
struct Target {
    TargetKind kind = TargetKind::none;
    std::int32_t property = 0;
    std::int32_t phase = 0;

    constexpr bool is(TargetKind k) const { return kind == k; }
    constexpr bool is_mapping() const { return kind == TargetKind::map_end_points || kind == TargetKind::boundary_search; }
    constexpr bool is_property() const { return kind == TargetKind::system_property || kind == TargetKind::phase_property; }
    constexpr bool is_constituent_target() const
    {
        return kind == TargetKind::relative_activity || kind == TargetKind::mole_fraction ||
               kind == TargetKind::component_fraction;
    }
    friend constexpr bool operator==(const Target&, const Target&) = default;
};

// Class of a constituent in one calculation (phase_status.constituent_code). The classes rank
// from excluded up to candidate; each rank above excluded has a withheld form, which a step sets
// while it holds the constituent back (withheld, released). Code outside this header asks what a
// class means through the predicates below, not by its number.
enum class ConstituentCode : std::int32_t {
    unset = 0,  // a slot no calculation has classified
    excluded = 1,
    kept_out_withheld = 2,
    kept_out = 3,  // cannot enter the assemblage now
    takes_part_withheld = 4,
    takes_part = 5,
    candidate_withheld = 6,
    candidate = 7,  // may start or stay in the assemblage
};

namespace constituent_code_detail {
constexpr std::int32_t number(ConstituentCode c) { return static_cast<std::int32_t>(c); }
}  // namespace constituent_code_detail

// Left out of this calculation (an unset slot counts as excluded).
constexpr bool is_excluded(ConstituentCode c) { return constituent_code_detail::number(c) <= 1; }
// Kept out or excluded: neither takes part nor may enter.
constexpr bool is_kept_out_or_excluded(ConstituentCode c) { return constituent_code_detail::number(c) <= 3; }
// Takes part in the calculation, withheld or not, or may enter the assemblage.
constexpr bool takes_part_or_withheld(ConstituentCode c) { return constituent_code_detail::number(c) >= 4; }
// Takes part and is not withheld from it, or may enter the assemblage.
constexpr bool is_taking_part(ConstituentCode c) { return constituent_code_detail::number(c) >= 5; }
// A candidate, withheld or not: may enter the assemblage.
constexpr bool may_enter(ConstituentCode c) { return constituent_code_detail::number(c) >= 6; }

constexpr bool is_withheld(ConstituentCode c) { return constituent_code_detail::number(c) % 2 == 0; }
constexpr ConstituentCode withheld(ConstituentCode c) { return ConstituentCode(constituent_code_detail::number(c) - 1); }  // of an odd code
constexpr ConstituentCode released(ConstituentCode c) { return ConstituentCode(constituent_code_detail::number(c) + 1); }  // of a withheld code
// One rank lower or higher, withheld or not as it was.
constexpr ConstituentCode demoted(ConstituentCode c) { return ConstituentCode(constituent_code_detail::number(c) - 2); }
constexpr ConstituentCode promoted(ConstituentCode c) { return ConstituentCode(constituent_code_detail::number(c) + 2); }
// The higher of two classes: a listed constituent of a site phase takes that of its end members.
constexpr ConstituentCode higher_class(ConstituentCode a, ConstituentCode b)
{
    return constituent_code_detail::number(a) < constituent_code_detail::number(b) ? b : a;
}
// Phase classes of the mixture phases (phase_status.phase_state), from their constituent codes,
// ranked: a higher class takes a larger part.
enum class PhaseClass : std::int32_t {
    excluded = 0,   // every constituent excluded
    kept_out = 1,   // no constituent takes part
    takes_part = 2,
    candidate = 3,  // a candidate constituent in the mass balance
};
inline constexpr PhaseClass kPhaseExcluded = PhaseClass::excluded;
inline constexpr PhaseClass kPhaseKeptOut = PhaseClass::kept_out;
inline constexpr PhaseClass kPhaseTakesPart = PhaseClass::takes_part;
inline constexpr PhaseClass kPhaseCandidate = PhaseClass::candidate;

// The working class the minimiser gives a mixture constituent from its code and its phase's class.
constexpr std::int32_t working_class(ConstituentCode c, PhaseClass phase_class)
{
    return constituent_code_detail::number(c) - 2 * static_cast<std::int32_t>(phase_class) + 6;
}
// Whether a constituent of that working class ranks at least with its phase's class: it then
// enters its phase's driving force and the minimiser's lists of constituents.
constexpr bool ranks_with_phase(std::int32_t working) { return working >= 6; }

// Calculation codes (calculation_control.calculation_code). A positive code is a failure,
// reported as error 700 + code. A negative one asks for another call: of a map by its caller (who
// reads the code negated), of a trial by the target search; or marks a result after a slow end.
// A negative number means what its context makes of it (-2 is a slow end, a map's first boundary
// search and a search's next trial), so the core asks through the predicates and the names
// below; only the TQ routines read the number.
class CalculationCode {
public:
    constexpr CalculationCode() = default;  // converged
    explicit constexpr CalculationCode(std::int32_t number) : number_(number) {}

    constexpr std::int32_t number() const { return number_; }
    constexpr bool failed() const { return number_ > 0; }
    // Asks for another call, or marks a slow end.
    constexpr bool calls_again() const { return number_ < 0; }
    // A map's call that begins or continues the boundary searches.
    constexpr bool searches_boundaries() const { return number_ <= -2; }
    friend constexpr bool operator==(CalculationCode, CalculationCode) = default;

private:
    std::int32_t number_ = 0;
};

inline constexpr CalculationCode kCalcDone{0};
inline constexpr CalculationCode kCalcUnstable{-2};          // converged after a slow end
inline constexpr CalculationCode kCalcMapEndPoint{-1};       // the next call computes the end point
inline constexpr CalculationCode kCalcMapFirstBoundary{-2};  // the next call begins the boundary searches
inline constexpr CalculationCode kCalcMapNextBoundary{-3};   // the next call searches the next boundary
inline constexpr CalculationCode kCalcLimitTrial{-1};        // the next trial of a target search at a limit
inline constexpr CalculationCode kCalcNextTrial{-2};
inline constexpr CalculationCode kCalcEarlyTrial{-3};        // the next trial is an early step
inline constexpr CalculationCode kCalcNotObtained{1};  // no further trial assemblage
inline constexpr CalculationCode kCalcIterationsExhausted{2};
inline constexpr CalculationCode kCalcInconsistentInput{3};  // the input cannot be an equilibrium
inline constexpr CalculationCode kCalcNoIndependentAmount{4};
inline constexpr CalculationCode kCalcMassBalanceUnsolved{5};
inline constexpr CalculationCode kCalcVolumeFailed{6};  // the given volume cannot be calculated
inline constexpr CalculationCode kCalcTooManySteps{7};
inline constexpr CalculationCode kCalcActivityRefused{8};
inline constexpr CalculationCode kCalcNegativeAmount{9};
inline constexpr CalculationCode kCalcTargetCannotForm{10};
inline constexpr CalculationCode kCalcNoSolution{11};
inline constexpr CalculationCode kCalcBelowLowest{12};
inline constexpr CalculationCode kCalcAboveHighest{13};
inline constexpr CalculationCode kCalcNoLiquidWater{14};  // the water model has no liquid at the state

// The numbered error a failure reports.
constexpr std::int32_t error_number(CalculationCode failure) { return 700 + failure.number(); }

// Calculation modes (run_equilibrium, calculate_equilibrium): what the routine that asked does.
// A continuation starts from the last equilibrium; a listed run writes the result table to the
// LIST unit.
enum class RunKind { calculate, continuation, map };

struct RunMode {
    RunKind kind = RunKind::calculate;
    bool listed = false;
    constexpr bool continues() const { return kind == RunKind::continuation; }
    constexpr bool maps() const { return kind == RunKind::map; }
};

inline constexpr RunMode kRunCalculate{RunKind::calculate, false};         // TQCE
inline constexpr RunMode kRunCalculateListed{RunKind::calculate, true};    // TQCEL
inline constexpr RunMode kRunContinue{RunKind::continuation, false};       // TQCEN
inline constexpr RunMode kRunContinueListed{RunKind::continuation, true};  // TQCENL
inline constexpr RunMode kRunMap{RunKind::map, false};                     // TQMAP
inline constexpr RunMode kRunMapListed{RunKind::map, true};                // TQMAPL

// How the conditions were given (calculation_control.input_mode).
enum class InputSource : std::int32_t {
    none,  // nothing set since the reset
    stream_amounts,
    global_conditions,
};
// The solver raises search_levels while it searches the pressure of a given volume, and the
// minimiser once more while it re-enters a dropped phase; each takes its level off when done.
struct InputMode {
    InputSource source = InputSource::none;
    std::int32_t search_levels = 0;

    // Given so, with no search running.
    constexpr bool is(InputSource s) const { return source == s && search_levels == 0; }
    constexpr bool searching() const { return search_levels > 0; }
    // Stream input, also inside one search level (the results of a given volume's search).
    constexpr bool from_streams() const { return source == InputSource::stream_amounts && search_levels <= 1; }
    bool operator==(const InputMode&) const = default;
};

// Start modes of solve_equilibrium and minimise_gibbs_energy.
enum class StartMode { fresh, continued };
inline constexpr StartMode kStartFresh = StartMode::fresh;
inline constexpr StartMode kStartContinue = StartMode::continued;  // from the previous assemblage (and amounts)

// Condition kinds (condition_list.kind): amounts, or fixed potentials or activities.
enum class ConditionKind : std::int32_t { amount = 1, last_amount = 2, potential = 4, activity = 5 };

constexpr bool gives_amount(ConditionKind kind)
{
    return kind == ConditionKind::amount || kind == ConditionKind::last_amount;
}

// What a solution model evaluates (compute_solution_gibbs_energy and the excess terms), in
// order: the modes below `iteration` evaluate constituents, without the magnetic term. As the
// excess mode of the standard Gibbs energies (compute_standard_gibbs_energies,
// evaluate_excess_parameters), `none` leaves the standard values alone and any other mode is the
// one the phases are prepared for (`iteration` adds the " QUAS " pair energies).
enum class EvalMode : std::uint8_t {
    none,
    no_magnetic,  // every term but the magnetic one
    iteration,    // a solver iteration
    final,        // the final evaluation; also sets sublattice amounts
};
inline constexpr EvalMode kExcessNone = EvalMode::none;
inline constexpr EvalMode kEvalNoMagnetic = EvalMode::no_magnetic;
inline constexpr EvalMode kEvalIteration = EvalMode::iteration;
inline constexpr EvalMode kEvalFinal = EvalMode::final;

// Steps of compute_site_fractions.
enum class SiteFractionStep {
    clear,
    accumulate,  // clears, then adds up the mole fractions
    finish,
};
inline constexpr SiteFractionStep kSiteFractionsClear = SiteFractionStep::clear;
inline constexpr SiteFractionStep kSiteFractionsAccumulate = SiteFractionStep::accumulate;
inline constexpr SiteFractionStep kSiteFractionsFinish = SiteFractionStep::finish;

// Model family of a group, parsed from its six-character model name " RRRRV": a blank, the
// four-character root, then the variant character. A root that names no family below keeps what
// its first characters say (" SUB..", " ID..", ...) as the family of that group's "other".
enum class ModelFamily : std::uint8_t {
    other,
    idmx, idbs, idsr, idwz, iddz, idvd, idvt, idv_other, id_other,  // " ID", " IDV" from idvd
    subl, subo, sube, subx, subs, subi, subp, subm, subk, subg, subq, sub_other,  // " SUB"
    quas, qusl, qu_other, qsol, qkto, q_other,  // " Q", " QU" up to qu_other
    htsz, htdz, htwz, ht_other,  // " HT"
    pitz, picz, pimz, piwz, pi_other,  // " PI"
    usg, usp, usx, us_other,  // " US"; usg, usp, usx: every root beginning "USG", "USP", "USX"
    rkmp, hoch, wagn, gaye, bdef,
};

// The families sharing the first characters of their names.
enum class ModelGroup : std::uint8_t { id, idv, sub, q, qu, ht, pi, us, usg };

struct ModelKind {
    ModelFamily family = ModelFamily::other;
    bool magnetic = false;  // variant character 'M'
    bool plain = false;     // variant character blank
    bool aqueous = false;   // fifth character 'Z'

    constexpr bool is(ModelFamily f) const { return family == f; }
    constexpr bool is_plain(ModelFamily f) const { return family == f && plain; }
    constexpr bool in(ModelGroup g) const
    {
        using F = ModelFamily;
        const auto within = [this](F lo, F hi) { return family >= lo && family <= hi; };
        switch (g) {
            case ModelGroup::id: return within(F::idmx, F::id_other);
            case ModelGroup::idv: return within(F::idvd, F::idv_other);
            case ModelGroup::sub: return within(F::subl, F::sub_other);
            case ModelGroup::q: return within(F::quas, F::q_other);
            case ModelGroup::qu: return within(F::quas, F::qu_other);
            case ModelGroup::ht: return within(F::htsz, F::ht_other);
            case ModelGroup::pi: return within(F::pitz, F::pi_other);
            case ModelGroup::us: return within(F::usg, F::us_other);
            case ModelGroup::usg: return family == F::usg;
        }
        return false;
    }
    bool operator==(const ModelKind&) const = default;
};

// The kind of a stored six-character model name (shorter text reads as blank-padded).
constexpr ModelKind parse_model_kind(std::string_view name)
{
    const auto at = [name](std::size_t i) { return i < name.size() ? name[i] : ' '; };
    ModelKind k;
    k.magnetic = at(5) == 'M';
    k.plain = at(5) == ' ';
    k.aqueous = at(4) == 'Z';
    if (at(0) != ' ') return k;
    const char root[4] = {at(1), at(2), at(3), at(4)};
    const std::string_view r(root, 4);
    using F = ModelFamily;
    struct Named {
        std::string_view root;
        F family;
    };
    constexpr Named kNamed[] = {
        {"IDMX", F::idmx}, {"IDBS", F::idbs}, {"IDSR", F::idsr}, {"IDWZ", F::idwz}, {"IDDZ", F::iddz}, {"IDVD", F::idvd},
        {"IDVT", F::idvt}, {"SUBL", F::subl}, {"SUBO", F::subo}, {"SUBE", F::sube}, {"SUBX", F::subx},
        {"SUBS", F::subs}, {"SUBI", F::subi}, {"SUBP", F::subp}, {"SUBM", F::subm}, {"SUBK", F::subk},
        {"SUBG", F::subg}, {"SUBQ", F::subq}, {"QUAS", F::quas}, {"QUSL", F::qusl}, {"QSOL", F::qsol},
        {"QKTO", F::qkto}, {"HTSZ", F::htsz}, {"HTDZ", F::htdz}, {"HTWZ", F::htwz}, {"PITZ", F::pitz}, {"PICZ", F::picz},
        {"PIMZ", F::pimz}, {"PIWZ", F::piwz},
        {"RKMP", F::rkmp}, {"HOCH", F::hoch}, {"WAGN", F::wagn}, {"GAYE", F::gaye}, {"BDEF", F::bdef},
    };
    for (const Named& n : kNamed) {
        if (r == n.root) {
            k.family = n.family;
            return k;
        }
    }
    struct Prefixed {
        std::string_view prefix;
        F family;
    };
    constexpr Prefixed kPrefixed[] = {
        {"IDV", F::idv_other}, {"ID", F::id_other}, {"SUB", F::sub_other}, {"QU", F::qu_other}, {"Q", F::q_other},
        {"HT", F::ht_other},   {"PI", F::pi_other}, {"USG", F::usg},       {"USP", F::usp},
        {"USX", F::usx},       {"US", F::us_other},
    };
    for (const Prefixed& n : kPrefixed) {
        if (r.substr(0, n.prefix.size()) == n.prefix) {
            k.family = n.family;
            return k;
        }
    }
    return k;
}

}  // namespace qv
