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
            "Fe2O3", ChemicalGroup.OXIDES,
            (2 * 6.146147761739831 + 3 * 4.234973863874355) / 5,
            (2 * M["Fe"] + 3 * M["O"]) / (2 * 7.3704855773923255 + 3 * 5.802996280425759),
            id="oxide",
        ),
        pytest.param(
            "FeCO3", ChemicalGroup.SPECIAL,
            (7.573616703301094 + 0.7837717057768152 + 3 * 2.803086977083638) / 5,
            (M["Fe"] + M["C"] + 3 * M["O"]) / (2.2791703962656635 + 13.62745031894561 + 3 * 7.116493082230652),
            id="special-carbonate",
        ),
        pytest.param(
            "SiO2H4", ChemicalGroup.SPECIAL,
            (2.2430650620904333 + 2 * 2.803086977083638 + 4 * 1.3053436171711796) / 7,
            (M["Si"] + 2 * M["O"] + 4 * M["H"]) / (11.18548187067772 + 2 * 7.116493082230652 + 4 * 3.7377961473079324),
            id="special-hydrous",
        ),
        pytest.param(
            "SiC", ChemicalGroup.COVALENT,
            (3.22797350194704 + 4.880591873104211) / 2,
            (M["Si"] + M["C"]) / (9.595183553431356 + 5.415797499168082),
            id="covalent",
        ),
        pytest.param(
            "CH4", ChemicalGroup.COVALENT,
            (4.880591873104211 - 4 * 0.167024758621456) / 5,
            (M["C"] + 4 * M["H"]) / (5.415797499168082 + 4 * 7.00996441143203),
            id="covalent-negative-h",
        ),
        pytest.param(
            "FeH2", ChemicalGroup.METALLIC,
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


@pytest.mark.parametrize(
    "value, type_name", [(None, "NoneType"), (_Text("Fe"), "_Text"), (b"Fe", "bytes"), (3, "int")]
)
def test_formula_must_be_exactly_a_str(value, type_name):
    for function in (density.estimate_density_cf, density.estimate_density_cf_dbased, density.estimate_density_cf_vbased):
        with pytest.raises(TypeError) as caught:
            function(value)
        assert str(caught.value) == f"Argument 'formula' has incorrect type (expected str, got {type_name})"


def test_molar_mass_is_a_number_not_a_text():
    composition = Composition("SiC")
    assert density.estimate_density_composition(composition, 40) == density.estimate_density_composition(composition, 40.0)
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
        "composition": "Composition", "molar_mass": "float", "return": "float"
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
    counts = {ChemicalGroup.SPECIAL: 75, ChemicalGroup.OXIDES: 71, ChemicalGroup.IONIC: 74,
              ChemicalGroup.COVALENT: 69, ChemicalGroup.METALLIC: 59}
    for label, table, low, high in (("D", density._D_PARS, -2.18374111044356, 24.445349653173523),
                                    ("V", density._V_PARS, -4.87546366043177, 45.28238843286519)):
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
    assert set(density._D_PARS[ChemicalGroup.SPECIAL]) - set(density._D_PARS[ChemicalGroup.OXIDES]) == {"C", "H", "N", "S"}


def test_fitted_tables_are_what_the_fit_script_produces():
    result = subprocess.run(
        [sys.executable, str(REPO / "scripts" / "density_fit" / "fit_density_parameters.py"), "--check"],
        capture_output=True, text=True, timeout=120,
    )
    assert result.returncode == 0, result.stderr
