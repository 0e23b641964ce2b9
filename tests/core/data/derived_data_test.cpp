// Derived data after a read: the reference values at 298.15 K and 1 bar of constituents whose
// data refer to them, taken without disturbing the calculation state.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "data/data_model.hpp"
#include "support/datafile.hpp"
#include "setup/calculation_control.hpp"
#include "models/model_status.hpp"
#include "properties/partial_properties.hpp"
#include "solver/results/compute_partial_properties.hpp"

namespace {

using qv::testing::read_ascii;
using qv::testing::read_file;
using qv::testing::ScratchDirectory;
using qv::testing::start_clean;

// One pure condensed constituent of data-type 73 (the scaled-Einstein form), one of type 1.
const char* const kReferenceFile =
    "Reference-state solid\n"
    "1 1 0 2\n"
    "Mg\n"
    "24.305\n"
    "6 1 2 3 4 5 6\n"
    "0\n"
    "MgO(s)\n"
    "73 1 1.0\n"
    "3000.0 14.0 4.0 0.0 0.0 0.0 0.0\n"
    "Mg(s)\n"
    "1 1 1.0\n"
    "3000.0 -8000.0 140.0 -26.0 0.0 0.0 0.0\n";

void set_state(double t, double p)
{
    qv::calculation_control.temperature = t;
    qv::calculation_control.pressure = p;
    qv::calculation_control.rt = 8.31451 * t;
}

TEST(ReferenceState, ValuesAt298KWithoutDisturbingTheState)
{
    start_clean();
    ScratchDirectory scratch;
    const std::string path = scratch.file("reference.dat");
    std::ofstream(path) << kReferenceFile;
    set_state(1234.0, 5.0);
    ASSERT_EQ(read_file(path, false), 0);
    ASSERT_TRUE(qv::stoichiometry_data.has_reference_constituents);
    EXPECT_EQ(qv::calculation_control.temperature, 1234.0);
    EXPECT_EQ(qv::calculation_control.pressure, 5.0);
    EXPECT_EQ(qv::calculation_control.rt, 8.31451 * 1234.0);
    EXPECT_EQ(qv::evaluation_state.evaluation_temperature, 298.15);
    EXPECT_EQ(qv::evaluation_state.evaluation_pressure, 1.0);

    // At 298.15 K the standard state does not use the reference values, so the properties found
    // there now are those the read took: R = 298.15 x (Cp, H, S) / RT.
    const double r[3] = {qv::reference_state_data.reference_value(1, 1), qv::reference_state_data.reference_value(1, 2),
                         qv::reference_state_data.reference_value(1, 3)};
    set_state(298.15, 1.0);
    ASSERT_EQ(qv::compute_partial_properties(qv::PropertyList::no_volume, 1, 1, qv::CompositionMode::standard_state),
              qv::ModelStatus::ok);
    EXPECT_DOUBLE_EQ(r[0], 298.15 * qv::partial_properties.cp[1]);
    EXPECT_DOUBLE_EQ(r[1], 298.15 * qv::partial_properties.enthalpy[1]);
    EXPECT_DOUBLE_EQ(r[2], 298.15 * qv::partial_properties.entropy[1]);
    EXPECT_EQ(qv::reference_state_data.reference_value(2, 1), 0.0) << "type 1 has none";
}

TEST(ReferenceState, FileWithoutReferenceConstituentsLeavesTheEvaluationState)
{
    start_clean();
    qv::evaluation_state.evaluation_temperature = 777.0;
    ASSERT_EQ(read_ascii("ideal_gas_pure_solids.dat"), 0);
    EXPECT_FALSE(qv::stoichiometry_data.has_reference_constituents);
    EXPECT_EQ(qv::evaluation_state.evaluation_temperature, 777.0);
}

}  // namespace
