// Unit labels, amount factors and the conversions between the caller's units and internal units.
#include "data/model_names.hpp"
#include "setup/unit_labels.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "data/data_model.hpp"
#include "properties/property_positions.hpp"
#include "setup/calculation_control.hpp"
#include "setup/unit_settings.hpp"

namespace qv {
namespace {

// Turns the unit numbers held in unit_settings into labels, headings and conversion factors,
// through tables indexed by those numbers. set_unit_labels fills the stored labels first and then,
// once data are read, the per-slot amount factors from the molar masses, so it has to run again
// after a unit or the data change. The conversion functions store nothing and look up the unit at
// the time of the call.
struct Label {
    std::string_view text;
    std::int32_t first;  // significant columns of the text
    std::int32_t last;
};

// Bar in one user unit, in the order of the labels below: 2 atm are 2 x 1.01325 = 2.0265 bar.
// Factors, labels and headings share one position, so a unit added to one table belongs in the
// others too.
constexpr double kPressureFactors[] = {1.0, 1.01325, 1e-05, 0.01, 0.06895, 0.0013332236842105263};
constexpr Label kPressureLabels[] = {{"bar ", 1, 3}, {"atm ", 1, 3}, {" Pa ", 2, 3},
                                     {"kPa ", 1, 3}, {"psi ", 1, 3}, {"torr", 1, 4}};
constexpr std::string_view kPressureHeadings[] = {"   PRESSURE/bar", "   PRESSURE/atm",
                                                  "   PRESSURE/Pa ", "   PRESSURE/kPa",
                                                  "   PRESSURE/psi", "  PRESSURE/torr"};

constexpr double kVolumeFactors[] = {1.0, 0.001, 1000.0, 28.31685, 0.01638706};
constexpr Label kVolumeLabels[] = {{"dm3", 1, 3}, {"cm3", 1, 3}, {" m3", 2, 3},
                                   {"ft3", 1, 3}, {"in3", 1, 3}};

constexpr std::string_view kTemperatureLetters[] = {"K", "C", "F"};
constexpr int kFahrenheit = 2;

constexpr double kEnergyFactors[] = {1.0, 4.184, 1055.06, 3600000.0};
constexpr Label kEnergyLabels[] = {{" J ", 2, 2}, {"cal", 1, 3}, {"Btu", 1, 3}, {"kWh", 1, 3}};

// Mass of one gram of a constituent in each amount unit; mol (position 0) takes no molar mass.
constexpr double kAmountMassFactors[] = {1.0, 1.0, 0.001, 1e-06, 0.002204622621848776};
constexpr Label kAmountLabels[] = {{" mol ", 2, 4}, {" gram", 2, 5}, {"  kg ", 3, 4},
                                   {"tonne", 1, 5}, {"  lb ", 3, 4}};
constexpr std::string_view kAmountHeadings[] = {" AMOUNT/mol ", "AMOUNT/gram ", " AMOUNT/kg  ",
                                                "AMOUNT/tonne", " AMOUNT/lb  "};

constexpr double kDefaultSolventFactor = 55.508435061792;  // 1000 / 18.0152 g/mol of water

// Position in a list of `count` units; anything outside the list selects its last unit.
template <class T, std::size_t N>
constexpr std::size_t unit_position(std::int32_t unit, const T (&)[N])
{
    return (unit >= 0 && static_cast<std::size_t>(unit) < N) ? static_cast<std::size_t>(unit) : N - 1;
}

// Takes a position already brought into range, since it indexes the tables directly. Label and
// mapping heading are set together so that they cannot name different units.
void set_amount_label(std::size_t unit)
{
    unit_settings.amount_label.assign(kAmountLabels[unit].text);
    unit_settings.amount_label_first = kAmountLabels[unit].first;
    unit_settings.amount_label_last = kAmountLabels[unit].last;
    mapping_settings.amount_heading.assign(kAmountHeadings[unit]);
}

// A constituent without mass that still contains a system component cannot be weighed.
bool has_massless_constituent()
{
    const int components = std::min(system_counts.component_count, kMaxComponents);
    const int last_group = std::min(system_counts.condensed_group, kMaxGroups);
    for (int group = std::max(system_counts.first_phase, 1); group <= last_group; ++group) {
        const int first = std::max(phase_table.first_constituent[group], 1);
        const int last = std::min(phase_table.last_gibbs_constituent[group], kMaxConstituents);
        for (int j = first; j <= last; ++j) {
            // A constituent of zero mass whose stoichiometry row is zero as well is passed over:
            // it holds no component to weigh, so it does not force the fallback to mol.
            if (species_table.molar_mass[j] != 0.0) continue;
            for (int k = 1; k <= components; ++k) {
                if (stoichiometry_data.stoichiometry(j, k) != 0.0) return true;
            }
        }
    }
    return false;
}

void set_amount_factors(double mass_factor, bool per_mole)
{
    const int slots = std::min(system_counts.species_count + system_counts.component_count, kMaxSlots);
    for (int j = 1; j <= slots; ++j) {
        // With kg chosen, a molar mass of 18.0152 gives 18.0152 x 0.001 = 0.0180152 kg for one
        // mole. For mol the factor is 1 whatever the mass, so slots without mass still convert.
        unit_settings.amount_factors[j] = per_mole ? 1.0 : species_table.molar_mass[j] * mass_factor;
    }
}

void set_solvent_factors()
{
    const int last_group = std::min(system_counts.mixture_phase_count, kMaxGroups);
    for (int group = 1; group <= last_group; ++group) {
        if (!model_kind(group).aqueous) continue;
        const int solvent = phase_table.first_constituent[group];
        const double mass =
            (solvent >= 1 && solvent <= kMaxSlots) ? species_table.molar_mass[solvent] : 0.0;
        // The first constituent of an aqueous phase is taken as its solvent, and the factor is the
        // moles of it in 1000 g. A molar mass of zero cannot be divided by, so the value for water
        // is used then.
        reference_state_data.solvent_factor[group] = mass > 0.0 ? 1000.0 / mass : kDefaultSolventFactor;
    }
}

}  // namespace

AmountUnit set_unit_labels(bool data_read)
{
    const std::size_t pressure = unit_position(unit_settings.pressure_unit, kPressureLabels);
    unit_settings.pressure_label.assign(kPressureLabels[pressure].text);
    unit_settings.pressure_label_first = kPressureLabels[pressure].first;
    unit_settings.pressure_label_last = kPressureLabels[pressure].last;
    mapping_settings.pressure_heading.assign(kPressureHeadings[pressure]);

    const std::size_t volume = unit_position(unit_settings.volume_unit, kVolumeLabels);
    unit_settings.volume_label.assign(kVolumeLabels[volume].text);
    unit_settings.volume_label_first = kVolumeLabels[volume].first;

    const std::size_t temperature = unit_position(unit_settings.temperature_unit, kTemperatureLetters);
    unit_settings.temperature_letter.assign(kTemperatureLetters[temperature]);

    const Label& energy = kEnergyLabels[unit_position(unit_settings.energy_unit, kEnergyLabels)];
    unit_settings.energy_label.assign(energy.text);
    unit_settings.energy_label_first = energy.first;
    unit_settings.energy_label_last = energy.last;

    // Energy per degree: the significant part of the energy label and the degree.
    const std::string_view energy_name =
        energy.text.substr(static_cast<std::size_t>(energy.first - 1),
                           static_cast<std::size_t>(energy.last - energy.first + 1));
    const std::string_view degree = temperature == kFahrenheit ? ".F-1" : ".K-1";
    // Label columns count from 1: " J " with first and last 2 yields "J", and the degree then goes
    // into columns 2 to 5 for "J.K-1". A three-letter name such as "cal" fills the seven columns
    // exactly.
    unit_settings.entropy_label.assign(energy_name);
    const int after_name = static_cast<int>(energy_name.size());
    for (int i = 0; i < static_cast<int>(degree.size()); ++i)
        unit_settings.entropy_label[after_name + i + 1] = degree[static_cast<std::size_t>(i)];

    std::size_t amount = unit_position(unit_settings.amount_unit, kAmountLabels);
    set_amount_label(amount);
    // The amount factors need molar masses, so without data they stay as they were.
    if (!data_read) return AmountUnit::kept;

    AmountUnit outcome = AmountUnit::kept;
    if (amount != 0 && has_massless_constituent()) {
        // The caller reports the fallback.
        unit_settings.amount_unit = 0;
        outcome = AmountUnit::refused;
        amount = 0;
        // Label and heading were already set for the mass unit above and have to follow the change
        // to mol, as the factors below do.
        set_amount_label(amount);
    }
    set_amount_factors(kAmountMassFactors[amount], amount == 0);

    if (system_counts.mixture_constituent_count > 0) set_solvent_factors();
    return outcome;
}

double user_to_internal(UnitKind kind)
{
    switch (kind) {
    case UnitKind::volume: return kVolumeFactors[unit_position(unit_settings.volume_unit, kVolumeFactors)];
    case UnitKind::pressure: return kPressureFactors[unit_position(unit_settings.pressure_unit, kPressureFactors)];
    case UnitKind::energy: return kEnergyFactors[unit_position(unit_settings.energy_unit, kEnergyFactors)];
    case UnitKind::energy_per_degree: break;
    }
    double factor = kEnergyFactors[unit_position(unit_settings.energy_unit, kEnergyFactors)];
    if (unit_position(unit_settings.temperature_unit, kTemperatureLetters) == static_cast<std::size_t>(kFahrenheit)) {
        // A kelvin spans 1.8 Fahrenheit degrees, so a value per degree F grows by 1.8 when taken
        // per K: 1 cal per degree F is 4.184 x 1.8 = 7.5312 J/K.
        factor *= 1.8;
    }
    return factor;
}

// No factor in the tables is zero, so the reciprocal is finite.
double internal_to_user(UnitKind kind) { return 1.0 / user_to_internal(kind); }

UnitKind property_unit(int property)
{
    switch (property) {
    case kPropertyH:
    case kPropertyG: return UnitKind::energy;
    case kPropertyV: return UnitKind::volume;
    default: return UnitKind::energy_per_degree;  // Cp, S
    }
}

double convert_temperature(double value, TemperatureConversion conversion)
{
    const std::size_t unit = unit_position(unit_settings.temperature_unit, kTemperatureLetters);
    if (unit == 0) return value;
    const bool fahrenheit = unit == static_cast<std::size_t>(kFahrenheit);
    switch (conversion) {
    case TemperatureConversion::to_kelvin:
        // 212 F become 212 x 0.5556 + 255.3722 = 373.15 K, and 100 C give the same. The other
        // direction undoes it with 373.15 x 1.8 - 459.67 = 212.
        return fahrenheit ? value * 0.5555555555555556 + 255.3722222222222 : value + 273.15;
    case TemperatureConversion::to_user:
        return fahrenheit ? value * 1.8 + (-459.66999999999996) : value - 273.15;
    case TemperatureConversion::difference_to_kelvin:
        break;
    }
    // A difference takes the scale but no offset: 18 degrees F are 10 K, and 10 degrees C stay 10.
    return fahrenheit ? value * 0.5555555555555556 : value;
}

}  // namespace qv
