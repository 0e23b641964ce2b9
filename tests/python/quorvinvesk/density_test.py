"""Density estimates: values worked out by hand from the element tables, the group rule and the errors."""

import subprocess
import sys
from pathlib import Path

import pytest

import quorvinvesk.density as density
from quorvinvesk.core import Composition
from quorvinvesk.density import ChemicalGroup, DensityError

REPO = Path(__file__).resolve().parents[3]

M = {"H": 1.008, "C": 12.011, "O": 15.999, "Si": 28.085, "Fe": 55.845}


# Each case uses only parameters whose values are given, not fitted, so the expected numbers
# follow from the published table entries alone.
@pytest.mark.parametrize(
    "formula, group, d_expected, v_expected",
    [
        pytest.param(
            "Fe2O3",
            ChemicalGroup.OXIDES,
            (2 * 6.146147761739831 + 3 * 4.234973863874355) / 5,
            (2 * M["Fe"] + 3 * M["O"]) / (2 * 7.3704855773923255 + 3 * 5.802996280425759),
            id="oxide",
        ),
        pytest.param(
            "FeCO3",
            ChemicalGroup.SPECIAL,
            (7.573616703301094 + 0.7837717057768152 + 3 * 2.803086977083638) / 5,
            (M["Fe"] + M["C"] + 3 * M["O"]) / (2.2791703962656635 + 13.62745031894561 + 3 * 7.116493082230652),
            id="special-carbonate",
        ),
        pytest.param(
            "SiO2H4",
            ChemicalGroup.SPECIAL,
            (2.2430650620904333 + 2 * 2.803086977083638 + 4 * 1.3053436171711796) / 7,
            (M["Si"] + 2 * M["O"] + 4 * M["H"]) / (11.18548187067772 + 2 * 7.116493082230652 + 4 * 3.7377961473079324),
            id="special-hydrous",
        ),
        pytest.param(
            "SiC",
            ChemicalGroup.COVALENT,
            (3.22797350194704 + 4.880591873104211) / 2,
            (M["Si"] + M["C"]) / (9.595183553431356 + 5.415797499168082),
            id="covalent",
        ),
        pytest.param(
            "CH4",
            ChemicalGroup.COVALENT,
            (4.880591873104211 - 4 * 0.167024758621456) / 5,
            (M["C"] + 4 * M["H"]) / (5.415797499168082 + 4 * 7.00996441143203),
            id="covalent-negative-h",
        ),
        pytest.param(
            "FeH2",
            ChemicalGroup.METALLIC,
            (8.440177019358956 + 2 * 3.851890237219592) / 3,
            (M["Fe"] + 2 * M["H"]) / (6.732241132438064 + 2 * 1.0354436833379457),
            id="metallic-hydride",
        ),
    ],
)
def test_estimates_from_the_given_parameters(formula, group, d_expected, v_expected):
    assert density._find_chemical_group(Composition(formula)) is group
    assert density.estimate_density_cf_dbased(formula) == pytest.approx(d_expected, rel=1e-12)
    assert density.estimate_density_cf_vbased(formula) == pytest.approx(v_expected, rel=1e-12)
    assert density.estimate_density_cf(formula) == pytest.approx((d_expected + v_expected) / 2, rel=1e-12)


def test_ionic_estimate_sums_the_table_entries_of_its_group():
    d = density._D_PARS[ChemicalGroup.IONIC]
    v = density._V_PARS[ChemicalGroup.IONIC]
    expected_d = (d["Fe"] + 2 * d["S"]) / 3
    expected_v = (55.845 + 2 * 32.06) / (v["Fe"] + 2 * v["S"])
    assert d["Fe"] == 6.270310627269922 and v["Fe"] == 4.297814947844034
    assert density.estimate_density_cf_dbased("FeS2") == pytest.approx(expected_d, rel=1e-12)
    assert density.estimate_density_cf_vbased("FeS2") == pytest.approx(expected_v, rel=1e-12)


def test_composition_estimate_takes_the_given_molar_mass():
    composition = Composition({"Fe": 2, "O": 3})
    d_expected = (2 * 6.146147761739831 + 3 * 4.234973863874355) / 5
    v_expected = 200 / (2 * 7.3704855773923255 + 3 * 5.802996280425759)
    assert density.estimate_density_composition(composition, 200) == pytest.approx((d_expected + v_expected) / 2)
    assert density.estimate_density_composition_vbased(composition, 200.0) == pytest.approx(v_expected)


def test_a_single_element_gives_its_tabulated_density():
    assert density.estimate_density_cf_dbased("Fe") == 7.86
    assert density.estimate_density_cf_vbased("Fe") == 7.86
    assert density.estimate_density_cf("Fe") == 7.86
    assert density.estimate_density_cf("Fe3") == 7.86


@pytest.mark.parametrize(
    "elements, group",
    [
        ({"O", "S"}, ChemicalGroup.SPECIAL),
        ({"O", "H"}, ChemicalGroup.SPECIAL),
        ({"O", "C"}, ChemicalGroup.SPECIAL),
        ({"O", "N"}, ChemicalGroup.SPECIAL),
        ({"C", "N"}, ChemicalGroup.SPECIAL),
        ({"O", "Cl"}, ChemicalGroup.OXIDES),
        ({"S", "C"}, ChemicalGroup.IONIC),
        ({"Fe", "H"}, ChemicalGroup.METALLIC),
        ({"Si", "C"}, ChemicalGroup.COVALENT),
        ({"N", "H"}, ChemicalGroup.COVALENT),
        ({"H"}, ChemicalGroup.METALLIC),
        ({"o", "CL"}, ChemicalGroup.METALLIC),  # symbols are compared exactly
        (set(), ChemicalGroup.METALLIC),
    ],
)
def test_group_rule(elements, group):
    assert density._find_chemical_group(Composition({e: 1 for e in elements})) is group


class _Bare:
    """A composition-like object, to reach the zero-atom and empty cases directly."""

    def __init__(self, amounts, num_atoms):
        self._amounts, self.num_atoms = amounts, num_atoms

    @property
    def elements(self):
        return set(self._amounts)

    def to_dict(self):
        return dict(self._amounts)


@pytest.mark.parametrize("name", ["ea", "e(-)", "E[1]", "EA"])
def test_zero_atoms_with_an_electron_gives_the_small_density(name):
    assert density.estimate_density_composition_dbased(_Bare({name: 1}, 0)) == 1e-06
    assert density.estimate_density_composition_dbased(Composition({name: -1})) == 1e-06


def test_error_cases():
    with pytest.raises(DensityError) as caught:
        density.estimate_density_cf("O2")
    assert caught.value.args == ("Unary density for element 'O' not available.",)
    assert isinstance(caught.value.__context__, KeyError)

    with pytest.raises(DensityError) as caught:
        density.estimate_density_cf_dbased("Os")
    assert caught.value.args == ("Composition not covered by the model: 'Os'",)
    assert isinstance(caught.value.__context__, KeyError)

    with pytest.raises(DensityError, match="^Composition not covered by the model: 'Os'$"):
        density.estimate_density_composition_vbased(Composition("Os"), 190.23)

    empty = _Bare({}, 0)
    assert density._find_chemical_group(empty) is ChemicalGroup.METALLIC
    with pytest.raises(DensityError, match=r"^Composition has zero atoms, cannot estimate density\.$"):
        density.estimate_density_composition(empty, 1.0)
    with pytest.raises(ZeroDivisionError):
        density.estimate_density_composition_vbased(empty, 1.0)

    with pytest.raises(KeyError):
        density.estimate_density_cf_vbased("FeO", {"Fe": 55.845})


class _Text(str):
    pass


@pytest.mark.parametrize("value, type_name", [(None, "NoneType"), (_Text("Fe"), "_Text"), (b"Fe", "bytes"), (3, "int")])
def test_formula_must_be_exactly_a_str(value, type_name):
    for function in (
        density.estimate_density_cf,
        density.estimate_density_cf_dbased,
        density.estimate_density_cf_vbased,
    ):
        with pytest.raises(TypeError) as caught:
            function(value)
        assert str(caught.value) == f"Argument 'formula' has incorrect type (expected str, got {type_name})"


def test_molar_mass_is_a_number_not_a_text():
    composition = Composition("SiC")
    assert density.estimate_density_composition(composition, 40) == density.estimate_density_composition(
        composition, 40.0
    )
    with pytest.raises(TypeError):
        density.estimate_density_composition(composition, "40")
    with pytest.raises(TypeError):
        density.estimate_density_composition_vbased(composition, None)


def test_tables():
    assert len(density._atomic_masses) == 112 and len(density._unary_densities) == 85
    assert density._atomic_masses["Tc"] == 98 and type(density._atomic_masses["Tc"]) is int
    assert type(density._atomic_masses["Og"]) is int and type(density._unary_densities["Ra"]) is int
    assert list(density._unary_densities) == sorted(density._unary_densities)
    assert [m.value for m in ChemicalGroup] == [0, 1, 2, 3, 4]
    assert ChemicalGroup(3) is ChemicalGroup.COVALENT and 3 not in density._D_PARS
    assert ChemicalGroup.COVALENT != 3
    assert density.estimate_density_cf.__defaults__[0] is density._atomic_masses
    assert density.estimate_density_composition.__annotations__ == {
        "composition": "Composition",
        "molar_mass": "float",
        "return": "float",
    }


NEGATIVE = {
    ("D", ChemicalGroup.OXIDES, "K"): -0.163431777717433,
    ("D", ChemicalGroup.OXIDES, "P"): -1.77943265378295,
    ("D", ChemicalGroup.OXIDES, "Si"): -0.435726941691965,
    ("D", ChemicalGroup.COVALENT, "H"): -0.167024758621456,
    ("D", ChemicalGroup.COVALENT, "K"): -0.061890803311773,
    ("D", ChemicalGroup.METALLIC, "K"): -2.18374111044356,
    ("D", ChemicalGroup.METALLIC, "Rb"): -0.277166643409577,
    ("V", ChemicalGroup.SPECIAL, "Ni"): -1.4490576687537,
    ("V", ChemicalGroup.SPECIAL, "Rh"): -4.87546366043177,
}


def test_parameter_tables_keep_the_given_signs_bounds_and_element_sets():
    counts = {
        ChemicalGroup.SPECIAL: 75,
        ChemicalGroup.OXIDES: 71,
        ChemicalGroup.IONIC: 74,
        ChemicalGroup.COVALENT: 69,
        ChemicalGroup.METALLIC: 59,
    }
    for label, table, low, high in (
        ("D", density._D_PARS, -2.18374111044356, 24.445349653173523),
        ("V", density._V_PARS, -4.87546366043177, 45.28238843286519),
    ):
        assert list(table) == list(ChemicalGroup)
        for group, values in table.items():
            assert len(values) == counts[group]
            assert list(values) == sorted(values)
            assert set(values) == set(density._D_PARS[group])
            for element, value in values.items():
                assert type(value) is float
                assert low <= value <= high
                if (label, group, element) in NEGATIVE:
                    assert value == NEGATIVE[(label, group, element)]
                else:
                    assert value >= 0.0, (label, group, element)
    assert density._D_PARS[ChemicalGroup.SPECIAL]["Pu"] == 24.445349653173523
    assert density._V_PARS[ChemicalGroup.METALLIC]["Cs"] == 45.28238843286519
    assert set(density._D_PARS[ChemicalGroup.SPECIAL]) - set(density._D_PARS[ChemicalGroup.OXIDES]) == {
        "C",
        "H",
        "N",
        "S",
    }


def test_fitted_tables_are_what_the_fit_script_produces():
    result = subprocess.run(
        [sys.executable, str(REPO / "scripts" / "density_fit" / "fit_density_parameters.py"), "--check"],
        capture_output=True,
        text=True,
        timeout=120,
    )
    assert result.returncode == 0, result.stderr


# Measured densities (g/cm3, room temperature) of compounds that are not rows of the fit: CRC
# Handbook of Chemistry and Physics, densities of inorganic and organic compounds; alloys from the
# ASM Handbook (nominal mass % converted to mole fractions). The estimate is an additive model of
# element contributions: every compound must come within 50 %, and half of each group within 20 %.
HELD_OUT = {
    ChemicalGroup.SPECIAL: [
        ("MnSO4", 3.25),
        ("CdSO4", 4.69),
        ("Ag2CO3", 6.077),
        ("Ca(NO3)2", 2.504),
        ("CH4O", 0.791),
        ("C3H8O3", 1.261),
        ("C7H6O2", 1.27),
        ("(NH4)2SO4", 1.77),
        ("KHSO4", 2.32),
        ("Na2SO4(H2O)10", 1.464),
    ],
    ChemicalGroup.OXIDES: [
        ("SnO", 6.45),
        ("Mn2O3", 4.50),
        ("V2O3", 4.87),
        ("K2Cr2O7", 2.68),
        ("KMnO4", 2.70),
        ("ZnAl2O4", 4.6),
        ("Fe2SiO4", 4.39),
        ("CaMgSi2O6", 3.40),
        ("KClO3", 2.32),
        ("Ti2O3", 4.49),
    ],
    ChemicalGroup.IONIC: [
        ("RbBr", 3.35),
        ("BaBr2", 4.78),
        ("CdI2", 5.64),
        ("PbBr2", 6.66),
        ("MnF2", 3.98),
        ("ZnF2", 4.95),
        ("CaBr2", 3.38),
        ("Li2S", 1.66),
        ("BaI2", 5.15),
        ("NiF2", 4.72),
    ],
    ChemicalGroup.COVALENT: [
        ("GaSb", 5.61),
        ("VN", 6.13),
        ("W2C", 17.15),
        ("HfB2", 11.2),
        ("FeB", 7.15),
        ("ZnSb", 6.33),
        ("CrB2", 5.2),
        ("HfN", 13.8),
        ("NbN", 8.47),
        ("CdSb", 6.92),
    ],
    ChemicalGroup.METALLIC: [
        ("Mg17Al12", 2.15),
        ("Mg0.969Al0.027Zn0.004", 1.77),
        ("Mg0.97Al0.03", 1.77),
        ("Ni0.78Cr0.22", 8.4),
        ("Cu0.53Ni0.47", 8.9),
        ("Fe0.733Cr0.192Ni0.075", 8.0),
        ("Ti0.862Al0.102V0.036", 4.43),
        ("Ag0.879Cu0.121", 10.36),
    ],
}


def _training_formulas():
    with (REPO / "scripts" / "density_fit" / "measured_densities.csv").open(encoding="utf-8") as stream:
        return {line.split(",")[0] for line in stream if not line.startswith("#")}


@pytest.mark.parametrize("group", list(ChemicalGroup), ids=lambda g: g.name)
def test_estimates_come_near_measured_densities_the_fit_never_saw(group):
    training = _training_formulas()
    deviations = []
    for formula, measured in HELD_OUT[group]:
        assert formula not in training
        assert density._find_chemical_group(Composition(formula)) is group, formula
        estimate = density.estimate_density_cf(formula)
        deviation = abs(estimate / measured - 1)
        assert deviation < 0.5, (formula, estimate, measured)
        deviations.append(deviation)
    deviations.sort()
    assert deviations[len(deviations) // 2] < 0.2, deviations


def test_magnesium_alloys_are_not_estimated_from_hydrides_alone():
    # Mg, Li, Na and Ca once had hydrides as their only rows and were fitted to zero.
    for element in ("Mg", "Li", "Na", "Ca"):
        assert density._D_PARS[ChemicalGroup.METALLIC][element] > 0.4 * density._unary_densities[element]
    assert density.estimate_density_cf("Mg17Al12") == pytest.approx(2.15, rel=0.1)
    assert density.estimate_density_cf("Mg0.97Al0.03") == pytest.approx(1.77, rel=0.1)


@pytest.mark.parametrize("function", [density.estimate_density_cf, density.estimate_density_cf_dbased])
def test_a_sum_that_is_not_positive_is_refused_as_not_covered(function):
    # The given METALLIC contribution of K is negative: NaK sums to a negative density.
    with pytest.raises(DensityError, match="^Composition not covered by the model: .*not positive"):
        function("NaK")
    # The volume-based estimate of the same composition is positive and stays available.
    assert 0.8 < density.estimate_density_cf_vbased("NaK") < 1.1


def _given(label, group, element):
    # The values the fit does not change: the signed entries and the telling rows.
    if (label, group, element) in NEGATIVE or element in ("O", "Fe", "C", "H", "Si"):
        return True
    return (label, group, element) in (("D", ChemicalGroup.SPECIAL, "Pu"), ("V", ChemicalGroup.METALLIC, "Cs"))


def test_no_fitted_value_sits_on_a_bound_unless_its_rows_put_it_there():
    rows = {group: [] for group in ChemicalGroup}
    with (REPO / "scripts" / "density_fit" / "measured_densities.csv").open(encoding="utf-8") as stream:
        lines = [line.split(",") for line in stream if not line.startswith("#")][1:]
    pairs = [(f, float(r)) for f, r, *_ in lines]
    pairs += [(e, r) for e, r in density._unary_densities.items() if e in density._atomic_masses]
    for formula, rho in pairs:
        composition = Composition(formula)
        rows[density._find_chemical_group(composition)].append((composition.to_dict(), rho))
    bounds = {"D": (0.0, 24.445349653173523), "V": (0.0, 45.28238843286519)}
    on_bound = []
    for label, table in (("D", density._D_PARS), ("V", density._V_PARS)):
        low, high = bounds[label]
        for group, values in table.items():
            for element, value in values.items():
                if _given(label, group, element) or low < value < high:
                    continue
                on_bound.append((label, group.name, element))
                held = [(a, rho) for a, rho in rows[group] if element in a and all(e in values for e in a)]
                if len(held) < 2:
                    # Not fitted: its prior, the element's own density or molar volume, is beyond the bound.
                    rho = density._unary_densities[element]
                    prior = rho if label == "D" else density._atomic_masses[element] / rho
                    assert prior <= low or prior >= high, (label, group, element, prior)
                    continue
                # Least squares on the relative residuals of its rows alone, the other values
                # as they are: the optimum lies beyond the bound.
                num = den = 0.0
                for amounts, rho in held:
                    atoms = sum(amounts.values())
                    mass = sum(density._atomic_masses[e] * n for e, n in amounts.items())
                    if label == "D":
                        target, c = rho, amounts[element] / atoms
                        rest = sum(values[e] * n / atoms for e, n in amounts.items() if e != element)
                    else:
                        target, c = mass / rho, amounts[element]
                        rest = sum(values[e] * n for e, n in amounts.items() if e != element)
                    w = 1.0 / target
                    num += (w * c) ** 2 * (target - rest) / c
                    den += (w * c) ** 2
                optimum = num / den
                assert optimum <= low if value <= low else optimum >= high, (label, group, element, optimum)
    # The bound values that remain: boron beside the given H and O of hydrous borates, and the
    # molar volumes of the heavy alkali metals, larger than the table's largest given value.
    assert all(e in ("B", "K", "Rb", "Cs") for _, _, e in on_bound), on_bound
