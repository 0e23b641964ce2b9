// TQGSU and TQCSU: reading and choosing the caller's unit of each quantity.
#include <array>
#include <cstdint>
#include <string_view>

#include "setup/unit_labels.hpp"
#include "messages/error_reporter.hpp"
#include "interface/frame.hpp"
#include "setup/interface_state.hpp"
#include "setup/unit_settings.hpp"
#include "platform/fixed_text.hpp"
#include "quorvin/tq.h"

namespace qv {
namespace {

// Positions of keyword table 2.
enum class Quantity { pressure = 1, volume, temperature, energy, amount };

// A word matches a name it begins, so the one-letter names (K, C, F; J) take only themselves.
struct UnitList {
    std::array<std::string_view, 6> names;  // in list order; the selection is the position
    int count;
    std::string_view refused;  // P alone could mean Pa or psi
};

constexpr UnitList kPressureUnits = {{"bar", "atm", "Pa", "kPa", "psi", "torr"}, 6, "P"};
constexpr UnitList kVolumeUnits = {{"dm3", "cm3", "m3", "ft3", "in3"}, 5, {}};
constexpr UnitList kTemperatureUnits = {{"K", "C", "F"}, 3, {}};
constexpr UnitList kEnergyUnits = {{"J", "cal", "Btu", "kWh"}, 4, {}};
constexpr UnitList kAmountUnits = {{"mol", "gram", "kg", "tonne", "lb"}, 5, {}};

const UnitList& unit_list(Quantity quantity)
{
    switch (quantity) {
    case Quantity::pressure: return kPressureUnits;
    case Quantity::volume: return kVolumeUnits;
    case Quantity::temperature: return kTemperatureUnits;
    case Quantity::energy: return kEnergyUnits;
    case Quantity::amount: break;
    }
    return kAmountUnits;
}

std::int32_t& unit_selection(Quantity quantity)
{
    switch (quantity) {
    case Quantity::pressure: return unit_settings.pressure_unit;
    case Quantity::volume: return unit_settings.volume_unit;
    case Quantity::temperature: return unit_settings.temperature_unit;
    case Quantity::energy: return unit_settings.energy_unit;
    case Quantity::amount: break;
    }
    return unit_settings.amount_unit;
}

constexpr char upper_ascii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    }
    return true;
}

// Zero-based position of the first unit whose name begins with `word`, or -1.
int match_unit(const UnitList& units, std::string_view word)
{
    if (word.empty()) return -1;
    if (!units.refused.empty() && same_ignoring_case(word, units.refused)) return -1;
    for (int i = 0; i < units.count; ++i) {
        const std::string_view name = units.names[static_cast<std::size_t>(i)];
        if (word.size() > name.size()) continue;
        if (same_ignoring_case(word, name.substr(0, word.size()))) return i;
    }
    return -1;
}

// The unit name of the current selection, taken from its label.
std::string_view current_unit_name(Quantity quantity)
{
    const UnitSettings& u = unit_settings;
    auto columns = [](std::string_view label, std::int32_t first, std::int32_t last) {
        return label.substr(static_cast<std::size_t>(first - 1),
                            static_cast<std::size_t>(last - first + 1));
    };
    switch (quantity) {
    case Quantity::pressure:
        return columns(u.pressure_label.view(), u.pressure_label_first, u.pressure_label_last);
    case Quantity::volume:
        return columns(u.volume_label.view(), u.volume_label_first, 3);
    case Quantity::temperature:
        return u.temperature_letter.view();
    case Quantity::energy:
        return columns(u.energy_label.view(), u.energy_label_first, u.energy_label_last);
    case Quantity::amount: break;
    }
    return columns(u.amount_label.view(), u.amount_label_first, u.amount_label_last);
}

// The word of a unit text: position 1 always belongs to it, then up to the first blank.
std::string_view unit_word(std::string_view text)
{
    if (text.empty()) return text;
    return text.substr(0, text.find(' ', 1));
}

void change_unit(Quantity quantity, std::string_view text, std::int32_t* info)
{
    const std::string_view word = unit_word(text);
    const int unit = match_unit(unit_list(quantity), word);
    if (unit < 0) {
        // An empty text has no word to show; the message then carries the default insert.
        const std::string_view insert = word.empty() ? std::string_view(" ") : word;
        report_error(201, insert, static_cast<std::int32_t>(insert.size()), 0, info);
        return;
    }
    unit_selection(quantity) = unit;
    if (set_unit_labels(interface_state.stage >= InterfaceStage::data_read) == AmountUnit::refused) {
        // A mass unit was asked for but some constituent has no mass: amounts stay in mol.
        report_error(204, " ", 1, 0, info);
    }
}

}  // namespace
}  // namespace qv

extern "C" QV_API void TQGSU(const char* OPTION, int64_t OPTION_len, char* UNIT, int64_t UNIT_len,
                             int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQGSU", StateNeed::initialised, INFO, OwedProperties::keep)) return;
    const int quantity = match_option(2, OPTION, OPTION_len, INFO);
    if (quantity == 0) return;
    copy_to_field(current_unit_name(static_cast<Quantity>(quantity)), UNIT, UNIT_len);
}

extern "C" QV_API void TQCSU(const char* OPTION, int64_t OPTION_len, const char* UNIT,
                             int64_t UNIT_len, int32_t* INFO)
{
    using namespace qv;
    if (!enter_routine("TQCSU", StateNeed::initialised, INFO)) return;
    const int quantity = match_option(2, OPTION, OPTION_len, INFO);
    if (quantity == 0) return;
    change_unit(static_cast<Quantity>(quantity), field_view(UNIT, UNIT_len), INFO);
}
