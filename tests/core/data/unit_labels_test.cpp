// Unit labels and headings, unit factors, temperature conversion and the per-slot amount factors.
#include <gtest/gtest.h>

#include <string_view>

#include "data/data_model.hpp"
#include "properties/property_positions.hpp"
#include "data/loaded_system.hpp"
#include "setup/unit_labels.hpp"
#include "setup/calculation_control.hpp"
#include "setup/interface_state.hpp"
#include "setup/unit_settings.hpp"
#include "quorvin/tq.h"

namespace {

using qv::unit_settings;

// Brings the library's global state back to its starting values, among them unit number 0 for each
// quantity. The tests set units straight in the shared settings, so without this call a unit
// chosen by one case would leak into the next.
void reset()
{
    int32_t info = 0;
    TQINI(&info);
}

// Gas A2, AB; aqueous phase W, E; pure condensed B. Components A (10 g/mol), B (20 g/mol) and a
// massless third component Z. E is made of `electron_stoichiometry` Z and weighs nothing.
void set_up_tiny_system(double electron_stoichiometry)
{
    // Slots 1 to 5 hold the species and 6 to 8 the components themselves, so per-slot tables are
    // in use up to 8. Phases 1 and 2 are the mixtures, with constituents 1 to 4; phase 3 holds
    // only constituent 5.
    auto& counts = qv::loaded_system.system_counts;
    counts = {};
    counts.component_count = 3;
    counts.species_count = 5;
    counts.first_component_slot = 6;
    counts.last_component_slot = 8;
    counts.gas_constituent_count = 2;
    counts.mixture_phase_count = 2;
    counts.mixture_constituent_count = 4;
    counts.condensed_group = 3;
    counts.phase_count = 3;
    counts.first_condensed_constituent = 5;
    counts.first_phase = 1;
    counts.phase_offset = 0;

    auto& phases = qv::loaded_system.phase_table;
    phases = {};
    const int first[] = {1, 3, 5};
    const int last[] = {2, 4, 5};
    // The model name decides which phase is treated as aqueous: of these three phases only the
    // second receives a solvent factor.
    const char* models[] = {" IDMX ", " IDWZ ", " IDMX "};
    for (int g = 1; g <= 3; ++g) {
        phases.first_constituent[g] = first[g - 1];
        phases.last_constituent[g] = last[g - 1];
        // Equal to the last constituent, so each constituent counts as having its own record.
        // ConstituentsWithoutOwnRecordsAreNotScanned shortens this range for phase 2.
        phases.last_gibbs_constituent[g] = last[g - 1];
        phases.constituent_offset[g] = first[g - 1] - 1;
        phases.model_name[g].assign(models[g - 1]);
    }

    auto& stoichiometry = qv::loaded_system.stoichiometry_data.stoichiometry;
    stoichiometry.fill(0.0);
    stoichiometry(1, 1) = 2.0;                     // A2
    stoichiometry(2, 1) = 1.0;                     // AB
    stoichiometry(2, 2) = 1.0;
    stoichiometry(3, 1) = 1.0;                     // W, the solvent
    stoichiometry(3, 2) = 0.4;
    // With 0 the massless E contains no component and mass units stay possible. With 1 it holds a
    // component yet weighs nothing, which makes set_unit_labels refuse a mass unit.
    stoichiometry(4, 3) = electron_stoichiometry;  // E
    stoichiometry(5, 2) = 1.0;                     // B
    // Each component slot is made of one unit of its own component.
    for (int k = 1; k <= 3; ++k) stoichiometry(5 + k, k) = 1.0;

    auto& mass = qv::loaded_system.species_table.molar_mass;
    mass.fill(0.0);
    mass[1] = 20.0;
    mass[2] = 30.0;
    mass[3] = 18.0;
    mass[4] = 0.0;
    mass[5] = 20.0;
    mass[6] = 10.0;
    mass[7] = 20.0;
    mass[8] = 0.0;

    // No real factor is negative, so a -7 that survives a call proves that the entry was not
    // written.
    qv::reference_state_data.solvent_factor.fill(-7.0);
    unit_settings.amount_factors.fill(-7.0);
    // The stage tells set_unit_labels that a system is present. At this stage it computes the
    // amount and solvent factors as well as the labels.
    qv::interface_state.stage = qv::InterfaceStage::data_read;
}

// Labels have a fixed width of four characters, and first and last are the 1-based positions of
// the part that is not blank: " Pa " gives 2 and 3. Headings are 15 characters wide. Unit numbers
// outside the list, here 6 and -1, take the torr entry.
TEST(UnitLabels, PressureLabelsAndHeadings)
{
    struct Case {
        int unit;
        std::string_view label;
        int first, last;
        std::string_view heading;
    };
    constexpr Case cases[] = {
        {0, "bar ", 1, 3, "   PRESSURE/bar"}, {1, "atm ", 1, 3, "   PRESSURE/atm"},
        {2, " Pa ", 2, 3, "   PRESSURE/Pa "}, {3, "kPa ", 1, 3, "   PRESSURE/kPa"},
        {4, "psi ", 1, 3, "   PRESSURE/psi"}, {5, "torr", 1, 4, "  PRESSURE/torr"},
        {6, "torr", 1, 4, "  PRESSURE/torr"}, {-1, "torr", 1, 4, "  PRESSURE/torr"},
    };
    for (const Case& c : cases) {
        reset();
        unit_settings.pressure_unit = c.unit;
        (void)qv::set_unit_labels(true);
        EXPECT_EQ(unit_settings.pressure_label.view(), c.label) << c.unit;
        EXPECT_EQ(unit_settings.pressure_label_first, c.first) << c.unit;
        EXPECT_EQ(unit_settings.pressure_label_last, c.last) << c.unit;
        EXPECT_EQ(qv::mapping_settings.pressure_heading.view(), c.heading) << c.unit;
    }
}

// The cubic metre label is padded on the left to three characters, hence its start at 2. Unit
// numbers past the end of a list fall to its last entry: volume unit 9 reads in3 and temperature
// unit 7 reads F.
TEST(UnitLabels, VolumeAndTemperatureLabels)
{
    struct VolumeCase {
        int unit;
        std::string_view label;
        int first;
    };
    constexpr VolumeCase volumes[] = {{0, "dm3", 1}, {1, "cm3", 1}, {2, " m3", 2},
                                      {3, "ft3", 1}, {4, "in3", 1}, {9, "in3", 1}};
    for (const VolumeCase& c : volumes) {
        reset();
        unit_settings.volume_unit = c.unit;
        (void)qv::set_unit_labels(true);
        EXPECT_EQ(unit_settings.volume_label.view(), c.label) << c.unit;
        EXPECT_EQ(unit_settings.volume_label_first, c.first) << c.unit;
    }
    constexpr std::string_view letters[] = {"K", "C", "F", "F"};
    constexpr int units[] = {0, 1, 2, 7};
    for (int i = 0; i < 4; ++i) {
        reset();
        unit_settings.temperature_unit = units[i];
        (void)qv::set_unit_labels(true);
        EXPECT_EQ(unit_settings.temperature_letter.view(), letters[i]) << units[i];
    }
}

// The entropy label is the energy label without its blanks, then the per-degree ending, padded to
// seven characters: " J " with Kelvin gives "J.K-1  ". Numbers beyond the lists, 8 and 5, give kWh
// and F.
TEST(UnitLabels, EnergyAndEntropyLabelsFollowTheTemperatureUnit)
{
    struct Case {
        int energy, temperature;
        std::string_view label;
        int first, last;
        std::string_view entropy;
    };
    constexpr Case cases[] = {
        {0, 0, " J ", 2, 2, "J.K-1  "}, {0, 2, " J ", 2, 2, "J.F-1  "},
        {1, 1, "cal", 1, 3, "cal.K-1"}, {1, 2, "cal", 1, 3, "cal.F-1"},
        {2, 2, "Btu", 1, 3, "Btu.F-1"}, {3, 0, "kWh", 1, 3, "kWh.K-1"},
        {8, 5, "kWh", 1, 3, "kWh.F-1"},
    };
    for (const Case& c : cases) {
        reset();
        unit_settings.energy_unit = c.energy;
        unit_settings.temperature_unit = c.temperature;
        (void)qv::set_unit_labels(true);
        EXPECT_EQ(unit_settings.energy_label.view(), c.label) << c.energy;
        EXPECT_EQ(unit_settings.energy_label_first, c.first) << c.energy;
        EXPECT_EQ(unit_settings.energy_label_last, c.last) << c.energy;
        EXPECT_EQ(unit_settings.entropy_label.view(), c.entropy) << c.energy << "/" << c.temperature;
    }
}

// Before a data file is read the labels and headings must follow the unit, while the factor tables
// stay as they were. An unknown unit number shows the lb label but remains stored as given, so -3
// is still -3 afterwards.
TEST(UnitLabels, AmountLabelsAndHeadingsWithoutDataLeaveTheFactors)
{
    struct Case {
        int unit;
        std::string_view label;
        int first, last;
        std::string_view heading;
    };
    constexpr Case cases[] = {
        {0, " mol ", 2, 4, " AMOUNT/mol "}, {1, " gram", 2, 5, "AMOUNT/gram "},
        {2, "  kg ", 3, 4, " AMOUNT/kg  "}, {3, "tonne", 1, 5, "AMOUNT/tonne"},
        {4, "  lb ", 3, 4, " AMOUNT/lb  "}, {5, "  lb ", 3, 4, " AMOUNT/lb  "},
        {-3, "  lb ", 3, 4, " AMOUNT/lb  "},
    };
    for (const Case& c : cases) {
        reset();
        set_up_tiny_system(0.0);
        // This must come after set_up_tiny_system, which moves the stage to data_read; otherwise
        // the factors would be computed and the -7 markers overwritten.
        qv::interface_state.stage = qv::InterfaceStage::initialised;  // no data-file read
        unit_settings.amount_unit = c.unit;
        EXPECT_EQ(qv::set_unit_labels(false), qv::AmountUnit::kept);
        EXPECT_EQ(unit_settings.amount_label.view(), c.label) << c.unit;
        EXPECT_EQ(unit_settings.amount_label_first, c.first) << c.unit;
        EXPECT_EQ(unit_settings.amount_label_last, c.last) << c.unit;
        EXPECT_EQ(qv::mapping_settings.amount_heading.view(), c.heading) << c.unit;
        EXPECT_EQ(unit_settings.amount_unit, c.unit);
        EXPECT_EQ(qv::interface_state.stage, qv::InterfaceStage::initialised);
        EXPECT_EQ(unit_settings.amount_factors[1], -7.0);
        EXPECT_EQ(qv::reference_state_data.solvent_factor[2], -7.0);
    }
}

// Factors lead to and from the internal units bar, dm3, J and K, and the two directions are
// reciprocals. Each row changes just the units that matter to its kind and leaves the others at 0,
// the internal unit.
TEST(UnitFactor, FactorsAndReciprocals)
{
    using qv::UnitKind;
    struct Case {
        int pressure, volume, temperature, energy;
        UnitKind kind;
        bool to_user;
        double expected;
    };
    // 1 atm = 101325 Pa; 760 torr = 1 atm; 1 psi = 6894.757 Pa; 1 thermochemical cal = 4.184 J.
    constexpr double atm = 1.01325;
    // For energy per degree the temperature unit counts too. A kelvin spans 1.8 Fahrenheit
    // degrees, so 1 cal per Fahrenheit degree is 4.184 x 1.8 = 7.5312 J/K, while plain energy
    // stays at 4.184.
    const Case cases[] = {
        {1, 0, 0, 0, UnitKind::pressure, false, atm},
        {1, 0, 0, 0, UnitKind::pressure, true, 1.0 / atm},
        {5, 0, 0, 0, UnitKind::pressure, false, atm / 760.0},
        {2, 0, 0, 0, UnitKind::pressure, false, 1e-5},
        {3, 0, 0, 0, UnitKind::pressure, true, 100.0},
        {4, 0, 0, 0, UnitKind::pressure, false, 0.06895},
        {0, 2, 0, 0, UnitKind::volume, false, 1000.0},
        {0, 1, 0, 0, UnitKind::volume, true, 1000.0},
        {0, 3, 0, 0, UnitKind::volume, false, 28.31685},
        {0, 4, 0, 0, UnitKind::volume, true, 1.0 / 0.01638706},
        {0, 0, 2, 1, UnitKind::energy_per_degree, false, 4.184 * 1.8},
        {0, 0, 2, 1, UnitKind::energy_per_degree, true, 1.0 / (4.184 * 1.8)},
        {0, 0, 2, 1, UnitKind::energy, false, 4.184},  // enthalpy is not per degree
        {0, 0, 2, 1, UnitKind::energy, true, 1.0 / 4.184},
        {0, 0, 1, 1, UnitKind::energy_per_degree, false, 4.184},  // a Celsius degree is a kelvin
        {0, 0, 0, 2, UnitKind::energy, false, 1055.06},
        {0, 0, 0, 3, UnitKind::energy, true, 1.0 / 3.6e6},
        {0, 0, 0, 0, UnitKind::energy_per_degree, false, 1.0},
    };
    for (const Case& c : cases) {
        reset();
        unit_settings.pressure_unit = c.pressure;
        unit_settings.volume_unit = c.volume;
        unit_settings.temperature_unit = c.temperature;
        unit_settings.energy_unit = c.energy;
        const double factor = c.to_user ? qv::internal_to_user(c.kind) : qv::user_to_internal(c.kind);
        // The tolerance is relative because the expected factors run from about 3e-7 for J to kWh
        // up to 1000 for volumes; one absolute limit could not suit both ends.
        EXPECT_NEAR(factor, c.expected, 1e-12 * c.expected)
            << "kind " << static_cast<int>(c.kind) << (c.to_user ? " to user" : " to internal") << " units "
            << c.pressure << c.volume << c.temperature << c.energy;
    }
}

// Cp and S are per degree, H and G energies, V a volume: a Fahrenheit degree scales only the first.
TEST(UnitFactor, PropertiesTakeTheirUnitKinds)
{
    reset();
    // Fahrenheit together with cal separates the two energy kinds: a property per degree must give
    // 7.5312 and a plain energy 4.184. With Kelvin both would give 4.184 and a wrong kind would go
    // unnoticed.
    unit_settings.temperature_unit = 2;
    unit_settings.energy_unit = 1;
    const double per_degree = 4.184 * 1.8;
    EXPECT_DOUBLE_EQ(qv::user_to_internal(qv::property_unit(qv::kPropertyCp)), per_degree);
    EXPECT_DOUBLE_EQ(qv::user_to_internal(qv::property_unit(qv::kPropertyH)), 4.184);
    EXPECT_DOUBLE_EQ(qv::user_to_internal(qv::property_unit(qv::kPropertyS)), per_degree);
    EXPECT_DOUBLE_EQ(qv::user_to_internal(qv::property_unit(qv::kPropertyG)), 4.184);
    EXPECT_EQ(qv::property_unit(qv::kPropertyV), qv::UnitKind::volume);
}

TEST(ConvertTemperature, KelvinCelsiusFahrenheit)
{
    using qv::TemperatureConversion;
    constexpr auto to_k = TemperatureConversion::to_kelvin;
    constexpr auto to_user = TemperatureConversion::to_user;
    constexpr auto difference = TemperatureConversion::difference_to_kelvin;
    reset();
    // Unit 0 is Kelvin, where all three conversions must return their argument exactly, with no
    // rounding.
    for (const auto conversion : {to_k, to_user, difference}) EXPECT_EQ(qv::convert_temperature(300.0, conversion), 300.0);

    unit_settings.temperature_unit = 1;
    EXPECT_NEAR(qv::convert_temperature(25.0, to_k), 298.15, 1e-12);
    EXPECT_NEAR(qv::convert_temperature(298.15, to_user), 25.0, 1e-12);
    // A Celsius degree is as large as a kelvin, so a difference of 10 stays 10. Adding the 273.15
    // offset here would be wrong, as the offset cancels between two temperatures.
    EXPECT_EQ(qv::convert_temperature(10.0, difference), 10.0);

    unit_settings.temperature_unit = 2;
    EXPECT_NEAR(qv::convert_temperature(32.0, to_k), 273.15, 1e-12);
    EXPECT_NEAR(qv::convert_temperature(212.0, to_k), 373.15, 1e-12);
    // The offset goes before the scaling: (-40 - 32) / 1.8 = -40, and adding 273.15 gives 233.15.
    // The 32 and 212 degree cases follow the same path to 273.15 and 373.15.
    EXPECT_NEAR(qv::convert_temperature(-40.0, to_k), 233.15, 1e-12);
    // These two comparisons are exact on purpose. 32 - 1.8 x 273.15 rounds to -459.66999999999996,
    // a different double from -459.67, so a formula built on the combined constant would fail
    // here.
    EXPECT_EQ(qv::convert_temperature(0.0, to_user), 32.0 - 1.8 * 273.15);
    EXPECT_EQ(qv::convert_temperature(0.0, to_user), -459.66999999999996);
    EXPECT_NEAR(qv::convert_temperature(373.15, to_user), 212.0, 1e-12);
    // A difference is only scaled, 9 / 1.8 = 5, without the shift of 32 or 273.15.
    EXPECT_NEAR(qv::convert_temperature(9.0, difference), 5.0, 1e-12);
    EXPECT_NEAR(qv::convert_temperature(qv::convert_temperature(1234.5, to_user), to_k), 1234.5, 1e-9);

    unit_settings.temperature_unit = 4;  // beyond the list: F
    EXPECT_NEAR(qv::convert_temperature(32.0, to_k), 273.15, 1e-12);
}

// A slot's factor is its molar mass divided by the grams in one user unit, so it turns moles into
// that unit. A2 at 20 g/mol gives 20 in grams, 0.02 in kilograms and about 0.0441 in pounds.
TEST(AmountFactors, MassUnitsWeighEverySlot)
{
    struct Case {
        int unit;
        double grams_per_unit;
    };
    constexpr Case cases[] = {{1, 1.0}, {2, 1000.0}, {3, 1e6}, {4, 453.59237}};  // 1 lb = 453.59237 g
    // These repeat the molar masses of slots 1 to 8 from set_up_tiny_system and must change along
    // with them. For the zero entries the tolerance below is zero too, so those factors must be
    // exactly 0.
    constexpr double masses[] = {20.0, 30.0, 18.0, 0.0, 20.0, 10.0, 20.0, 0.0};
    for (const Case& c : cases) {
        reset();
        set_up_tiny_system(0.0);  // E weighs nothing but contains nothing either
        unit_settings.amount_unit = c.unit;
        // The unit is kept although component slot 8 weighs nothing and contains itself: the test
        // for massless entries does not reach the component slots.
        EXPECT_EQ(qv::set_unit_labels(true), qv::AmountUnit::kept);
        EXPECT_EQ(unit_settings.amount_unit, c.unit);
        for (int j = 1; j <= 8; ++j) {
            EXPECT_NEAR(unit_settings.amount_factors[j], masses[j - 1] / c.grams_per_unit,
                        1e-12 * masses[j - 1] / c.grams_per_unit)
                << "unit " << c.unit << " slot " << j;
        }
        EXPECT_EQ(unit_settings.amount_factors[9], -7.0);  // beyond the slots in use
    }
}

// In mol no weighing is needed, so the massless E with a component does no harm here: the unit is
// kept and each slot counts as 1.
TEST(AmountFactors, MolGivesOneForEverySlot)
{
    reset();
    set_up_tiny_system(1.0);
    EXPECT_EQ(qv::set_unit_labels(true), qv::AmountUnit::kept);
    for (int j = 1; j <= 8; ++j) EXPECT_EQ(unit_settings.amount_factors[j], 1.0) << j;
}

// A mass unit would give E the factor 0 and lose its amount. The call therefore reports refused
// and switches everything to mol together: stored unit number, label, heading and factors. A
// caller has to look at the result, because the unit it asked for is no longer set.
TEST(AmountFactors, MasslessConstituentWithAComponentFallsBackToMol)
{
    for (int unit : {1, 2, 3, 4}) {
        reset();
        set_up_tiny_system(1.0);
        unit_settings.amount_unit = unit;
        EXPECT_EQ(qv::set_unit_labels(true), qv::AmountUnit::refused) << unit;
        EXPECT_EQ(unit_settings.amount_unit, 0) << unit;
        EXPECT_EQ(unit_settings.amount_label.view(), " mol ");
        EXPECT_EQ(unit_settings.amount_label_first, 2);
        EXPECT_EQ(unit_settings.amount_label_last, 4);
        EXPECT_EQ(qv::mapping_settings.amount_heading.view(), " AMOUNT/mol ");
        for (int j = 1; j <= 8; ++j) EXPECT_EQ(unit_settings.amount_factors[j], 1.0) << j;
    }
}

TEST(AmountFactors, ConstituentsWithoutOwnRecordsAreNotScanned)
{
    reset();
    set_up_tiny_system(1.0);
    // Phase 2 now ends its own records at W, so the scan for massless constituents passes over E.
    // The same system with the full range is refused in the test above.
    qv::loaded_system.phase_table.last_gibbs_constituent[2] = 3;  // E derived by the model, not read
    unit_settings.amount_unit = 1;
    EXPECT_EQ(qv::set_unit_labels(true), qv::AmountUnit::kept);
    EXPECT_EQ(unit_settings.amount_unit, 1);
    // AB still gets its 30 g/mol, so leaving E out of the scan does not stop the factors from
    // being computed.
    EXPECT_EQ(unit_settings.amount_factors[2], 30.0);
}

// The solvent factor is the number of moles in 1000 g of the phase's first constituent: W at 18
// g/mol gives 1000 / 18, about 55.56.
TEST(SolventFactor, AqueousPhasesOnly)
{
    reset();
    set_up_tiny_system(0.0);
    (void)qv::set_unit_labels(true);
    EXPECT_DOUBLE_EQ(qv::reference_state_data.solvent_factor[2], 1000.0 / 18.0);
    EXPECT_EQ(qv::reference_state_data.solvent_factor[1], -7.0);  // gas: not aqueous
    EXPECT_EQ(qv::reference_state_data.solvent_factor[3], -7.0);

    reset();
    set_up_tiny_system(0.0);
    // A solvent without a mass would mean a division by zero, so a fixed factor is used instead.
    // The comparison is exact because the constant is stored as it stands.
    qv::loaded_system.species_table.molar_mass[3] = 0.0;
    (void)qv::set_unit_labels(true);
    EXPECT_EQ(qv::reference_state_data.solvent_factor[2], 55.508435061792);

    reset();
    set_up_tiny_system(0.0);
    // With no mixture constituents the solvent step is passed over, even though the phase table
    // still lists the aqueous phase, so the -7 marker remains.
    qv::loaded_system.system_counts.mixture_constituent_count = 0;
    (void)qv::set_unit_labels(true);
    EXPECT_EQ(qv::reference_state_data.solvent_factor[2], -7.0);
}

}  // namespace
