"""examples/adiabatic_flame.py against an enthalpy balance worked out from the data-file's
coefficients, with the burnt gas from the reference minimiser."""

from functools import cache

import numpy as np
import pytest
from data_file_values import BUNDLED, enthalpy, phase, species
from scipy.optimize import brentq

import reference
from certificate import assert_certified

DATA = species(BUNDLED)
GAS = ["O2", "CO", "CO2"]
CO_COLUMNS = [0, 2]  # C and O of the file's C, H, O
T_IN = 298.15
FEED = np.array([1.0, 7.0])  # mol of C and O in 1 CO + 3 O2


def h(name, T):
    return enthalpy(DATA[name][1], T)


def burnt_gas(T):
    """[(species, mol)] of the equilibrium gas of the feed at T and 1 bar."""
    ((name, n, x),) = reference.minimise([phase(DATA, "GAS", GAS, T, CO_COLUMNS)], FEED, T).states
    return list(zip(GAS, n * x))


def flame_temperature(h_in):
    """The temperature at which the burnt gas has the enthalpy h_in (J)."""
    return brentq(lambda T: sum(n * h(s, T) for s, n in burnt_gas(T)) - h_in, 1000.0, 3000.0, xtol=1e-9)


@cache
def fuel_from_formula():
    """{species: mol} of the equilibrium of 1 mol CO at 298.15 K and 1 bar, graphite allowed."""
    phases = [phase(DATA, "GAS", GAS, T_IN, CO_COLUMNS), phase(DATA, "C(graphite)", ["C(graphite)"], T_IN, CO_COLUMNS)]
    amounts = {}
    for name, n, x in reference.minimise(phases, np.array([1.0, 1.0]), T_IN).states:
        members = GAS if name == "GAS" else [name]
        for member, fraction in zip(members, x):
            amounts[member] = amounts.get(member, 0.0) + n * fraction
    return amounts


@cache
def reference_flames():
    """(flame temperature with the CO stream, with the stream made from the formula) in K."""
    h_oxidant = 3.0 * h("O2", T_IN)
    with_co = flame_temperature(h("CO", T_IN) + h_oxidant)
    with_formula = flame_temperature(sum(n * h(s, T_IN) for s, n in fuel_from_formula().items()) + h_oxidant)
    return with_co, with_formula


def test_flame_of_the_co_stream_meets_the_enthalpy_balance(example):
    module = example("adiabatic_flame")
    module.load()
    result = module.flame(module.stream_of_constituent("fuel", "CO", module.FUEL_CO))
    assert result.T == pytest.approx(reference_flames()[0], abs=0.01)
    assert result.dH == pytest.approx(0.0, abs=1e-6 * abs(h("CO2", result.T)))
    expected = dict(burnt_gas(result.T))
    for name in GAS:
        assert result.phs["GAS"].pcs[name].A == pytest.approx(expected[name], rel=1e-6)
    assert result.phs["C(graphite)"].A == 0.0
    assert_certified(list(FEED[:1]) + [0.0] + list(FEED[1:]), stream_input=True)


def test_a_fuel_made_from_the_formula_is_graphite_and_co2_and_burns_cooler(example):
    module = example("adiabatic_flame")
    module.load()
    fuel = module.formula_fuel()
    held = {record.pc: record.A for record in fuel.A_pcs}
    for name, n in fuel_from_formula().items():
        assert held.get(name, 0.0) == pytest.approx(n, rel=1e-6, abs=1e-9), name
    assert held["C(graphite)"] == pytest.approx(0.5, rel=1e-6)
    result = module.flame(fuel)
    assert result.T == pytest.approx(reference_flames()[1], abs=0.01)
    assert result.T < reference_flames()[0] - 400.0


def test_main_prints_both_flame_temperatures(example, capsys):
    module = example("adiabatic_flame")
    module.main()
    out = capsys.readouterr().out
    with_co, with_formula = reference_flames()
    assert "  flame temperature: %.2f K" % with_co in out
    assert "  flame temperature with that fuel: %.2f K" % with_formula in out
    assert "  C(graphite)   0.500000 mol" in out
