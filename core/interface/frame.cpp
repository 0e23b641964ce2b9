// The common frame of the exported routines.
#include "interface/frame.hpp"

#include <cmath>

#include "interface/calculation_driver.hpp"
#include "messages/error_reporter.hpp"
#include "messages/message_buffer.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "interface/keywords.hpp"
#include "platform/fixed_text.hpp"

namespace qv {

// The name is recorded before the tests so that it is in place when a refusal is reported. INFO is
// cleared only after both tests pass, and owed properties are formed last, when the data they need
// are known to be read.
bool enter_routine(std::string_view name, StateNeed need, std::int32_t* info, OwedProperties owed)
{
    report_context.routine_name.assign(name);
    if (interface_state.stage == InterfaceStage::not_initialised) {
        // Before TQINI the message must reach the console in English, whatever was set.
        io_settings.error_unit = 6;
        io_settings.language = 1;
        report_error(101, " ", 1, 0, info);
        return false;
    }
    if (need == StateNeed::data_read && interface_state.stage == InterfaceStage::initialised) {
        report_error(104, " ", 1, 0, info);
        return false;
    }
    *info = 0;
    if (owed == OwedProperties::form) complete_owed_properties();
    return true;
}

int match_option(int table, const char* option, std::int64_t option_len, std::int32_t* info)
{
    const std::int32_t k = match_keyword(table, field_view(option, option_len), info);
    // Success is judged by *info, so it must be 0 on entry, as enter_routine leaves it; an older
    // error there would turn a match into 0.
    return *info != 0 ? 0 : k;
}

bool accept_finite(double value, std::int32_t* info)
{
    // Refuses NaN as well as both infinities.
    if (std::isfinite(value)) return true;
    report_error(1027, " ", 1, 0, info);
    return false;
}

}  // namespace qv
