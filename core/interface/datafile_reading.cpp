// TQRFIL and TQRBIN: reading an ASCII or a binary data-file from the FILE unit.
#include <string_view>

#include "data/constituent_view.hpp"
#include "data/data_model.hpp"
#include "data/datafile_reader.hpp"
#include "messages/error_reporter.hpp"
#include "interface/core_state.hpp"
#include "interface/frame.hpp"
#include "setup/calculation_control.hpp"
#include "setup/calculation_options.hpp"
#include "setup/interface_state.hpp"
#include "setup/unit_labels.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/results/reference_values.hpp"
#include "messages/io_settings.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

// The name proper of a stored name record of significant length `length`, without trailing
// blanks; empty when the reader stopped before it had a name.
std::string_view name_insert(std::string_view record, int length)
{
    if (length < 2) return {};
    std::string_view name = record.substr(1, static_cast<std::size_t>(length - 1));
    const std::size_t end = name.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

// Error 110 naming where the reader stopped; without a name to show the general read error
// stands instead of "< >".
void report_named_failure(std::string_view name, std::int32_t* info)
{
    if (name.empty()) return report_error(103, " ", 1, 0, info);
    report_error(110, name, static_cast<std::int32_t>(name.size()), 0, info);
}

void report_read_failure(ReadOutcome outcome, std::int32_t* info)
{
    const auto& where = read_failure_context;
    if (outcome == ReadOutcome::title_unreadable && !unit_is_open(io_settings.file_unit)) {
        report_error(102, " ", 1, 0, info);
    } else if (where.unpaired_order_phase > 0 && where.unpaired_order_phase <= kMaxMixturePhases) {
        const auto& partner = phase_header_data.order_partner_name[where.unpaired_order_phase];
        const std::string_view name = name_insert(partner.view(), static_cast<int>(partner.trimmed().size()));
        report_named_failure(name, info);
    } else if (where.phase > 0 && where.phase <= kMaxPhases) {
        const std::string_view name =
            name_insert(phase_table.phase_name[where.phase].view(), phase_table.phase_name_length[where.phase]);
        report_named_failure(name, info);
    } else if (where.constituent > 0 && where.constituent <= kMaxSlots) {
        const std::string_view name = name_insert(shown_name(where.constituent).view(),
                                                  species_table.name_length[where.constituent]);
        report_named_failure(name, info);
    } else if (where.magnetic_parameter_number >= 1) {
        report_error(111, " ", 1, where.magnetic_parameter_number, info);
    } else if (where.excess_parameter_number >= 1) {
        report_error(112, " ", 1, where.excess_parameter_number, info);
    } else {
        report_error(103, " ", 1, 0, info);
    }
    interface_state.stage = InterfaceStage::initialised;
}

// What a new system needs beyond the loaded data, in this order, after a successful read.
AmountUnit prepare_read_system()
{
    reset_equilibrium_results();
    // Electron marks belong to the components of the file read before; a new file starts
    // without any.
    calculation_options.electron_component.fill(false);
    calculation_options.electron_constraint = false;
    if (stoichiometry_data.has_reference_constituents) set_reference_values();
    return set_unit_labels(true);
}

// Runs the reader on the FILE unit and turns its outcome into the state and an error number.
void read_from_file_unit(bool ascii, std::int32_t* info)
{
    interface_state.stage = InterfaceStage::data_read;
    // Results of the previous system must not be read against the new data.
    interface_state.result_state = ResultState::none_valid;
    ++interface_state.datafile_reads;
    reset_core_state(StatePart::calculation | StatePart::conditions | StatePart::name_marks | StatePart::copy_order);
    // A target set for the previous system does not carry over to the new data.
    calculation_control.target = {};
    calculation_control.target_variable = TargetVariable::none;
    const ReadOutcome outcome = read_datafile(io_settings.file_unit, interface_state.reader_form == DataFileForm::ascii);
    interface_state.reader_form = DataFileForm::binary;
    if (outcome != ReadOutcome::read) return report_read_failure(outcome, info);
    const AmountUnit amounts = prepare_read_system();

    if (ascii) interface_state.datafile_unit = io_settings.file_unit;
    interface_state.data_stage = DataStage::read;
    if (amounts == AmountUnit::refused) {
        // The data are loaded; only the mass amount unit could not be kept.
        report_error(204, " ", 1, 0, info);
    }
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQRFIL(int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQRFIL", StateNeed::initialised, INFO)) return;
    interface_state.reader_form = DataFileForm::ascii;
    read_from_file_unit(true, INFO);
}

extern "C" QV_API void TQRBIN(int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQRBIN", StateNeed::initialised, INFO)) return;
    read_from_file_unit(false, INFO);
}
