// Statuses of phases and phase constituents: reading and changing them.
#include <algorithm>
#include <string_view>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "data/loaded_system.hpp"
#include "data/model_names.hpp"
#include "data/quasichemical_tables.hpp"
#include "messages/error_reporter.hpp"
#include "interface/frame.hpp"
#include "setup/interface_state.hpp"
#include "interface/name_lookup.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

// Reads and changes the status of phases and constituents, which is held as one character per
// constituent. Ordinary constituents use ' ', '!' and '#', marked ones '+', '-' and '?', for
// entered, dormant and eliminated. A phase has no status of its own here: it is worked out from
// its constituents when read and spread over them when set. Changes go through store_status, which
// keeps both stored copies equal. When one constituent of a mixture phase changes, its derived
// constituents are updated next, then the phase's miscibility-gap copies.
constexpr int kStatusKeywords = 3;  // ENTERED, DORMANT, ELIMINATED

enum class Status { entered, dormant, eliminated };

// Accepts both character styles. Whatever is not one of the four entered or dormant characters
// reads as eliminated, so '#' and '?' need no test of their own.
Status status_of(char c)
{
    if (c == ' ' || c == '+') return Status::entered;
    if (c == '!' || c == '-') return Status::dormant;
    return Status::eliminated;
}

std::string_view status_text(Status s)
{
    switch (s) {
    case Status::entered: return "ENTERED";
    case Status::dormant: return "DORMANT";
    case Status::eliminated: return "ELIMINATED";
    }
    return "ELIMINATED";
}

// The character of the same status in the style of marked constituents.
char marked_style(char c)
{
    // Going through status_of lets either style come in: '!' and '-' both give '-'.
    switch (status_of(c)) {
    case Status::entered: return '+';
    case Status::dormant: return '-';
    case Status::eliminated: return '?';
    }
    return '?';
}


// The status is kept in two places that always change together, at the loaded slot that slot j
// shows; a change marks the data as changed since the last calculation.
void store_status(int j, char c)
{
    const int k = loaded_slot(j);
    // Both copies must already hold the character for the call to do nothing; storing an unchanged
    // status therefore does not set data_stage back.
    if (constituent_status.status[k] == c && species_table.species_name[k][29] == c) return;
    loaded_system.constituent_status.status[k] = c;
    loaded_system.species_table.species_name[k][29] = c;
    interface_state.data_stage = DataStage::read;
}

// Status character of constituent j for the requested one, in the style of its marker.
char styled(int j, char requested)
{
    // A request for DORMANT, '!', is kept for an ordinary constituent and becomes '-' for a marked
    // one.
    return constituent_status.ordinary_constituent[j] ? requested : marked_style(requested);
}

// Derived pairs and quadruplets follow their parents: eliminated when one parent is, else
// dormant when one is.
void update_derived_constituents(int p)
{
    // The derived constituents occupy the slots after the last Gibbs constituent, up to the end of
    // the phase.
    const int first = phase_table.last_gibbs_constituent[p] + 1;
    const int last = phase_table.last_constituent[p];
    // Gives j the strictest status found among its parents. When no parent is eliminated or
    // dormant, j keeps the status it has.
    const auto merge = [](int j, const int* parents, int n) {
        bool eliminated = false;
        bool dormant = false;
        for (int i = 0; i < n; ++i) {
            // Parent numbers below 1 name no constituent and are passed over.
            if (parents[i] < 1) continue;
            const char c = shown_status(parents[i]);
            eliminated = eliminated || c == '#' || c == '?';
            dormant = dormant || c == '!' || c == '-';
        }
        if (eliminated) {
            store_status(j, '#');
        } else if (dormant && shown_status(j) != '#') {
            // A constituent already at '#' is not raised to dormant by a dormant parent.
            store_status(j, '!');
        }
    };
    if (model_kind(p).is_plain(ModelFamily::quas)) {
        // The loops must visit parents in the order in which the pairs are stored. With parents 5,
        // 6 and 7 and pairs from slot 8, slot 8 belongs to (5, 6), slot 9 to (5, 7) and slot 10 to
        // (6, 7). The test against last stops the walk at the end of the phase.
        int pair = first;
        const int f = phase_table.first_constituent[p];
        const int d = phase_table.last_model_constituent[p];
        for (int i = f; i <= d - 1; ++i) {
            for (int k = i + 1; k <= d && pair <= last; ++k, ++pair) {
                const int parents[2] = {i, k};
                merge(pair, parents, 2);
            }
        }
    } else if (phase_attributes.quadruplet_phase[p]) {
        for (int q = first; q <= last; ++q) {
            int parents[4];
            for (int i = 0; i < 4; ++i) parents[i] = quasichemical_pair_table.quadruplet_pair(q, i + 1);
            // An entry whose first parent is itself is not derived from others, so its status is
            // left alone.
            if (parents[0] == q) continue;
            merge(q, parents, 4);
        }
    }
}

bool has_derived_constituents(int p)
{
    // These are the same two cases that update_derived_constituents handles; a further kind of
    // derived constituent has to be added in both places.
    return model_kind(p).is_plain(ModelFamily::quas) || phase_attributes.quadruplet_phase[p];
}

// The status keyword of table 3; ' ', '!' or '#', or 0 after error 201.
char requested_status(const char* option, std::int64_t option_len, std::int32_t* info)
{
    // The index only tells whether the option matched. The status character itself is read from
    // interface_state, after the match.
    const int index = match_option(kStatusKeywords, option, option_len, info);
    return index == 0 ? '\0' : interface_state.status_keyword;
}

// Internal phase of a caller's index, refusing an empty mixture phase (403 with 1 inserted).
std::int32_t checked_phase(std::int32_t indexp, std::int32_t* info)
{
    const std::int32_t p = check_phase_index(indexp, info);
    if (p == 0) return 0;
    if (is_mixture_phase(p) && phase_table.first_constituent[p] > phase_table.last_constituent[p]) {
        report_error(403, " ", 1, 1, info);
        return 0;
    }
    return p;
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQGSP(const int32_t* INDEXP, char* STATUS, int64_t STATUS_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGSP", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    const std::int32_t p = checked_phase(*INDEXP, INFO);
    if (p == 0) return;
    // The scan keeps the most active status: one entered constituent makes the phase entered,
    // otherwise one dormant makes it dormant. Statuses '#', '!', ' ' give ENTERED at the third.
    Status phase_status = Status::eliminated;
    if (is_mixture_phase(p)) {
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_constituent[p]; ++j) {
            const Status s = status_of(shown_status(j));
            if (s == Status::entered) {
                phase_status = s;
                break;
            }
            // The scan goes on after a dormant constituent, since a later one may still be
            // entered.
            if (s == Status::dormant) phase_status = s;
        }
    } else {
        phase_status = status_of(shown_status(phase_table.pure_phase_constituent[p]));
    }
    copy_to_field(status_text(phase_status), STATUS, STATUS_len);
}

extern "C" QV_API void TQGSPC(const int32_t* INDEXP, const int32_t* INDEXC, char* STATUS, int64_t STATUS_len,
                              int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGSPC", StateNeed::data_read, INFO, OwedProperties::keep)) return;
    std::int32_t p = 0;
    std::int32_t j = 0;
    if (!check_phase_constituent_index(*INDEXP, *INDEXC, &p, &j, INFO)) return;
    copy_to_field(status_text(status_of(shown_status(j))), STATUS, STATUS_len);
}

extern "C" QV_API void TQCSP(const int32_t* INDEXP, const char* OPTION, int64_t OPTION_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCSP", StateNeed::data_read, INFO)) return;
    const std::int32_t p = checked_phase(*INDEXP, INFO);
    if (p == 0) return;
    // The option is checked before any status is stored, so an unknown keyword changes nothing.
    const char requested = requested_status(OPTION, OPTION_len, INFO);
    if (requested == '\0') return;
    if (!is_mixture_phase(p)) {
        store_status(phase_table.pure_phase_constituent[p], requested);
        return;
    }
    const int first = phase_table.first_constituent[p];
    const bool bdef = model_kind(p).is_plain(ModelFamily::bdef);
    // The loop runs to last_constituent and so sets derived pairs and quadruplets directly,
    // without a pass through update_derived_constituents.
    for (int j = first; j <= phase_table.last_constituent[p]; ++j) {
        // The third constituent of a " BDEF " phase stays eliminated.
        if (bdef && j == first + 2) continue;
        store_status(j, styled(j, requested));
    }
}

extern "C" QV_API void TQCSPC(const int32_t* INDEXP, const int32_t* INDEXC, const char* OPTION, int64_t OPTION_len,
                              int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCSPC", StateNeed::data_read, INFO)) return;
    std::int32_t p = 0;
    std::int32_t j = 0;
    if (!check_phase_constituent_index(*INDEXP, *INDEXC, &p, &j, INFO)) return;
    const char requested = requested_status(OPTION, OPTION_len, INFO);
    if (requested == '\0') return;
    if (!is_mixture_phase(p)) {
        store_status(j, requested);
        return;
    }
    // In these two models a single constituent's status cannot be changed; the call ends with
    // error 309 before anything is stored.
    if (model_kind(p).is_plain(ModelFamily::bdef) || model_kind(p).is_plain(ModelFamily::subs)) {
        // The name is copied because its first character, which may be the "1" mark of the reader,
        // is blanked for the message; the table must keep it.
        FixedText<kFullNameWidth> insert = species_table.full_name[j];
        insert[1] = ' ';
        // The clamp keeps the length between 1 and the width of the text handed over.
        const std::int32_t length = std::clamp(species_table.full_name_length[j], 1, kFullNameWidth);
        report_error(309, insert.view(), length, 0, INFO);
        return;
    }
    const char c = styled(j, requested);
    store_status(j, c);
    // This must follow store_status, because the derived statuses are computed from the parents'
    // stored ones.
    if (has_derived_constituents(p)) update_derived_constituents(p);
    // The same constituent of every miscibility-gap copy follows.
    const int position = j - phase_table.constituent_offset[p];
    // Copies are matched by position within the phase: with offset 20, slot 23 has position 3,
    // which is slot 33 in a copy with offset 30. At most two list entries are read.
    for (int entry = 1; entry <= phase_copy_table.copy_count[p] && entry <= 2; ++entry) {
        const int q = phase_copy_table.copy_list(p, entry);
        // The list may name the phase itself or hold a number that is no mixture phase; both are
        // skipped.
        if (q == p || q < 1 || q > system_counts.mixture_phase_count) continue;
        const int k = phase_table.constituent_offset[q] + position;
        // A copy whose range does not include that position is left unchanged.
        if (k < phase_table.first_constituent[q] || k > phase_table.last_constituent[q]) continue;
        store_status(k, c);
        // Each copy has derived slots of its own, which follow the parents just changed in that
        // copy.
        if (has_derived_constituents(q)) update_derived_constituents(q);
    }
}
