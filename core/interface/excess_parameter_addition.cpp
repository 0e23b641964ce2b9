// TQAPAR: one new excess Gibbs-energy or magnetic parameter at the end of a phase's list, in the
// phase and in each of its miscibility-gap copies.
//
// Every check, the room in the shared slot lists included, comes before the first change, so a
// refused call leaves the data as it was. A list whose registered form the phase's term loop
// cannot evaluate is refused like one the data-file reader would refuse.
#include <algorithm>
#include <array>
#include <string_view>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/loaded_system.hpp"
#include "data/model_names.hpp"
#include "data/quasichemical_tables.hpp"
#include "data/sublattice_tables.hpp"
#include "interface/excess_parameter_access.hpp"
#include "interface/frame.hpp"
#include "interface/name_lookup.hpp"
#include "messages/error_reporter.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

constexpr int kParameterTypeTable = 16;
constexpr int kMaxExpressions = 20;  // rows of the value array TQGPAR fills
constexpr int kIndexEntries = 10;    // entries of the caller's list
// Staging slots past what the reader and TQAPAR ever fill (numbers up to 499 and 29).
constexpr int kStagingSlot = kMaxExcessCoefficients;
constexpr int kStagingMagneticSlot = kMaxMagneticCoefficients;

// Keyword positions of table 16.
enum Keyword : int {
    // The numbering starts at 1 because 0 means that no keyword matched. The order matters: the
    // code tests ranges such as kBM to kRM and computes with the values. Subtracting 5 turns kBM
    // (6) into kBG (1), and kw - kB0 gives 0 to 3.
    kBG = 1, kTG, kQG, kRG, kUG, kBM, kTM, kQM, kRM, kBQ, kGQ, kHQ, kQQ, kRQ,
    kGaye11, kGaye10, kGaye21, kGaye20, kB0, kB1, kB2, kB3,
};

// apply_model_rule picks the rule from the model and the keyword. The later steps branch on it:
// only redlich_kister is staged, only pair_fraction has its sides compared, and
// write_gibbs_parameter registers or tags the first three kinds while the others are stored as a
// bare list.
enum class Rule { redlich_kister, quadruplet, pair_fraction, cell, wagner, pitzer, polynomial };

// Carries one request through the call. apply_model_rule fills it from the caller's entries, stage
// may still raise the number of expressions, and after that it is only read, once for each
// receiving phase.
struct NewParameter {
    Rule rule = Rule::redlich_kister;
    bool magnetic = false;
    int keyword = 0;
    int m = 0;                 // PCODE modulo 100
    int n = 0;                 // constituents of the interaction
    // Also the number of consecutive slots the parameter takes in each receiving phase.
    int expressions = 1;
    int type_code = 0;
    std::array<std::int32_t, kMaxParameterEntries + 1> list{};  // 1-based index list to store
    // Holds positions in the caller's list, not constituent numbers, so the checks can report the
    // caller's own value. It is filled from index 0, although the positions themselves count from
    // 1.
    std::array<int, kIndexEntries + 2> constituent_entries{};   // which entries name constituents
    int constituent_count = 0;
    char kind_letter = ' ';
    std::int32_t extra_1 = 0;
    std::int32_t extra_2 = 0;
    std::int32_t entry_3 = -1;  // new value of the caller's entry 3, -1 to leave it
};

// The first group of models is accepted in whatever variant is_plain or magnetic would tell apart;
// the second group only when the model is plain or magnetic.
bool accepts_parameters(const ModelKind& k)
{
    using F = ModelFamily;
    const bool plain_or_magnetic = k.plain || k.magnetic;
    if (k.is(F::qkto) || k.is(F::wagn) || k.in(ModelGroup::pi) || k.is(F::subl) || k.is(F::subo) ||
        k.is(F::subg) || k.is(F::subq) || k.is(F::subm)) {
        return true;
    }
    return plain_or_magnetic &&
           (k.is(F::rkmp) || k.is(F::quas) || k.is(F::qsol) || k.is(F::qusl) || k.is(F::gaye) || k.is(F::subi));
}

// Decides how check_constituents reads a constituent number: as one that runs on through the
// sublattices, or as one among the constituents of the whole phase.
bool sublattice_rule_phase(const ModelKind& k)
{
    using F = ModelFamily;
    return k.is(F::subl) || k.is(F::subo) || k.is(F::subg) || k.is(F::subq) || k.is(F::subm) || k.is_plain(F::subi) ||
           (k.is(F::subi) && k.magnetic);
}

// Both methods report and then return false, so a check can refuse in a single return statement or
// at the end of an || expression.
class Refusal {
public:
    explicit Refusal(std::int32_t* info) : info_(info) {}
    bool error(std::int32_t number, std::int32_t value)
    {
        report_error(number, " ", 1, value, info_);
        return false;
    }
    bool keyword(std::string_view option)
    {
        // The search for the closing blank starts at position 1, so a leading blank stays part of
        // the word: " AB  " is reported as " AB". Without a later blank the whole option is taken.
        std::string_view word = option.empty() ? std::string_view(" ") : option.substr(0, option.find(' ', 1));
        report_error(201, word, static_cast<std::int32_t>(word.size()), 0, info_);
        return false;
    }

private:
    std::int32_t* info_;
};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The rule of the phase's model: keyword, m, exponents and further entries. Fills `np`.
bool apply_model_rule(int p, std::string_view option, std::int32_t pcode, const std::int32_t* e, std::int32_t noexpr,
                      NewParameter* np, Refusal* refuse)
{
    using F = ModelFamily;
    const ModelKind& model = model_kind(p);
    const auto entry = [e](int i) { return e[i - 1]; };
    const int nsub = parameter_sublattices(p);
    const int kw = np->keyword;
    np->magnetic = kw >= kBM && kw <= kRM;
    const int basic = np->magnetic ? kw - 5 : kw;  // BG, TG, QG, RG
    const int m = np->m;
    const auto constituents = [np](std::initializer_list<int> entries) {
        for (int i : entries) np->constituent_entries[static_cast<std::size_t>(np->constituent_count++)] = i;
    };
    const auto copy_entries = [np, &entry](int last) {
        for (int i = 1; i <= last && i <= kMaxParameterEntries; ++i) np->list[static_cast<std::size_t>(i)] = entry(i);
    };

    // A magnetic keyword enters this branch whatever the model is, so the branches below see only
    // the other keywords.
    if (np->magnetic || model.is(F::rkmp) || model.is(F::subl) || model.is(F::subo) || model.is_plain(F::subi)) {
        np->rule = Rule::redlich_kister;
        if (np->magnetic && !model.magnetic) return refuse->error(1009, 0);
        if (basic < kBG || basic > kRG) return refuse->keyword(option);
        if (basic == kRG && model.is(F::rkmp)) return refuse->keyword(option);
        // The number of constituents grows with the sublattices. With two of them BG wants 3, TG 4
        // and QG 5, while RG wants 4, two for each sublattice. With one sublattice BG wants 2.
        const int wanted = basic == kRG ? nsub + 2 : nsub + basic;
        if (m != wanted) return refuse->error(1022, m);
        if (noexpr < 1 || noexpr > kMaxExpressions) return refuse->error(1024, noexpr);
        // A TG parameter has either one expression or three: a request for 2 or for 7 is stored as
        // 3.
        np->expressions = basic == kTG && noexpr != 1 ? 3 : noexpr;
        np->n = m;
        for (int i = 1; i <= m; ++i) constituents({i});
        copy_entries(m);
        // The number of expressions is stored directly after the constituents. stage writes this
        // entry again if it raises the number.
        np->list[static_cast<std::size_t>(m + 1)] = np->expressions;
        np->type_code = m;
    } else if (model.is(F::subg) || model.is(F::subq)) {
        np->rule = Rule::quadruplet;
        if (kw < kBQ || kw > kRQ) return refuse->keyword(option);
        if (m != 10) return refuse->error(1022, m);
        // True when the entry is zero or negative; otherwise it reports the entry and yields
        // false. Because the calls are joined by &&, only the first offending entry is reported.
        const auto at_most_zero = [&](int i) { return entry(i) <= 0 || refuse->error(1020, entry(i)); };
        if (kw == kHQ && !(at_most_zero(5) && at_most_zero(6) && at_most_zero(7))) return false;
        if (kw == kRQ && !(at_most_zero(6) && at_most_zero(7))) return false;
        if (!at_most_zero(8)) return false;
        if (entry(9) == 0 && !(at_most_zero(7) && at_most_zero(10))) return false;
        // The tests above let negative values pass. This loop refuses them, so an entry that had
        // to be at most zero must in the end be exactly zero.
        for (int i = 5; i <= 10; ++i) {
            const bool constituent = i >= 9 && entry(i) > 0;
            if (!constituent && entry(i) < 0) return refuse->error(1020, entry(i));
        }
        np->n = 4;
        constituents({1, 2, 3, 4});
        if (entry(9) > 0) constituents({9});
        if (entry(10) > 0) constituents({10});
        // Only eight entries go into the stored list. Entries 9 and 10 travel in extra_1 and
        // extra_2, which write_gibbs_parameter puts into the first two parameter_slot places.
        copy_entries(8);
        np->type_code = kw == kRQ ? 4 : 3;
        np->kind_letter = upper(option.empty() ? ' ' : option.front());
        // Stored as the reader stores them: a positive one first.
        const std::int32_t first = entry(9);
        const std::int32_t second = entry(10);
        const bool swap = second > 0 && first <= 0;
        np->extra_1 = swap ? second : first;
        np->extra_2 = swap ? first : second;
    } else if (model.is(F::subm)) {
        np->rule = Rule::pair_fraction;
        int n = 0;
        if (kw == kBG) n = 3;
        else if (kw == kTG || kw == kRG) n = 4;
        else return refuse->keyword(option);
        // The list holds 2n entries. RG has four constituents followed by four values of at least
        // 1; BG and TG use the layout checked further down.
        if (m != 2 * n) return refuse->error(1022, m);
        if (kw == kRG) {
            for (int i = 5; i <= 8; ++i) {
                if (entry(i) < 1) return refuse->error(1020, entry(i));
            }
            constituents({1, 2, 3, 4});
        } else {
            // For BG (n = 3) entries 1 and 2 are constituents, 3 and 4 must be at least 1, 5 must
            // be 0 and 6 is the partner constituent. For TG (n = 4) these are entries 1 to 3, 4 to
            // 6, 7 and 8.
            for (int i = n; i <= 2 * n - 2; ++i) {
                if (entry(i) < 1) return refuse->error(1020, entry(i));
            }
            if (entry(2 * n - 1) != 0) return refuse->error(1020, entry(2 * n - 1));
            for (int i = 1; i <= n - 1; ++i) constituents({i});
            constituents({2 * n});
        }
        np->n = n;
        copy_entries(2 * n);
        np->type_code = n;
    } else if (model.is_plain(F::gaye) || (model.is(F::gaye) && model.magnetic)) {
        np->rule = Rule::cell;
        if (kw < kGaye11 || kw > kGaye20) return refuse->keyword(option);
        if (m != 2) return refuse->error(1022, m);
        np->n = 2;
        constituents({1, 2});
        copy_entries(2);
        // The value follows from the keyword, not from the caller's list. TQAPAR writes it back
        // into the caller's entry 3 once nothing can be refused any more.
        np->entry_3 = kw == kGaye11 || kw == kGaye21 ? 1 : 0;
        np->list[3] = np->entry_3;
        np->type_code = kw == kGaye11 || kw == kGaye10 ? 1 : 2;
    } else if (model.is(F::wagn)) {
        np->rule = Rule::wagner;
        if (kw == kUG) {
            if (m < 1) return refuse->error(1022, m);
            np->n = 1;
            // This keyword always names one constituent, and m only selects the type code: m = 3
            // is stored as type 1, m = 7 as type 7.
            np->type_code = m > 4 ? m : 1;
        } else if (kw >= kBG && kw <= kQG) {
            // BG takes two constituents, TG three and QG four.
            if (m != kw + 1) return refuse->error(1022, m);
            np->n = m;
            np->type_code = m;
        } else {
            return refuse->keyword(option);
        }
        for (int i = 1; i <= np->n; ++i) constituents({i});
        copy_entries(np->n);
        np->list[static_cast<std::size_t>(np->n + 1)] = 1;
    } else if (model.in(ModelGroup::pi)) {
        np->rule = Rule::pitzer;
        if (kw == kTG) {
            if (m != 3) return refuse->error(1022, m);
            np->n = 3;
            constituents({1, 2, 3});
            copy_entries(3);
        } else if (kw >= kB0 && kw <= kB3) {
            if (m != 2) return refuse->error(1022, m);
            np->n = 2;
            constituents({1, 2});
            copy_entries(2);
            // B0 to B3 become 0 to 3, stored after the two constituents and later handed back to
            // the caller as entry 3.
            np->entry_3 = kw - kB0;
            np->list[3] = np->entry_3;
        } else {
            return refuse->keyword(option);
        }
        np->type_code = np->n;
    } else {
        np->rule = Rule::polynomial;
        // A type code of 0 or less would end the phase's block when the data is written out, so
        // even " QSOL " takes at least one constituent.
        if (model.is(F::qsol) && m == 1) {
            np->n = 1;
            constituents({1});
            copy_entries(1);
            np->type_code = 1;
        } else {
            // The list is h constituents followed by h further values, and h must be one more than
            // the keyword position: m = 4 for BG, 6 for TG and 8 for QG.
            const int h = m / 2;
            if (model.is(F::qsol) && m < 1) return refuse->error(1022, m);
            if (kw < kBG || kw > kQG || h != kw + 1) {
                if (kw >= kBG && kw <= kQG) return refuse->error(1022, h);
                // Any other keyword would need more entries than the caller's list holds; the
                // count it asks for cannot be met.
                if (h != kw + 1) return refuse->error(1022, h);
                return refuse->keyword(option);
            }
            const bool two_or_three = model.is(F::quas) || model.is(F::qsol);
            if (two_or_three && kw == kQG) return refuse->keyword(option);
            for (int i = h + 1; i <= 2 * h; ++i) {
                if (entry(i) < 0) return refuse->error(1020, entry(i));
            }
            if (two_or_three) {
                // These two models need at least one zero among the further values. For TG these
                // are entries 4 to 6, and since entry 6 must not be zero, the zero has to be in
                // entry 4 or 5.
                bool zero = false;
                for (int i = h + 1; i <= 2 * h; ++i) zero = zero || entry(i) == 0;
                if (!zero) return refuse->error(1020, 0);
                if (kw == kTG && entry(6) == 0) return refuse->error(1020, entry(6));
            } else {
                for (int i = h + 1; i <= 2 * h; ++i) {
                    if (entry(i) < 1) return refuse->error(1020, entry(i));
                }
            }
            np->n = h;
            for (int i = 1; i <= h; ++i) constituents({i});
            copy_entries(2 * h);
            np->type_code = h;
        }
    }
    // PCODE 103 gives m = 3 through the modulo and keeps its hundred only here, as type code 103
    // instead of 3.
    if (pcode >= 101) np->type_code += 100;
    return true;
}

// Each constituent entry on its sublattice (sublattice phases) or among the phase's constituents.
bool check_constituents(int p, std::int32_t indexp, const std::int32_t* e, const NewParameter& np, Refusal* refuse,
                        std::int32_t* info)
{
    const ModelKind& model = model_kind(p);
    if (sublattice_rule_phase(model)) {
        const int nsub = std::clamp(sublattice_table.sublattice_count[p], 1, kMaxSublattices);
        std::array<int, kMaxSublattices + 1> received{};
        for (int i = 0; i < np.constituent_count; ++i) {
            const std::int32_t c = e[np.constituent_entries[static_cast<std::size_t>(i)] - 1];
            // Finds the first sublattice whose cumulative count reaches c. With cumulative counts
            // 3 and 5, constituent 4 falls on sublattice 2 and is checked there as 4 - 3 = 1,
            // while 6 lies past the last sublattice and is refused with 1023.
            int k = 1;
            while (k <= nsub && sublattice_table.sublattice_cumulative_count(p, k) < c) ++k;
            if (k > nsub) return refuse->error(1023, c);
            std::int32_t phase = 0;
            if (!check_sublattice_index(indexp, k, c - sublattice_table.sublattice_cumulative_count(p, k - 1), &phase,
                                        info)) {
                return false;
            }
            ++received[static_cast<std::size_t>(k)];
        }
        // A parameter that leaves a sublattice without a constituent is refused, even if each of
        // its numbers is valid by itself.
        for (int k = 1; k <= nsub; ++k) {
            if (received[static_cast<std::size_t>(k)] == 0) return refuse->error(1020, 0);
        }
        const bool reciprocal = np.keyword == kRG || np.keyword == kRM || np.keyword == kRQ;
        if (reciprocal) {
            // A reciprocal parameter needs two constituents on each of two sublattices. RQ may
            // bring a third on one side, since entries 9 and 10 count as constituents when they
            // are positive.
            const int most = np.keyword == kRQ ? 3 : 2;
            if (nsub != 2) return refuse->error(1020, 0);
            for (int k = 1; k <= 2; ++k) {
                const int r = received[static_cast<std::size_t>(k)];
                if (r < 2 || r > most) return refuse->error(1020, 0);
            }
        }
        // The pair-fraction loop takes a series on one sublattice and its partner on the other,
        // or two and two.
        if (np.rule == Rule::pair_fraction) {
            const int n1 = sublattice_table.sublattice_cumulative_count(p, 1);
            const auto side = [&](int i) { return e[i - 1] <= n1 ? 1 : 2; };
            if (nsub != 2) return refuse->error(1020, 0);
            if (np.keyword == kRG) {
                for (int i = 1; i <= 4; ++i) {
                    if (side(i) != (i <= 2 ? 1 : 2)) return refuse->error(1020, e[i - 1]);
                }
            } else {
                // The series sits in entries 2 to n - 1 and must share the sublattice of entry 1:
                // entry 2 for BG, entries 2 and 3 for TG. The partner in entry 2n, so 6 or 8, must
                // be on the other sublattice.
                for (int i = 2; i <= np.n - 1; ++i) {
                    if (side(i) != side(1)) return refuse->error(1020, e[i - 1]);
                }
                if (side(2 * np.n) == side(1)) return refuse->error(1020, e[2 * np.n - 1]);
            }
        }
    } else {
        // Here the numbers count through the whole phase. Only the outcome of the check is used;
        // the slot it returns is dropped.
        for (int i = 0; i < np.constituent_count; ++i) {
            const std::int32_t c = e[np.constituent_entries[static_cast<std::size_t>(i)] - 1];
            std::int32_t phase = 0;
            std::int32_t slot = 0;
            if (!check_phase_constituent_index(indexp, c, &phase, &slot, info)) return false;
        }
    }
    // A constituent named twice has no term form; quadruplet parameters name pairs, whose
    // members repeat, and " WAGN" lists are not constituent lists alone.
    if (!model.is(ModelFamily::subg) && !model.is(ModelFamily::subq) && !model.is(ModelFamily::wagn)) {
        for (int i = 0; i < np.constituent_count; ++i) {
            for (int j = 0; j < i; ++j) {
                const std::int32_t a = e[np.constituent_entries[static_cast<std::size_t>(i)] - 1];
                const std::int32_t b = e[np.constituent_entries[static_cast<std::size_t>(j)] - 1];
                if (a == b) return refuse->error(1020, a);
            }
        }
    }
    return true;
}

// Selects the registration in write_gibbs_parameter and the matching test in stage. Both must ask
// the same question, or a list would be tested in one form and stored in another.
bool ordered_on_sublattices(int p)
{
    return phase_attributes.sublattice_phase[p] && !model_kind(p).is(ModelFamily::rkmp);
}

// Resets the same arrays that move_gibbs_slot copies. An array added to one of them has to be
// added to the other, or an opened slot would keep values of the parameter that was there before.
void clear_gibbs_slot(int k)
{
    auto& d = loaded_system.excess_parameter_data;
    auto& t = loaded_system.parameter_index_tables;
    d.parameter_type_code[k] = 0;
    for (int i = 1; i <= kMaxParameterEntries; ++i) {
        d.parameter_constituents(k, i) = 0;
        t.parameter_sublattice(k, i) = 0;
        t.parameter_slot(k, i) = 0;
    }
    for (int i = 1; i <= kParameterCoefficients; ++i) d.parameter_coefficient(k, i) = 0.0;
    for (int i = 1; i <= kMaxExtraTerms; ++i) d.parameter_exponent(k, i) = 0.0;
    excess_parameter_values.value[k] = 0.0;
    excess_parameter_values.role_members[k] = 0;
    excess_parameter_values.third_slot_moves[k] = {};
    excess_parameter_values.quadruplet_term[k] = QuadrupletTerm::none;
    excess_parameter_values.first_term_pair[k] = 0;
    excess_parameter_values.second_term_pair[k] = 0;
    d.parameter_additional_value[k] = 0.0;
    t.parameter_kind[k] = 0;
    t.parameter_term_count[k] = 0;
    t.quadruplet_parameter_tag[k] = '\0';
    loaded_system.subq_model_data.third_ion_pair[k] = 0;
    loaded_system.subq_model_data.third_ion_slot[k] = 0;
    for (int j = 1; j <= kMaxConstituents; ++j) loaded_system.subq_model_data.interpolation_role(k, j) = 0;
}

// The magnetic counterpart of clear_gibbs_slot, which has to cover the same arrays as
// move_magnetic_slot.
void clear_magnetic_slot(int k)
{
    auto& d = loaded_system.excess_parameter_data;
    auto& t = loaded_system.parameter_index_tables;
    d.magnetic_constituent_count[k] = 0;
    for (int i = 1; i <= kMaxParameterEntries; ++i) {
        d.magnetic_constituents(k, i) = 0;
        t.magnetic_sublattice(k, i) = 0;
        t.magnetic_slot(k, i) = 0;
    }
    d.magnetic_value_1[k] = 0.0;
    d.magnetic_value_2[k] = 0.0;
    t.magnetic_kind[k] = 0;
}

// Copies a slot and leaves the source unchanged. The caller has to overwrite or clear the source
// afterwards, or the parameter would stand in the list twice.
void move_gibbs_slot(int from, int to)
{
    auto& d = loaded_system.excess_parameter_data;
    auto& t = loaded_system.parameter_index_tables;
    d.parameter_type_code[to] = d.parameter_type_code[from];
    for (int i = 1; i <= kMaxParameterEntries; ++i) {
        d.parameter_constituents(to, i) = d.parameter_constituents(from, i);
        t.parameter_sublattice(to, i) = t.parameter_sublattice(from, i);
        t.parameter_slot(to, i) = t.parameter_slot(from, i);
    }
    for (int i = 1; i <= kParameterCoefficients; ++i) d.parameter_coefficient(to, i) = d.parameter_coefficient(from, i);
    for (int i = 1; i <= kMaxExtraTerms; ++i) d.parameter_exponent(to, i) = d.parameter_exponent(from, i);
    excess_parameter_values.value[to] = excess_parameter_values.value[from];
    excess_parameter_values.role_members[to] = excess_parameter_values.role_members[from];
    excess_parameter_values.third_slot_moves[to] = excess_parameter_values.third_slot_moves[from];
    excess_parameter_values.quadruplet_term[to] = excess_parameter_values.quadruplet_term[from];
    excess_parameter_values.first_term_pair[to] = excess_parameter_values.first_term_pair[from];
    excess_parameter_values.second_term_pair[to] = excess_parameter_values.second_term_pair[from];
    d.parameter_additional_value[to] = d.parameter_additional_value[from];
    t.parameter_kind[to] = t.parameter_kind[from];
    t.parameter_term_count[to] = t.parameter_term_count[from];
    t.quadruplet_parameter_tag[to] = t.quadruplet_parameter_tag[from];
    loaded_system.subq_model_data.third_ion_pair[to] = loaded_system.subq_model_data.third_ion_pair[from];
    loaded_system.subq_model_data.third_ion_slot[to] = loaded_system.subq_model_data.third_ion_slot[from];
    for (int j = 1; j <= kMaxConstituents; ++j) {
        loaded_system.subq_model_data.interpolation_role(to, j) = loaded_system.subq_model_data.interpolation_role(from, j);
    }
}

void move_magnetic_slot(int from, int to)
{
    auto& d = loaded_system.excess_parameter_data;
    auto& t = loaded_system.parameter_index_tables;
    d.magnetic_constituent_count[to] = d.magnetic_constituent_count[from];
    for (int i = 1; i <= kMaxParameterEntries; ++i) {
        d.magnetic_constituents(to, i) = d.magnetic_constituents(from, i);
        t.magnetic_sublattice(to, i) = t.magnetic_sublattice(from, i);
        t.magnetic_slot(to, i) = t.magnetic_slot(from, i);
    }
    d.magnetic_value_1[to] = d.magnetic_value_1[from];
    d.magnetic_value_2[to] = d.magnetic_value_2[from];
    t.magnetic_kind[to] = t.magnetic_kind[from];
}

// Writes the parameter at slot k of phase p, registers its sublattices; returns its kind.
int write_gibbs_parameter(int p, int k, const NewParameter& np)
{
    auto& d = loaded_system.excess_parameter_data;
    auto& t = loaded_system.parameter_index_tables;
    // The slot may still hold a parameter that open_slots has copied upwards, so everything is
    // cleared before the new entries and the registration are written. For rules without a
    // registration the returned kind is therefore 0.
    clear_gibbs_slot(k);
    d.parameter_type_code[k] = np.type_code;
    for (int i = 1; i <= kMaxParameterEntries; ++i) d.parameter_constituents(k, i) = np.list[static_cast<std::size_t>(i)];
    t.parameter_term_count[k] = np.expressions;
    if (np.rule == Rule::quadruplet) {
        t.quadruplet_parameter_tag[k] = np.kind_letter;
        t.parameter_slot(k, 1) = np.extra_1;
        t.parameter_slot(k, 2) = np.extra_2;
    } else if (np.rule == Rule::pair_fraction) {
        register_excess_parameter(p, k, RegisteredParameter::subm_subk, np.n);
    } else if (np.rule == Rule::redlich_kister) {
        if (!ordered_on_sublattices(p)) {
            // Without ordered sublattices the kind follows from the number of constituents alone:
            // two give 3, three give 4.
            t.parameter_kind[k] = np.m + 1;
        } else {
            std::int32_t list[kMaxParameterEntries] = {};
            for (int i = 1; i <= np.m; ++i) list[i - 1] = np.list[static_cast<std::size_t>(i)];
            // A list of fewer than three constituents, or one out of sublattice order, takes the
            // unordered registration. stage repeats this condition when it chooses the form to
            // test, so the two have to stay alike.
            if (np.m >= 3 && in_sublattice_order(p, list, np.m)) {
                register_excess_parameter(p, k, RegisteredParameter::interaction, np.m);
            } else {
                register_unordered_parameter(p, k, np.m);
            }
        }
    }
    return t.parameter_kind[k];
}

int write_magnetic_parameter(int p, int k, const NewParameter& np)
{
    auto& d = loaded_system.excess_parameter_data;
    clear_magnetic_slot(k);
    d.magnetic_constituent_count[k] = np.n;
    for (int i = 1; i <= np.n; ++i) d.magnetic_constituents(k, i) = np.list[static_cast<std::size_t>(i)];
    // The number of expressions is taken from np and not from its list, so a number raised in
    // stage needs no second update for magnetic parameters.
    d.magnetic_constituents(k, np.n + 1) = np.expressions;
    if (phase_attributes.sublattice_phase[p]) {
        register_excess_parameter(p, k, RegisteredParameter::magnetic, np.n);
    } else {
        loaded_system.parameter_index_tables.magnetic_kind[k] = np.n + 1;
    }
    return parameter_index_tables.magnetic_kind[k];
}

// Registers the parameter in a staging slot of phase p to learn whether the phase's term loop
// can evaluate it, and how many expressions its form takes; the staging slot is cleared again.
bool stage(int p, NewParameter* np, Refusal* refuse)
{
    if (np->magnetic) {
        bool fits = true;
        if (phase_attributes.sublattice_phase[p]) {
            std::int32_t list[kMaxParameterEntries] = {};
            for (int i = 1; i <= np->n; ++i) list[i - 1] = np->list[static_cast<std::size_t>(i)];
            // A magnetic list on sublattices has to be in sublattice order; one that is not is
            // refused without being written to the staging slot.
            fits = in_sublattice_order(p, list, np->n);
            if (fits) {
                write_magnetic_parameter(p, kStagingMagneticSlot, *np);
                fits = registered_list_fits(p, kStagingMagneticSlot, np->n, RegisteredList::magnetic);
            }
        } else {
            fits = np->n >= 2 && np->n <= 4;
        }
        // The kind has to be read before the staging slot is cleared, which sets it back to 0.
        const int kind = fits ? (phase_attributes.sublattice_phase[p]
                                     ? parameter_index_tables.magnetic_kind[kStagingMagneticSlot]
                                     : np->n + 1)
                              : 0;
        clear_magnetic_slot(kStagingMagneticSlot);
        if (!fits) return refuse->error(1020, 0);
        // A ternary form takes three consecutive values.
        if (kind == 4 && np->expressions < 3) np->expressions = 3;
        return true;
    }
    // The other rules have been checked completely by now and keep their single expression, so
    // there is nothing to learn from staging them.
    if (np->rule != Rule::redlich_kister) return true;
    const int kind = write_gibbs_parameter(p, kStagingSlot, *np);
    bool fits = true;
    if (ordered_on_sublattices(p)) {
        std::int32_t list[kMaxParameterEntries] = {};
        for (int i = 1; i <= np->m; ++i) list[i - 1] = np->list[static_cast<std::size_t>(i)];
        const bool ordered = np->m >= 3 && in_sublattice_order(p, list, np->m);
        fits = registered_list_fits(p, kStagingSlot, np->m, ordered ? RegisteredList::ordered : RegisteredList::unordered);
    } else {
        fits = np->m >= 2 && np->m <= 4;
    }
    clear_gibbs_slot(kStagingSlot);
    if (!fits) return refuse->error(1020, 0);
    if (ternary_form(p, kind) && np->expressions < 3) np->expressions = 3;
    // The number behind the constituents was stored before staging could raise it. Without this
    // line a ternary form given with one expression would take three slots but still state one.
    np->list[static_cast<std::size_t>(np->m + 1)] = np->expressions;
    return true;
}

// The phase and its miscibility-gap copies, in that order.
int receiving_phases(int p, std::array<int, 3>* phases)
{
    int count = 0;
    (*phases)[static_cast<std::size_t>(count++)] = p;
    // The array has room for the phase and two copies, so the count from the table is limited to
    // that.
    const int copies = std::clamp(phase_copy_table.copy_count[p], 0, 2);
    for (int i = 1; i <= copies; ++i) {
        const int q = phase_copy_table.copy_list(p, i);
        // Leaving out p itself keeps the parameter from being added twice to the same phase.
        if (q >= system_counts.first_phase && q <= system_counts.mixture_phase_count && q != p) {
            (*phases)[static_cast<std::size_t>(count++)] = q;
        }
    }
    return count;
}

// Opens `width` slots after the last one of phase q, moving every later phase's parameters up.
// Returns the first opened slot.
int open_slots(int q, int width, bool magnetic)
{
    auto& d = loaded_system.excess_parameter_data;
    auto& first = magnetic ? d.first_magnetic_term : d.first_parameter;
    auto& last = magnetic ? d.last_magnetic_term : d.last_parameter;
    const int end = last[system_counts.mixture_phase_count];
    const int opened = last[q] + 1;
    // Runs from the top down so that no slot is overwritten before it has been moved. With last[q]
    // = 7, an end of 12 and width 3, slots 12 to 8 go to 15 to 11, and 8 to 10 are opened. Their
    // old contents stay until the caller clears them.
    for (int s = end; s >= opened; --s) {
        if (magnetic) move_magnetic_slot(s, s + width);
        else move_gibbs_slot(s, s + width);
    }
    // Both bounds move by the same width, so a later phase without parameters, whose last slot
    // lies before its first, stays empty. Phase q itself only gets a higher last slot.
    for (int r = q + 1; r <= system_counts.mixture_phase_count; ++r) {
        first[r] += width;
        last[r] += width;
    }
    last[q] += width;
    return opened;
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQAPAR(const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len, const int32_t* PCODE,
                              int32_t* INDEXI, const int32_t* NOEXPR, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQAPAR", StateNeed::data_read, INFO)) return;
    Refusal refuse(INFO);
    if (!data_file_flags.ascii_flag) {
        refuse.error(1000, 0);
        return;
    }
    const std::int32_t p = check_parameter_phase(*INDEXP, INFO);
    if (p == 0) return;
    if (!accepts_parameters(model_kind(p))) {
        refuse.error(402, *INDEXP);
        return;
    }
    const std::string_view option = field_view(OPTION, OPTION_len);
    NewParameter np;
    // The keyword has to be known before the model rule runs, since that rule decides by keyword
    // which entries of the list mean what.
    np.keyword = match_option(kParameterTypeTable, OPTION, OPTION_len, INFO);
    if (np.keyword == 0) return;
    np.m = *PCODE % 100;
    // The order of these three steps matters. The rule determines which entries are constituents,
    // the next step checks those entries, and only then may stage register them in the tables of
    // the phase.
    if (!apply_model_rule(p, option, *PCODE, INDEXI, *NOEXPR, &np, &refuse)) return;
    if (!check_constituents(p, *INDEXP, INDEXI, np, &refuse, INFO)) return;
    if (!stage(p, &np, &refuse)) return;

    std::array<int, 3> phases{};
    const int receivers = receiving_phases(p, &phases);
    const int room = np.magnetic ? kMaxMagneticNumber : kMaxParameterNumber;
    const auto& d = excess_parameter_data;
    const int used = np.magnetic ? d.last_magnetic_term[system_counts.mixture_phase_count]
                                 : d.last_parameter[system_counts.mixture_phase_count];
    // This test has to follow stage, which may have raised the number of expressions. Each
    // receiving phase gets its own slots: three expressions in a phase with one copy need six.
    if (used + np.expressions * receivers > room) {
        refuse.error(1024, np.expressions);
        return;
    }

    // The caller's list is changed only here, after the last possible refusal, so a refused call
    // returns it untouched.
    if (np.entry_3 >= 0) INDEXI[2] = np.entry_3;
    const int k_count = std::clamp(excess_parameter_data.excess_term_count, 0, kMaxExcessTermList);
    for (int i = 0; i < receivers; ++i) {
        const int q = phases[static_cast<std::size_t>(i)];
        // The slot is found anew for each phase, because opening slots for one phase moves the
        // lists of the phases after it.
        const int k = open_slots(q, np.expressions, np.magnetic);
        if (np.magnetic) {
            write_magnetic_parameter(q, k, np);
            for (int s = k + 1; s < k + np.expressions; ++s) clear_magnetic_slot(s);
            continue;
        }
        write_gibbs_parameter(q, k, np);
        // write_gibbs_parameter clears only the first slot. The remaining opened ones still hold
        // copies of moved parameters and are emptied here; with one expression the loop does not
        // run.
        for (int s = k + 1; s < k + np.expressions; ++s) clear_gibbs_slot(s);
        // Value set A starts 1, 2, 3 in the entries of the term list; everything else 0.
        for (int s = k; s < k + np.expressions; ++s) {
            // With a term list of five entries the new slots get 1, 2, 3, 0, 0; with two entries
            // they get 1, 2. The zeros come from the clearing above.
            for (int j = 1; j <= k_count && j <= 3; ++j) loaded_system.excess_parameter_data.parameter_exponent(s, j) = j;
        }
        // Linking comes last because write_gibbs_parameter has just reset the link fields of the
        // new slot, and its list and tag must be in place first.
        if (phase_attributes.quadruplet_phase[q]) link_quadruplet_parameters(q);
    }

    auto& usage = loaded_system.usage_counts;
    const int last_mixture = system_counts.mixture_phase_count;
    // The slots are numbered through all mixture phases, so the last slot of the last phase is
    // also the total in use.
    usage.excess_total_used = d.last_parameter[last_mixture];
    usage.magnetic_total_used = d.last_magnetic_term[last_mixture];
    for (int i = 0; i < receivers; ++i) {
        const int q = phases[static_cast<std::size_t>(i)];
        // Only the receiving phases have grown, so only they can set a new maximum. The difference
        // is taken plus one because both bounds are inclusive.
        usage.excess_per_phase_used = std::max(usage.excess_per_phase_used, d.last_parameter[q] - d.first_parameter[q] + 1);
        usage.magnetic_per_phase_used =
            std::max(usage.magnetic_per_phase_used, d.last_magnetic_term[q] - d.first_magnetic_term[q] + 1);
    }
}
