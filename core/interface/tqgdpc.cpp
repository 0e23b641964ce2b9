// TQGDPC: a property of one phase constituent at the current T and P, independent of results.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "data/data_model.hpp"
#include "setup/calculation_control.hpp"
#include "interface/calculation_driver.hpp"
#include "messages/error_reporter.hpp"
#include "interface/frame.hpp"
#include "interface/interface_work.hpp"
#include "interface/property_scratch.hpp"
#include "setup/interface_state.hpp"
#include "interface/keywords.hpp"
#include "interface/name_lookup.hpp"
#include "platform/fixed_text.hpp"
#include "properties/partial_properties.hpp"
#include "solver/results/compute_partial_properties.hpp"
#include "quorvin/tq.h"
#include "solver/results/partial_property.hpp"

namespace qv {
namespace {

constexpr int kConstituentPropertyTable = 7;
constexpr int kUpperTemperature = 6;  // keyword T

// Upper limit (K) of the Gibbs-energy range in effect at temperature t.
double range_upper_limit(int j, double t)
{
    const auto& thermo = species_thermo_data;
    int r = thermo.first_range[j];
    if (r < 1 || thermo.range_count[j] < 1) return 0.0;
    const int last = r + thermo.range_count[j] - 1;
    while (t > thermo.range_upper_temperature[r] && r < last) ++r;
    return thermo.range_upper_temperature[r];
}

void get_constituent_property(std::string_view option, std::int32_t indexp, std::int32_t indexc, double* val,
                              std::int32_t* info)
{
    const int kind = match_keyword(kConstituentPropertyTable, option, info);
    if (*info != 0) return;
    std::int32_t p = 0;
    std::int32_t j = 0;
    if (!check_phase_constituent_index(indexp, indexc, &p, &j, info)) return;
    auto& control = calculation_control;
    if (kind == kUpperTemperature) {
        *val = range_upper_limit(j, control.temperature);
        return;
    }
    // Evaluated at the current state in the routine's own scratch; RT is formed here, as no
    // calculation may have run yet.
    PropertyScratch& scratch = property_scratch;
    take_solver_inputs(scratch);
    scratch.evaluation_state = evaluation_state;
    scratch.evaluation_state.evaluation_temperature = control.temperature;
    scratch.evaluation_state.evaluation_pressure = control.pressure;
    double t = control.temperature;
    double pressure = control.pressure;
    double rt = scratch.evaluation_state.gas_constant * t;
    const ScratchEvaluation evaluation(scratch, scratch.evaluation_state, t, pressure, rt);
    const ModelStatus status =
        compute_partial_properties(evaluation.scope(), PropertyList::all, j, j, CompositionMode::standard_state);
    const double value = partial_property(scratch.partials, kind, j);
    if (status != ModelStatus::ok) return refuse_unbuilt_model(phase_group_data.constituent_phase[j], info);
    // Within 0.2 K of 0 K the temperature differences reach below it, and data at the edge of the
    // double range overflow: such a property is not a number to return.
    if (!std::isfinite(value)) {
        return report_error(610, phase_table.phase_name[p].view(), kNameWidth, 0, info);
    }
    *val = value;
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQGDPC(const char* OPTION, int64_t OPTION_len, const int32_t* INDEXP, const int32_t* INDEXC,
                              double* VAL, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGDPC", StateNeed::data_read, INFO)) return;
    get_constituent_property(field_view(OPTION, OPTION_len), *INDEXP, *INDEXC, VAL, INFO);
}
