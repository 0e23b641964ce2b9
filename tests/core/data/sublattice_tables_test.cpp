// Element symbols, the sixtieth snapping and the grids the reader snaps model reals to.
#include <gtest/gtest.h>

#include <string_view>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"
#include "data/phase_reader.hpp"
#include "data/sublattice_tables.hpp"

namespace {

// Symbols are two characters wide, blank-padded, and case counts: "Fe" gives 26 but "fe" gives
// 107. In these cases slots up to 103 are atomic numbers, D and T follow at 104 and 105, and texts
// that name no element end in 106 or 107.
TEST(ElementSymbols, LookUpByAtomicNumberAndClass)
{
    struct Case {
        std::string_view symbol;
        int slot;
    };
    for (const Case& c : {Case{"H ", 1}, Case{"He", 2}, Case{"Fe", 26}, Case{"Eu", 63}, Case{"Er", 68},
                          Case{"Es", 99}, Case{"Lr", 103}, Case{"D ", 104}, Case{"T ", 105}, Case{"E ", 106},
                          Case{"EA", 106}, Case{"Qx", 106}, Case{"e(", 106}, Case{"  ", 106}, Case{"Xx", 107},
                          Case{"fe", 107}}) {
        EXPECT_EQ(qv::lookup_element_symbol(c.symbol), c.slot) << c.symbol;
    }
}

constexpr int kPhase = 3;

// Stores the sites from position 1 and gives each sublattice two constituents, so none of them
// looks like a pure vacancy sublattice. A test that wants one must lower the count after this
// call, which would otherwise set it back to 2.
void set_sites(std::initializer_list<double> sites)
{
    auto& s = qv::loaded_system.sublattice_table;
    s.sublattice_count[kPhase] = static_cast<int>(sites.size());
    int i = 0;
    for (double v : sites) {
        ++i;
        qv::sublattice_sites.site_number(kPhase, i) = v;
        s.sublattice_constituent_count(kPhase, i) = 2;
    }
}

TEST(SnapToSixtieths, MovesSitesOntoMultiplesAndNormalises)
{
    // In sixtieths these sites are 20.024 and 40.024, close enough to move to 20 and 40. The
    // snapped total is 60 sixtieths, so its inverse is 1 and normalising changes nothing.
    set_sites({1.0 / 3.0 + 0.0004, 2.0 / 3.0 + 0.0004});
    qv::snap_to_sixtieths(kPhase, qv::SixtiethsSnap::sites);
    EXPECT_DOUBLE_EQ(qv::sublattice_sites.site_number(kPhase, 1), 20 * 0.016666666666666666);
    EXPECT_DOUBLE_EQ(qv::sublattice_sites.site_number(kPhase, 2), 40 * 0.016666666666666666);
    EXPECT_DOUBLE_EQ(qv::sublattice_table.site_total_inverse[kPhase], 1.0);

    // 1/3 - 0.001 is 19.94 sixtieths, too far from 20 to move. Dividing the stored site by the
    // inverse total undoes the normalisation and shows the value as it was before scaling.
    set_sites({1.0 / 3.0 - 0.001, 1.0});
    qv::snap_to_sixtieths(kPhase, qv::SixtiethsSnap::sites);
    EXPECT_NEAR(qv::sublattice_sites.site_number(kPhase, 1) / qv::sublattice_table.site_total_inverse[kPhase],
                1.0 / 3.0 - 0.001, 1e-12);
}

TEST(SnapToSixtieths, ModeOneLeavesAVacancySublatticeOutOfTheTotal)
{
    qv::loaded_system.phase_table.constituent_offset[kPhase] = 4;
    set_sites({1.0, 3.0, 1.0});
    // The third sublattice needs a single constituent named Va to count as vacant. Its name sits
    // at index 5, the first after the phase's constituent offset of 4.
    qv::loaded_system.sublattice_table.sublattice_constituent_count(kPhase, 3) = 1;
    qv::loaded_system.sublattice_table.sublattice_constituent_name(5, 3).assign(" Va");
    qv::snap_to_sixtieths(kPhase, qv::SixtiethsSnap::sites_beside_vacancy);
    // The total is 1 + 3 = 4. The vacancy site is left out of that sum but is still scaled by
    // 0.25, so the three stored sites add up to 1.25.
    EXPECT_DOUBLE_EQ(qv::sublattice_table.site_total_inverse[kPhase], 0.25);
    EXPECT_DOUBLE_EQ(qv::sublattice_sites.site_number(kPhase, 1), 0.25);
    EXPECT_DOUBLE_EQ(qv::sublattice_sites.site_number(kPhase, 2), 0.75);
    EXPECT_DOUBLE_EQ(qv::sublattice_sites.site_number(kPhase, 3), 0.25);
}

TEST(SnapToSixtieths, ModeZeroSnapsStoichiometries)
{
    qv::loaded_system.system_counts.component_count = 2;
    qv::loaded_system.phase_table.first_constituent[kPhase] = 7;
    qv::loaded_system.phase_table.last_model_constituent[kPhase] = 8;
    // In sixtieths the values are 20.001, -39.996, 18 and 120. Negative values snap as well and
    // keep their sign, and this mode does no normalising.
    qv::loaded_system.stoichiometry_data.stoichiometry(7, 1) = 0.33335;
    qv::loaded_system.stoichiometry_data.stoichiometry(7, 2) = -0.6666;
    qv::loaded_system.stoichiometry_data.stoichiometry(8, 1) = 0.3;
    qv::loaded_system.stoichiometry_data.stoichiometry(8, 2) = 2.0;
    qv::snap_to_sixtieths(kPhase, qv::SixtiethsSnap::stoichiometries);
    EXPECT_DOUBLE_EQ(qv::stoichiometry_data.stoichiometry(7, 1), 20 * 0.016666666666666666);
    EXPECT_DOUBLE_EQ(qv::stoichiometry_data.stoichiometry(7, 2), -40 * 0.016666666666666666);
    EXPECT_DOUBLE_EQ(qv::stoichiometry_data.stoichiometry(8, 1), 18 * 0.016666666666666666);
    EXPECT_EQ(qv::stoichiometry_data.stoichiometry(8, 2), 2.0);
}

TEST(CoordinationGrid, SnapsNearMultiplesOfThreeOrFour)
{
    constexpr double c = 0.00573934896284056;
    EXPECT_EQ(qv::snap_to_coordination_grid(4 * c + 0.0004), 4 * c);
    EXPECT_EQ(qv::snap_to_coordination_grid(3 * c - 0.0004), 3 * c);
    EXPECT_EQ(qv::snap_to_coordination_grid(0.25), 0.25);  // 4 x 0.25 is a whole number
    // The offset is smaller than in the cases that snap, but 5 is a multiple of neither 3 nor 4,
    // so the value comes back unchanged.
    EXPECT_EQ(qv::snap_to_coordination_grid(5 * c + 0.0003), 5 * c + 0.0003);
    // 0.3333333 is about 3e-8 from one third and becomes exactly 1/3; 0.333 is about 3e-4 away and
    // is returned as given.
    EXPECT_EQ(qv::snap_antiferromagnetic_factor(0.3333333), 1.0 / 3.0);
    EXPECT_EQ(qv::snap_antiferromagnetic_factor(0.333), 0.333);
}

}  // namespace
