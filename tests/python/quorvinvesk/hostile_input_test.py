"""The bundled example with one token changed, and amounts at the edge of the double range: load and calculate refuse them with a numbered error instead of crashing or answering wrong."""

import math
from importlib.resources import files

import pytest

from quorvinvesk.core import QuorvinError

DATA_FILE = files("quorvinvesk") / "data" / "carbon_hydrogen_oxygen.dat"
GRAPHITE = "3000.0 -7426.290667 102.4763961"


@pytest.fixture
def system(system_state_restored):
    return system_state_restored


def changed_file(tmp_path, old, new):
    text = DATA_FILE.read_text()
    assert old in text
    path = tmp_path / "changed.dat"
    path.write_text(text.replace(old, new, 1))
    return str(path)


def calculate_one_mol_each(friendly, carbon=1.0):
    eq = friendly.EquilibriumCalculation
    eq.set_eq_T(1000.0)
    eq.set_eq_P(1.0)
    eq.set_IA_sc("C", carbon)
    eq.set_IA_sc("H", 1.0)
    eq.set_IA_sc("O", 1.0)
    eq.calculate_eq()
    return eq.get_eq_G()


def graphite_g(T):
    return -7426.290667 + 102.4763961 * T - 15.22472335 * T * math.log(T) - 0.003143272836 * T**2 + 388731.4167 / T


@pytest.mark.parametrize("basis", ["2147483647", "-1", "9"])
def test_term_list_basis_out_of_range_is_refused_and_the_good_file_calculates(system, tmp_path, basis):
    path = changed_file(tmp_path, "6 1 2 3 4 5 6", "6 1 2 3 4 5 " + basis)
    with pytest.raises(QuorvinError) as caught:
        system.ThermochemicalSystem.load(path)
    assert 102 <= caught.value.number <= 112
    system.ThermochemicalSystem.load(str(DATA_FILE))
    g = calculate_one_mol_each(system)
    assert math.isfinite(g)


@pytest.mark.parametrize(
    "old, new",
    [(GRAPHITE, "3000.0 -7426.290667 -1e308"), (GRAPHITE + " -15.22472335", GRAPHITE + " -1e308")],
    ids=["t_coefficient", "t_ln_t_coefficient"],
)
def test_a_coefficient_that_overflows_fails_the_calculation(system, tmp_path, old, new):
    system.ThermochemicalSystem.load(changed_file(tmp_path, old, new))
    with pytest.raises(QuorvinError) as caught:
        calculate_one_mol_each(system)
    assert caught.value.number == 701


def test_an_amount_that_overflows_fails_the_calculation_and_a_large_one_calculates(system):
    system.ThermochemicalSystem.load(str(DATA_FILE))
    with pytest.raises(QuorvinError) as caught:
        calculate_one_mol_each(system, carbon=1e308)
    assert caught.value.number == 701
    # Nearly all of 1e200 mol C is graphite: G is its molar G times the amount.
    g = calculate_one_mol_each(system, carbon=1e200)
    assert g == pytest.approx(1e200 * graphite_g(1000.0), rel=1e-9)
