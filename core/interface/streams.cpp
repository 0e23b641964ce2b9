// Streams: TQSTTP, TQSTCA, TQSTEC, TQSTXP and TQSTRM.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "data/data_model.hpp"
#include "setup/unit_labels.hpp"
#include "interface/frame.hpp"
#include "interface/stream_preparation.hpp"
#include "messages/error_reporter.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"
#include "setup/calculation_control.hpp"
#include "setup/conditions.hpp"
#include "setup/interface_state.hpp"
#include "setup/unit_settings.hpp"

namespace qv {
namespace {

// Keeps the named streams and the conditions that belong to them. A stream is first defined with
// its temperature and pressure, then given constituent amounts under the same name; one of its
// properties can be read back, and one stream or all of them removed. Each entry point passes
// enter_routine and hands its work to a helper here or to prepare_streams. The helpers share
// stream_table and condition_list, where condition_stream ties a condition to its stream by slot
// number.
constexpr int kConditionTable = 4;
// Keyword positions of table 4 that only constituent-level input takes.
constexpr std::int32_t kIncomingAmount = 5;
constexpr std::int32_t kActivity = 7;


// The name a removed stream keeps in its slot.
constexpr std::string_view kRemovedStreamName = "000000000000000000000000";

bool is_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

void refuse(std::int32_t number, std::int32_t* info) { report_error(number, " ", 1, 0, info); }

std::string_view option_word(std::string_view option)
{
    if (option.empty()) return " ";
    // The search starts at the second character, so a leading blank does not end the word: " T x"
    // gives " T". Without a later blank the whole text is returned.
    return option.substr(0, option.find(' ', 1));
}

// vals[0] is the temperature and vals[1] the pressure, both in the user's units. A known name has
// its values replaced in its own slot; a new one takes the next slot, counted from 1.
void define_stream(std::string_view name, const double* vals, std::int32_t* info)
{
    if (is_blank(name)) return refuse(202, info);
    // Both values are checked before anything is stored: a refused call defines no stream and
    // changes none.
    const double pressure = vals[1] * user_to_internal(UnitKind::pressure);
    const double temperature = convert_temperature(vals[0], TemperatureConversion::to_kelvin);
    // Written as a negated comparison so that a NaN is refused along with zero and negative
    // values.
    if (!(pressure > 0.0)) return refuse(509, info);
    if (!(temperature > 0.0)) return refuse(510, info);
    StreamTable& t = stream_table;
    std::int32_t s = find_stream(name);
    if (s == 0) {
        // The slot of a removed stream still counts here, until a blank name clears the whole
        // table.
        if (t.stream_count >= kMaxStreams) return report_error(405, " ", 1, kMaxStreams, info);
        s = t.stream_count + 1;
        t.stream_name[s].assign(name);
        t.stream_count = s;
    }
    t.current_stream = s;
    t.stream_pressure[s] = pressure;
    t.stream_temperature[s] = temperature;
}

void set_stream_amount(std::string_view name, std::int32_t indexp, std::int32_t indexc, double val,
                       std::int32_t* info)
{
    const InputMode& input = calculation_control.input_mode;
    // Stream amounts cannot join conditions entered globally or a search in progress. With an
    // empty condition list there is nothing to mix, and the input mode may change.
    if (condition_list.condition_count > 0 && (input.source == InputSource::global_conditions || input.searching())) {
        return refuse(501, info);
    }
    // Zero is a valid amount; negative values and NaN are refused.
    if (!(val >= 0.0)) return refuse(503, info);
    const std::int32_t s = find_stream(name);
    if (s == 0) return refuse_unknown_stream(name, info);
    // Set ahead of the condition check, which is not passed the stream.
    stream_table.current_stream = s;
    std::int32_t slot = 0;
    std::int32_t position = 0;
    if (!check_stream_condition(kSlotConstituentOnly, indexp, indexc, ConditionKind::amount, &slot, &position, info)) return;
    // Converts from the user's amount unit: with a factor of 18, a val of 36 is stored as 2.
    condition_list.value[position] = val / unit_settings.amount_factors[slot];
    // Done last, so a refused amount leaves the input mode as it was.
    calculation_control.input_mode = InputMode{InputSource::stream_amounts};
}

void set_stream_calculation_condition(const char* option, std::int64_t option_len, std::int32_t indexp, double val,
                                      std::int32_t* info)
{
    const std::int32_t k = match_option(kConditionTable, option, option_len, info);
    if (k == 0) return;
    const std::string_view text = field_view(option, option_len);
    // Positions 5, 6 and 7 need a constituent, while the condition below is set with constituent
    // index 0.
    if (k >= kIncomingAmount && k <= kActivity) {
        const std::string_view word = option_word(text);
        return report_error(504, word, static_cast<std::int32_t>(word.size()), 0, info);
    }
    static_cast<void>(set_condition(k, text, indexp, 0, val, info));
}

void remove_streams(std::string_view name, std::int32_t* info)
{
    if (is_blank(name)) {
        // The whole condition list goes, not only the entries that belong to a stream.
        condition_list.condition_count = 0;
        stream_table.stream_count = 0;
        return;
    }
    const std::int32_t s = find_stream(name);
    if (s == 0) return refuse_unknown_stream(name, info);
    // The slot is renamed rather than closed up, because condition_stream refers to the later
    // streams by slot number.
    stream_table.stream_name[s].assign(kRemovedStreamName);
    std::int32_t i = 1;
    // With entries of streams 2, 1, 2 and s = 2, the third moves to place 1 and is removed in
    // turn, which leaves the entry of stream 1.
    while (i <= condition_list.condition_count) {
        if (stream_table.condition_stream[i] == s) {
            remove_condition_entry(i);  // the last one moves here and is looked at next
        } else {
            ++i;
        }
    }
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQSTTP(const char* IDENTS, int64_t IDENTS_len, const double* VALS, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQSTTP", StateNeed::data_read, INFO)) return;
    define_stream(field_view(IDENTS, IDENTS_len), VALS, INFO);
}

extern "C" QV_API void TQSTCA(const char* IDENTS, int64_t IDENTS_len, const int32_t* INDEXP, const int32_t* INDEXC,
                              const double* VAL, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQSTCA", StateNeed::data_read, INFO)) return;
    set_stream_amount(field_view(IDENTS, IDENTS_len), *INDEXP, *INDEXC, *VAL, INFO);
}

extern "C" QV_API void TQSTEC(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const double* VAL,
                              int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQSTEC", StateNeed::data_read, INFO)) return;
    set_stream_calculation_condition(OPTION, OPTION_len, *INDEXP, *VAL, INFO);
}

extern "C" QV_API void TQSTXP(const char* IDENTS, int64_t IDENTS_len, const char* OPTION, int64_t OPTION_len,
                              double* VAL, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQSTXP", StateNeed::data_read, INFO)) return;
    // A local receives the property, so *VAL keeps its old content when the call fails or the
    // result is not finite.
    double value = 0.0;
    prepare_streams(kOneStream, field_view(IDENTS, IDENTS_len), field_view(OPTION, OPTION_len), &value, INFO);
    if (*INFO != 0) return;
    // Data at the edge of the double range can overflow the stream's property.
    if (!std::isfinite(value)) return report_error(610, " system", 7, 0, INFO);
    *VAL = value;
}

extern "C" QV_API void TQSTRM(const char* IDENTS, int64_t IDENTS_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQSTRM", StateNeed::data_read, INFO)) return;
    remove_streams(field_view(IDENTS, IDENTS_len), INFO);
}
