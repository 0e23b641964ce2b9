// TQFLOW: the equilibrium amount of a constituent with the flow name coded in its name.
#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "messages/error_reporter.hpp"
#include "interface/frame.hpp"
#include "setup/interface_state.hpp"
#include "interface/name_lookup.hpp"
#include "setup/unit_settings.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"

namespace qv {
namespace {

// Reads the whole of `text` (blanks around it allowed) as a real; false when it is no number.
bool parse_real(std::string_view text, double* value)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const std::size_t last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return error == std::errc{} && end == text.data() + text.size();
}

void get_flow(std::int32_t indexp, std::int32_t indexc, char* name, std::int64_t name_len, double* val,
              std::int32_t* info)
{
    if (interface_state.result_state == ResultState::none_valid) return report_error(517, " ", 1, 0, info);
    std::int32_t p = 0;
    std::int32_t j = 0;
    if (!check_phase_constituent_index(indexp, indexc, &p, &j, info)) return;
    const double amount = reported_results.species_amount[j];
    const double factor = unit_settings.amount_factors[j];
    const std::string_view record = shown_name(j).view();
    const int length = species_table.name_length[j];
    // " (flow):r": the amount per r units of the flow named between the parentheses.
    if (record[0] == ' ' && record[1] == '(' && length >= 6) {
        const std::string_view stored = record.substr(0, static_cast<std::size_t>(length));
        const std::size_t mark = stored.find("):", 2);
        double r = 0.0;
        // A ratio that is no number, or 0, leaves the name as it stands.
        if (mark != std::string_view::npos && parse_real(stored.substr(mark + 2), &r) && r != 0.0) {
            copy_to_field(stored.substr(2, mark - 2), name, name_len);
            *val = amount * factor / r;
            return;
        }
    }
    copy_to_field(record, name, name_len);
    const bool gas = system_counts.first_phase == 1 && j <= system_counts.gas_constituent_count;
    *val = gas ? amount : amount * factor;
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQFLOW(const int32_t* INDEXP, const int32_t* INDEXC, char* NAME, int64_t NAME_len, double* VAL,
                              int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQFLOW", StateNeed::data_read, INFO)) return;
    get_flow(*INDEXP, *INDEXC, NAME, NAME_len, VAL, INFO);
}
