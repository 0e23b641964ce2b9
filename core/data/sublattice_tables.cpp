// Sublattice records, their single-sublattice defaults, the sixtieth snapping and the element table.
#include "data/sublattice_tables.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/loaded_system.hpp"

namespace qv {

namespace {

// Slots 1..103 the elements by atomic number, 104 D, 105 T, 106 and 107 blank.
constexpr const char kElementSymbols[kElementSymbolSlots][3] = {
    "H ", "He", "Li", "Be", "B ", "C ", "N ", "O ", "F ", "Ne", "Na", "Mg", "Al", "Si", "P ", "S ",
    "Cl", "Ar", "K ", "Ca", "Sc", "Ti", "V ", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge",
    "As", "Se", "Br", "Kr", "Rb", "Sr", "Y ", "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd",
    "In", "Sn", "Sb", "Te", "I ", "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd",
    "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W ", "Re", "Os", "Ir", "Pt", "Au", "Hg",
    "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U ", "Np", "Pu", "Am", "Cm",
    "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "D ", "T ", "  ", "  "};

// The double nearest to 1/60; multiplying a whole count of sixtieths by it gives the snapped
// value.
constexpr double kSixtieth = 0.016666666666666666;

// Tries the sixtieth at or just beyond x and takes it only when it lies within 0.0005. For 0.3333,
// 60x + 0.01 is 20.008, which truncates to 20 and gives 0.33333. For 0.333 the sum is 19.99, the
// candidate becomes 19/60 = 0.31667, and x comes back unchanged.
double snapped_to_sixtieths(double x)
{
    if (x == std::trunc(x)) return x;  // whole numbers (and NaN, which fails every test below)
    // The nudge of 0.01, away from zero, lets a value slightly short of a multiple reach it before
    // truncation; without it 19.998 would fall to 19.
    const double y = std::trunc(x < 0.0 ? 60.0 * x - 0.01 : 60.0 * x + 0.01);
    const double candidate = y * kSixtieth;
    return std::fabs(candidate - x) < 0.0005 ? candidate : x;
}

// Tests characters 2 and 3 only, in either case, so the first character may be anything.
bool is_vacancy_name(const SublatticeName& name)
{
    return (name[2] == 'V' || name[2] == 'v') && (name[3] == 'A' || name[3] == 'a');
}

}  // namespace

// Case matters and characters after the second are ignored: "Fe" gives 26, "FE" gives 107. A
// one-character symbol is padded with a blank, so that "H" matches "H ".
std::int32_t lookup_element_symbol(std::string_view symbol)
{
    const char first = symbol.size() > 0 ? symbol[0] : ' ';
    const char second = symbol.size() > 1 ? symbol[1] : ' ';
    // Er, Es and Eu are let through to the table search; any other symbol starting with E counts
    // as an electron.
    if (first == 'E' && second != 'r' && second != 's' && second != 'u') return kElectronSymbol;
    if (first == 'Q' || first == 'e') return kElectronSymbol;
    for (int slot = 1; slot <= kElementSymbolSlots; ++slot) {
        const char* element = kElementSymbols[slot - 1];
        // A blank symbol stops at slot 106, the first blank entry, which equals kElectronSymbol.
        if (element[0] == first && element[1] == second) return slot;
    }
    return kUnknownSymbol;
}

// Needs the phase's constituent offset and declared count to be set already. With offset 10 and
// count 3, slots 11..13 get indices 1..3, the last slot is 13 and the last pair slot 16. Entries
// of sublattices 2 and up are not touched.
void set_single_sublattice_defaults(int p)
{
    const int offset = phase_table.constituent_offset[p];
    const int count = system_counts.declared_constituent_count[p];
    loaded_system.sublattice_table.sublattice_count[p] = 1;
    sublattice_sites.site_number(p, 1) = 1.0;
    loaded_system.sublattice_table.site_total_inverse[p] = 1.0;
    loaded_system.sublattice_table.sublattice_constituent_count(p, 1) = count;
    loaded_system.sublattice_table.sublattice_cumulative_count(p, 0) = 0;
    loaded_system.sublattice_table.sublattice_cumulative_count(p, 1) = count;
    loaded_system.sublattice_table.ionic_marker[p] = 0;
    loaded_system.sublattice_bounds.ionic_marker_slot[p] = 0;
    loaded_system.sublattice_bounds.sublattice_last_slot(p, 1) = offset + count;
    loaded_system.sublattice_bounds.sublattice_last_pair_slot(p, 1) = offset + 2 * count;
    loaded_system.sublattice_bounds.sublattice_slot_base(p, 1) = offset;
    for (int j = offset + 1; j <= offset + count; ++j) {
        loaded_system.sublattice_table.constituent_sublattice_index(j, 1) = j - offset;
        loaded_system.sublattice_bounds.constituent_sublattice_slot(j, 1) = j;
    }
}

void snap_to_sixtieths(int p, SixtiethsSnap what)
{
    if (what == SixtiethsSnap::stoichiometries) {
        for (int j = phase_table.first_constituent[p]; j <= phase_table.last_model_constituent[p]; ++j) {
            for (int k = 1; k <= system_counts.component_count; ++k) {
                double& x = loaded_system.stoichiometry_data.stoichiometry(j, k);
                x = snapped_to_sixtieths(x);
            }
        }
        return;
    }
    const int count = loaded_system.sublattice_table.sublattice_count[p];
    int counted = count;
    // The last sublattice is left out only if its single constituent is a vacancy; count >= 1 is
    // tested first because count is used as an index.
    if (what == SixtiethsSnap::sites_beside_vacancy && count >= 1 && loaded_system.sublattice_table.sublattice_constituent_count(p, count) == 1) {
        const int slot = phase_table.constituent_offset[p] + 1;
        if (slot >= 1 && slot <= kMaxSublatticeConstituents &&
            is_vacancy_name(loaded_system.sublattice_table.sublattice_constituent_name(slot, count))) {
            counted = count - 1;
        }
    }
    double total = 0.0;
    for (int s = 1; s <= counted; ++s) {
        double& site = sublattice_sites.site_number(p, s);
        site = snapped_to_sixtieths(site);
        total += site;
    }
    const double inverse = 1.0 / total;
    loaded_system.sublattice_table.site_total_inverse[p] = inverse;
    // A left-out sublattice is scaled too, though neither snapped nor counted: sites 1, 1 and a
    // vacancy's 3 have total 2 and become 0.5, 0.5 and 1.5.
    for (int s = 1; s <= count; ++s) sublattice_sites.site_number(p, s) *= inverse;
}

}  // namespace qv
