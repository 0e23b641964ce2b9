// The result table of TQCEL and TQCENL: golden tables compared byte for byte, the footnotes,
// merged copies, phase notes and magnetic data, labels, and what a table leaves behind.
//
// The golden tables were checked line by line against values worked out from the data-files:
//   decomposition.dat at 1000 K with 1 mol A and 2 mol B: AB(s) 1 mol and B(g) 1 mol; the
//     activity of A(s) is exp(-(100000 - 80 T)/RT) = 0.090226; H = -100000 J, S = -80 J/K,
//     G = -20000 J, V = RT/P = 83.1451 dm3; system density 50 g / 83.1451 dm3 = 6.0136E-04.
//   ideal_gas_pure_solids.dat at 1000 K with 2 mol C and 1 mol O: graphite 1 mol and CO 1 mol;
//     p(O2) = exp((2 (G_CO - G_C) - G_O2)/RT) = 2.3305E-20, the dormant CO2 at 574.12, diamond
//     at exp((G_C - G_D)/RT) = 0.49308; graphite Cp 24.744, H 7903.6, S 22.622 and G -14718.85
//     from its coefficients, V 5.3 cm3, density 12.011 / 5.3 = 2.2662 g/cm3.
//   minimiser_regular_gap.dat at 1000 K with 0.3 mol A and 0.7 mol B: W = 3 RT, binodal
//     ln((1 - x)/x) = 3 (1 - 2x) at x = 0.070720, activities x exp(3 (1 - x)^2) = 0.94333,
//     lever rule 0.73295 and 0.26705 mol; H = W x (1 - x) = 1639.26 J, G = RT ln a = -485.08 J;
//     Cp = W (1 - 2x) dx/dT = 5.98497 J/K along the binodal (dx/dT = 2.79469E-04 1/K from
//     differentiating it), which the table's 5.984967 meets within 1e-6: the stencil points are
//     re-equilibrated to a relative 1e-7.
//   phase_copies.dat at 1400 K with 1 mol Cu: Cu(s) stable, the three identical empty liquid
//     copies listed as one, at the activity exp((G_s - G_l)/RT).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"
#include "data/phase_status.hpp"
#include "support/calculation.hpp"
#include "support/listing.hpp"
#include "setup/calculation_control.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "listings/listing_work.hpp"
#include "listings/phase_details.hpp"
#include "listings/result_table.hpp"
#include "listings/table_footnotes.hpp"
#include "setup/unit_settings.hpp"
#include "listings/write_phase_notes.hpp"
#include "solver/start/remove_out_of_range_phases.hpp"
#include "platform/file_units.hpp"
#include "quorvin/tq.h"
#include "models/solution_model_state.hpp"
#include "solver/shared/equilibrium_results.hpp"
#include "solver/shared/reported_results.hpp"

namespace {

using qv::testing::change_unit;
using qv::testing::file_contents;
using qv::testing::golden_file;
using qv::testing::kListUnit;
using qv::testing::Lines;
using qv::testing::listed;
using qv::testing::result;
using qv::testing::set_condition;
using qv::testing::split_lines;

constexpr double kR = 8.31451;  // J/(mol K), the gas constant of the core

using Calculation = void (*)(const char*, int64_t, const int32_t*, const int32_t*, const double*, int32_t*);

class ResultTable : public ::testing::Test {
protected:
    void SetUp() override { qv::testing::start_clean(); }
    void TearDown() override { qv::close_all_units(); }

    void load(std::string_view file, double t, std::vector<double> incoming)
    {
        ASSERT_EQ(qv::testing::read_ascii(file), 0) << file;
        ASSERT_EQ(set_condition("T", 0, 0, t), 0);
        for (std::size_t k = 0; k < incoming.size(); ++k) {
            ASSERT_EQ(set_condition("IA", -1, static_cast<int32_t>(k + 1), incoming[k]), 0);
        }
    }

    // Runs a listing calculation with the LIST unit on a file; returns what was written.
    std::string listing(Calculation routine = TQCEL, int32_t expected_info = 0)
    {
        return listed(scratch_.file("table.txt"), [&] {
            const int32_t zero = 0;
            const double vals[2] = {0.0, 0.0};
            int32_t calc_info = -1;
            routine(" ", 1, &zero, &zero, vals, &calc_info);
            EXPECT_EQ(calc_info, expected_info);
        });
    }

    // Runs `write` with the LIST unit on a file; returns what it wrote.
    template <class Write>
    std::string written(Write write)
    {
        return qv::testing::written_to_list_unit(scratch_.file("part.txt"), write);
    }

    qv::testing::ScratchDirectory scratch_;
};

// --- Golden tables -----------------------------------------------------------------------

struct GoldenCase {
    const char* id;
    const char* data_file;
    double temperature;
    std::vector<double> incoming;  // per system component, in the amount unit
    const char* amount_unit;       // nullptr: mol
    const char* golden;
};

class GoldenResultTable : public ResultTable, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenResultTable, MatchesGoldenFileByteForByte)
{
    const GoldenCase& c = GetParam();
    ASSERT_EQ(qv::testing::read_ascii(c.data_file), 0);
    if (c.amount_unit != nullptr) {
        ASSERT_EQ(change_unit("AMOUNT", c.amount_unit), 0);
    }
    ASSERT_EQ(set_condition("T", 0, 0, c.temperature), 0);
    for (std::size_t k = 0; k < c.incoming.size(); ++k) {
        ASSERT_EQ(set_condition("IA", -1, static_cast<int32_t>(k + 1), c.incoming[k]), 0);
    }
    EXPECT_EQ(listing(), file_contents(golden_file(c.golden)));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, GoldenResultTable,
    ::testing::Values(
        // Gas and pure condensed phases; one condensed phase present, one absent.
        GoldenCase{"GasAndPurePhases", "decomposition.dat", 1000.0, {1.0, 2.0}, nullptr, "table_decomposition.txt"},
        // The same equilibrium in grams: the gas stays in mol and mole fractions.
        GoldenCase{"AmountsInGram", "decomposition.dat", 1000.0, {10.0, 40.0}, "gram", "table_decomposition_gram.txt"},
        // A dormant gas constituent, a zero-volume marker, a component block under the gas,
        // the extended properties of graphite and the two density lines.
        GoldenCase{"DormantMarkersAndExtendedProperties", "ideal_gas_pure_solids.dat", 1000.0, {2.0, 1.0}, nullptr,
                   "table_carbon_extended.txt"},
        // A miscibility gap: the copy is listed after its base phase with its heading.
        GoldenCase{"MiscibilityGapCopies", "minimiser_regular_gap.dat", 1000.0, {0.3, 0.7}, nullptr,
                   "table_miscibility_gap.txt"},
        // Three identical empty copies merged into one listing.
        GoldenCase{"MergedIdenticalCopies", "phase_copies.dat", 1400.0, {1.0}, nullptr, "table_merged_copies.txt"}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.id); });

// --- Numbers behind the golden tables, from the data-files alone ---------------------------

TEST_F(ResultTable, GoldenDecompositionValuesFollowFromTheData)
{
    load("decomposition.dat", 1000.0, {1.0, 2.0});
    const Lines lines = split_lines(listing());
    const double rt = kR * 1000.0;
    char expected[16];
    std::snprintf(expected, sizeof expected, "%10.4E", std::exp(-(100000.0 - 80.0 * 1000.0) / rt));
    bool found = false;
    for (const std::string& line : lines) {
        if (line.rfind(" A(s)", 0) == 0) found = line.find(expected) != std::string::npos;
    }
    EXPECT_TRUE(found) << expected;
}

// --- Side effects and the listing modes -----------------------------------------------------

TEST_F(ResultTable, ResultsReadAfterTheTableAreThoseOfTheCalculation)
{
    load("ideal_gas_pure_solids.dat", 1000.0, {2.0, 1.0});
    const int32_t zero = 0;
    const double vals[2] = {0.0, 0.0};
    int32_t info = -1;
    TQCE(" ", 1, &zero, &zero, vals, &info);
    ASSERT_EQ(info, 0);
    const double activity = result("AC", 1, 3);  // O2, replaced by its fugacity while listed
    const double amount = result("A", 1, 2);
    listing();
    EXPECT_DOUBLE_EQ(result("AC", 1, 3), activity);
    EXPECT_DOUBLE_EQ(result("A", 1, 2), amount);
    EXPECT_DOUBLE_EQ(result("IA", -1, 1), 2.0);  // the incoming amounts the calculation applied
}

TEST_F(ResultTable, ContinuedCalculationListsTheSameTable)
{
    // The table writes its orders into records the minimiser continues from; a continued
    // calculation after a table must still find the same equilibrium.
    const struct {
        const char* file;
        double t;
        std::vector<double> incoming;
    } cases[] = {
        {"decomposition.dat", 1000.0, {1.0, 2.0}},
        {"ideal_gas_pure_solids.dat", 1000.0, {2.0, 1.0}},
        {"minimiser_regular_gap.dat", 1000.0, {0.3, 0.7}},
    };
    for (const auto& c : cases) {
        qv::testing::start_clean();
        load(c.file, c.t, c.incoming);
        const std::string first = listing(TQCEL);
        EXPECT_EQ(listing(TQCENL), first) << c.file;
    }
}

TEST_F(ResultTable, ContinuedListingBeforeAnyCalculationIsRefused)
{
    load("decomposition.dat", 1000.0, {1.0, 2.0});
    listing(TQCENL, 516);
}

TEST_F(ResultTable, ListUnitThatCannotBeWrittenIsRefusedWith102)
{
    load("decomposition.dat", 1000.0, {1.0, 2.0});
    qv::io_settings.list_unit = 33;  // never opened
    const int32_t zero = 0;
    const double vals[2] = {0.0, 0.0};
    int32_t info = -1;
    TQCEL(" ", 1, &zero, &zero, vals, &info);
    EXPECT_EQ(info, 102);
    EXPECT_EQ(qv::interface_state.result_state, qv::ResultState::none_valid);
}

// The input is checked before the listing opens: a refused call reports its own number even
// when the LIST unit could not be written.
TEST_F(ResultTable, RefusedInputComesBeforeTheListUnit)
{
    load("decomposition.dat", 1000.0, {1.0, 2.0});
    qv::io_settings.list_unit = 33;  // never opened
    const int32_t zero = 0;
    const double vals[2] = {1000.0, 0.0};
    int32_t info = -1;
    TQCENL(" ", 1, &zero, &zero, vals, &info);
    EXPECT_EQ(info, 516);  // nothing calculated yet to continue from
    TQCEL("T", 1, &zero, &zero, vals, &info);
    EXPECT_EQ(info, 511);  // a target variable without a target
    int32_t icont = 0;
    const double same[2] = {1000.0, 1000.0};
    TQMAPL("TF", 2, &zero, &zero, same, &icont, &info);
    EXPECT_EQ(info, 506);  // start equals end
}

TEST_F(ResultTable, DeletionCodesAreClearedByTheNextCalculation)
{
    load("decomposition.dat", 1000.0, {1.0, 2.0});
    qv::equilibrium_results.phase_note[1] = qv::PhaseNote::no_solvent;
    qv::listing_work.footnote_count[qv::kDormantMarker] = 7;
    listing();
    EXPECT_EQ(qv::equilibrium_results.phase_note[1], qv::PhaseNote::none);
    EXPECT_EQ(qv::listing_work.footnote_count[qv::kDormantMarker], 0);
}

TEST_F(ResultTable, WithoutMixturePhasesTheCondensedBlockOpensTheTable)
{
    // With every liquid constituent eliminated no mixture-phase constituent is listed, so the
    // condensed block opens with its own blank line and "EQUIL AMOUNT" heading.
    load("phase_copies.dat", 1400.0, {1.0});
    for (int j = 1; j <= qv::system_counts.mixture_constituent_count; ++j) {
        qv::loaded_system.species_table.species_name[j][29] = '#';
        qv::loaded_system.constituent_status.status[j] = '#';
    }
    const Lines lines = split_lines(listing());
    bool opened = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i] == std::string(33, ' ') + "EQUIL AMOUNT" + std::string(20, ' ') + "ACTIVITY") {
            opened = lines[i - 1] == " ";
            ASSERT_LT(i + 1, lines.size());
            EXPECT_EQ(lines[i + 1], std::string(36, ' ') + " mol ");
        }
    }
    EXPECT_TRUE(opened);
}

TEST_F(ResultTable, DormantPhaseAboveUnitActivityIsNamedBeforeThePhases)
{
    // Graphite made dormant: diamond takes its place and graphite's activity is
    // exp((G_D - G_C)/RT) = 1 / 0.49308 = 2.0281.
    load("ideal_gas_pure_solids.dat", 1000.0, {2.0, 1.0});
    int32_t graphite = 0;
    int32_t info = -1;
    TQINP("C(s)", 4, &graphite, &info);
    ASSERT_EQ(info, 0);
    TQCSP(&graphite, "DORMANT", 7, &info);
    ASSERT_EQ(info, 0);
    const Lines lines = split_lines(listing());
    const std::string warning = " C(s), selected as a dormant phase, has an activity > 1";
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == warning) at = i;
    }
    ASSERT_GT(at, 0u);
    EXPECT_EQ(lines[at - 1], "  ");
    bool listed = false;
    for (const std::string& line : lines) {
        if (line.rfind(" C(s)" + std::string(23, ' ') + "!", 0) == 0) {
            listed = line.substr(63) == " 2.0281E+00";
        }
    }
    EXPECT_TRUE(listed);
}

// --- Footnotes ------------------------------------------------------------------------------

struct FootnoteCase {
    const char* id;
    int marker;
    int32_t count;
    Lines expected;
};

class TableFootnotes : public ResultTable, public ::testing::WithParamInterface<FootnoteCase> {};

TEST_P(TableFootnotes, SingularAndPluralTexts)
{
    const FootnoteCase& c = GetParam();
    for (int i = 1; i <= qv::kFootnoteMarkers; ++i) qv::listing_work.footnote_count[i] = 0;
    qv::listing_work.footnote_count[c.marker] = c.count;
    EXPECT_EQ(split_lines(written([](int32_t unit) { qv::write_table_footnotes(unit); })), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TableFootnotes,
    ::testing::Values(
        FootnoteCase{"OneDormant", qv::kDormantMarker, 1, {" ", " 1 product species identified with \"!\" is dormant"}},
        FootnoteCase{"TwoDormant", qv::kDormantMarker, 2, {" ", " 2 product species identified with \"!\" are dormant"}},
        FootnoteCase{"TenDormant", qv::kDormantMarker, 10, {" ", " 10 product species identified with \"!\" are dormant"}},
        FootnoteCase{"OneUserModel",
                     qv::kUserModelMarker,
                     1,
                     {" ", " Data on 1 product species identified with \"+\" have been calculated with a "
                           "user-supplied activity-coefficient expression"}},
        FootnoteCase{"OneTemperature",
                     qv::kTemperatureMarker,
                     1,
                     {" ", " Data on 1 product species identified with \"T\" have been extrapolated outside its valid "
                           "temperature range"}},
        FootnoteCase{"ThreeTemperature",
                     qv::kTemperatureMarker,
                     3,
                     {" ", " Data on 3 product species identified with \"T\" have been extrapolated outside their "
                           "valid temperature ranges"}},
        FootnoteCase{"TwelveComposition",
                     qv::kCompositionMarker,
                     12,
                     {" ", " Data on 12 product species identified with \"C\" have been extrapolated outside their "
                           "suggested composition ranges"}},
        FootnoteCase{"OneBoth",
                     qv::kBothRangesMarker,
                     1,
                     {" ", " Data on 1 product species identified with \"B\" have been extrapolated outside its valid "
                           "temperature and suggested composition range"}},
        FootnoteCase{"TwoEquation",
                     qv::kEquationMarker,
                     2,
                     {" ", " 2 product species identified with \"V\" are modeled with an equation of state"}},
        FootnoteCase{"OneZeroVolume",
                     qv::kZeroVolumeMarker,
                     1,
                     {" ", " 1 product species identified with \"O\" is assumed to have zero molar volume"}},
        FootnoteCase{"None", qv::kDormantMarker, 0, {}}),
    [](const ::testing::TestParamInfo<FootnoteCase>& info) { return std::string(info.param.id); });

TEST_F(ResultTable, TemperatureMarkerFollowsTheRangesOfEachConstituent)
{
    // O2 has one range to 6000 K, CO a first range to 1000 K; both begin above 298.15 K, so
    // both are extrapolated below it.
    ASSERT_EQ(qv::testing::read_ascii("ideal_gas_pure_solids.dat"), 0);
    for (int j = 1; j <= qv::system_counts.species_count; ++j) qv::reported_results.constituent_code[j] = qv::ConstituentCode::takes_part;
    const auto marker = [](int j) { return qv::table_marks.extrapolation[j]; };
    qv::calculation_control.temperature = 250.0;
    qv::reset_table_footnotes();
    EXPECT_EQ(marker(1), 'T');
    EXPECT_EQ(marker(2), 'T');
    qv::reported_results.constituent_code[2] = qv::ConstituentCode::excluded;  // a constituent that takes no part keeps its mark
    qv::calculation_control.temperature = 1000.0;
    qv::reset_table_footnotes();
    EXPECT_EQ(marker(2), 'T');
    qv::reported_results.constituent_code[2] = qv::ConstituentCode::takes_part;
    qv::calculation_control.temperature = 6500.0;
    qv::reset_table_footnotes();
    EXPECT_EQ(marker(1), 'T');
    EXPECT_EQ(marker(2), 'T');
    qv::calculation_control.temperature = 1000.0;
    qv::reset_table_footnotes();
    EXPECT_EQ(marker(1), ' ');
    EXPECT_EQ(marker(2), ' ');
    // The marks belong to the names: TQINI keeps them, a new read of the names clears them.
    qv::calculation_control.temperature = 250.0;
    qv::reset_table_footnotes();
    std::int32_t info = 0;
    TQINI(&info);
    EXPECT_EQ(marker(1), 'T');
    ASSERT_EQ(qv::testing::read_ascii("ideal_gas_pure_solids.dat"), 0);
    EXPECT_EQ(marker(1), ' ');
    EXPECT_EQ(marker(2), ' ');
}

// --- Phase notes and magnetic data ---------------------------------------------------------

struct MagneticCase {
    const char* id;
    double curie;   // K; negative: Neel
    double moment;
    const char* temperature_unit;
    Lines expected;
};

class MagneticData : public ResultTable, public ::testing::WithParamInterface<MagneticCase> {};

TEST_P(MagneticData, CurieOrNeelLineAndMoment)
{
    const MagneticCase& c = GetParam();
    ASSERT_EQ(qv::testing::read_ascii("gas_liquid_magnetic.dat"), 0);
    ASSERT_EQ(change_unit("TEMPERATURE", c.temperature_unit), 0);
    const int p = 3;
    qv::reported_results.phase_curie_temperature[p] = c.curie;
    qv::reported_results.phase_magnetic_moment[p] = c.moment;
    EXPECT_EQ(split_lines(written([p](int32_t unit) { qv::write_phase_magnetic_data(p, unit); })), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MagneticData,
    ::testing::Values(
        MagneticCase{"Curie", 1043.0, 2.22, "K", {"    Curie temperature = 1043 K", "    Average magnetic moment/atom = 2.2200"}},
        MagneticCase{"CurieCelsius", 1043.0, 2.22, "C",
                     {"    Curie temperature = 769.85 C", "    Average magnetic moment/atom = 2.2200"}},
        MagneticCase{"Neel", -311.5, 0.5, "K", {"    Neel temperature = 311.50 K", "    Average magnetic moment/atom = 0.50000"}},
        MagneticCase{"NeelFahrenheit", -300.0, 1.0, "F", {"    Neel temperature = 80.33 F", "    Average magnetic moment/atom = 1"}},
        MagneticCase{"Nonmagnetic", 0.0, 0.0, "K", {}}),
    [](const ::testing::TestParamInfo<MagneticCase>& info) { return std::string(info.param.id); });

TEST_F(ResultTable, RemovalNotesNameTheRemovedAqueousPhase)
{
    ASSERT_EQ(qv::testing::read_ascii("aqueous_water.dat"), 0);
    int aqueous = 0;
    for (int p = qv::system_counts.first_phase; p <= qv::system_counts.mixture_phase_count; ++p) {
        if (qv::phase_table.model_name[p][5] == 'Z') aqueous = p;
    }
    ASSERT_NE(aqueous, 0);
    const std::string name(qv::phase_table.phase_name[aqueous].view().substr(
        0, static_cast<std::size_t>(qv::phase_table.phase_name_length[aqueous])));
    for (int j = qv::phase_table.first_constituent[aqueous]; j <= qv::phase_table.last_constituent[aqueous]; ++j) {
        qv::phase_status.constituent_code[j] = qv::ConstituentCode::takes_part;
    }
    qv::calculation_control.temperature = 1300.0;
    qv::calculation_control.pressure = 1.0;
    qv::remove_out_of_range_phases();
    EXPECT_EQ(qv::equilibrium_results.phase_note[aqueous], qv::PhaseNote::out_of_range);
    EXPECT_EQ(written([](int32_t unit) { qv::write_removed_phase_notes(unit); }), name + " is deleted above 1273.15 K\n");

    qv::calculation_control.temperature = 300.0;
    qv::calculation_control.pressure = 6000.0;
    EXPECT_EQ(written([](int32_t unit) { qv::write_removed_phase_notes(unit); }), name + " is deleted above 5000 bar\n");

    qv::equilibrium_results.phase_note[aqueous] = qv::PhaseNote::no_solvent;
    qv::calculation_control.pressure = 1.0;
    EXPECT_EQ(written([](int32_t unit) { qv::write_removed_phase_notes(unit); }),
              name + " is deleted when the solvent is not present in the system\n");
}

TEST_F(ResultTable, SiteFractionsOfEachSublatticeWithTheirStoichiometry)
{
    // SPINEL of sublattices.dat: Fe+2, Fe+3, Ni on one sublattice and O-2, Va on the other,
    // one site each, so each sublattice holds half of the sites.
    ASSERT_EQ(qv::testing::read_ascii("sublattices.dat"), 0);
    int p = 0;
    for (int q = qv::system_counts.first_phase; q <= qv::system_counts.mixture_phase_count; ++q) {
        if (qv::phase_table.phase_name[q].trimmed() == " SPINEL") p = q;
    }
    ASSERT_NE(p, 0);
    const int offset = qv::phase_table.constituent_offset[p];
    auto& y = qv::solution_model_state.site_fraction;
    y(offset + 1, 1) = 0.25;
    y(offset + 2, 1) = 0.75;
    y(offset + 3, 1) = 0.0;  // not listed
    y(offset + 1, 2) = 0.4;
    y(offset + 2, 2) = 0.6;
    for (int k = 1; k <= qv::system_counts.component_count; ++k) {
        qv::reported_results.phase_component_fraction(p, k) = k == 1 ? 1.0 : 0.0;  // no composition block
    }
    qv::reported_results.phase_curie_temperature[p] = 0.0;
    qv::reported_results.phase_magnetic_moment[p] = 0.0;
    const auto row = [](std::string_view name, std::string_view fraction, bool first) {
        std::string line = "    " + std::string(name) + std::string(25 - name.size() + 4, ' ') + std::string(fraction);
        if (first) line += std::string(15 - fraction.size(), ' ') + "Stoichiometry = 0.50000";
        return line;
    };
    const Lines expected = {
        "    Site fraction of sublattice constituents:",
        row("Fe+2", " 0.25000", true),
        row("Fe+3", " 0.75000", false),
        "    " + std::string(70, '-'),
        row("O-2", " 0.40000", true),
        row("va", " 0.60000", false),
    };
    EXPECT_EQ(split_lines(written([p](int32_t unit) { qv::write_phase_details(p, unit); })), expected);
}

// --- Labels of the incoming amounts --------------------------------------------------------

TEST_F(ResultTable, JoinedNamesOfMixtureConstituentsAndMarkedConditions)
{
    ASSERT_EQ(qv::testing::read_ascii("ideal_gas_pure_solids.dat"), 0);
    qv::FixedText<qv::kJoinedLabelWidth> label;
    qv::join_names(label, 2, qv::LabelMark::plain);
    EXPECT_EQ(label.trimmed(), " CO/GAS/");
    qv::join_names(label, 2, qv::LabelMark::marked);
    EXPECT_EQ(label.trimmed(), " *CO/GAS/");
    qv::join_names(label, 4, qv::LabelMark::plain);  // graphite, a pure condensed constituent
    EXPECT_EQ(label.trimmed(), " C(s)");
}

TEST_F(ResultTable, JoinedNamesTooLongForTheLabelCutThePhaseName)
{
    // "Monosilicon_gaseous_species" (27 characters) in "GASEOUS_SILICON_VAPOUR_PHASE": the
    // name keeps all its characters and the phase name gets what is left of 32 columns.
    ASSERT_EQ(qv::testing::read_ascii("long_names.dat"), 0);
    qv::FixedText<qv::kJoinedLabelWidth> label;
    qv::join_names(label, 1, qv::LabelMark::plain);
    EXPECT_EQ(std::string(label.view()), " Monosilicon_gaseous_species/GA/");
    qv::join_names(label, 1, qv::LabelMark::marked);
    EXPECT_EQ(std::string(label.view()), " *Monosilicon_gaseous_species/G/");
}

// --- Aqueous phases ------------------------------------------------------------------------

// The value written after `label` on its line of `table`; NaN when no line has the label.
double listed_value(const std::string& table, const std::string& label)
{
    for (const std::string& line : split_lines(table)) {
        const std::size_t at = line.find(label);
        if (at != std::string::npos) return std::stod(line.substr(at + label.size()));
    }
    return std::nan("");
}

// A saturated salt solution: the summary under the aqueous phase gives the phase's values, the
// osmotic coefficient agreeing with the water's activity, -ln a(water) F_s / sum m.
TEST_F(ResultTable, AqueousPhaseSummary)
{
    load("aqueous_salt_saturation.dat", 298.15, {1000.0 / 18.0153, 8.0, 8.0});
    const std::string table = listing();
    const int32_t aqueous = qv::testing::phase_index("AQUEOUS");
    const double m = result("A", aqueous, 2);
    const double phi = -std::log(result("AC", aqueous, 1)) * (1000.0 / 18.0153) / (2.0 * m);
    EXPECT_NEAR(listed_value(table, "Total solute molality ="), 2.0 * m, 1e-4 * m) << table;
    EXPECT_NEAR(listed_value(table, "Ionic strength ="), m, 1e-4 * m);
    EXPECT_NEAR(listed_value(table, "Osmotic coefficient ="), phi, 1e-4 * phi);
    EXPECT_NEAR(listed_value(table, "Debye-Hueckel slope ="), 0.3915, 1e-3);
    EXPECT_EQ(table.find("pH ="), std::string::npos);

    // An ideal aqueous model has no Debye-Hueckel term, so no slope is listed.
    load("aqueous_gas_solubility.dat", 298.15, {1000.0 / 18.0153, 0.5});
    const std::string ideal = listing();
    EXPECT_NEAR(listed_value(ideal, "Osmotic coefficient ="), 1.0, 1e-12) << ideal;
    EXPECT_EQ(ideal.find("Debye-Hueckel slope"), std::string::npos);
}

}  // namespace
