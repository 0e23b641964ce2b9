"""examples/steam_reforming.py against the reference minimiser on the data-file's own coefficients."""

import math
from functools import cache

import numpy as np
import pytest
from data_file_values import BUNDLED, gibbs, phase, species
from scipy.optimize import brentq

import reference
from certificate import assert_certified

DATA = species(BUNDLED)
GAS = ["H2", "O2", "H2O", "CO", "CO2", "CH4"]
FEED = np.array([1.0, 6.0, 1.0])  # mol of C, H, O in 1 CH4 + 1 H2O


def minimum(T, with_graphite=True):
    phases = [phase(DATA, "GAS", GAS, T)]
    if with_graphite:
        phases.append(phase(DATA, "C(graphite)", ["C(graphite)"], T))
    return reference.minimise(phases, FEED, T)


def graphite_ln_activity(T):
    """ln a of graphite over the gas alone: above 0, graphite is stable."""
    mu_C = minimum(T, with_graphite=False).potentials[0]
    return (mu_C - gibbs(DATA["C(graphite)"][1], T)) / (reference.R * T)


@cache
def reference_boundaries():
    """(appears, vanishes) in K: the zeros of graphite's ln a over the gas alone."""
    return (
        brentq(graphite_ln_activity, 650.0, 800.0, xtol=1e-9),
        brentq(graphite_ln_activity, 1050.0, 1200.0, xtol=1e-9),
    )


def test_gas_table_holds_the_reference_equilibrium_every_100_K(example):
    module = example("steam_reforming")
    module.load()
    rows = module.gas_table()
    assert [T for T, _, _ in rows] == [600.0 + 100.0 * i for i in range(9)]
    for T, x, n_graphite in rows:
        expected = {name: 0.0 for name in GAS} | {"C(graphite)": 0.0}
        states = minimum(T).states
        gas_total = sum(n for name, n, _ in states if name == "GAS")
        for name, n, fractions in states:
            if name == "GAS":
                expected.update(zip(GAS, fractions))
            else:
                expected[name] = n
        assert gas_total > 0.0
        for name in module.GAS_SPECIES:
            assert x[name] == pytest.approx(expected[name], rel=1e-6, abs=1e-12), (T, name)
        assert n_graphite == pytest.approx(expected["C(graphite)"], rel=1e-6, abs=1e-10), T
    # The last calculation of the table, at 1400 K.
    assert_certified(list(FEED))


def test_graphite_boundaries_are_where_the_gas_alone_saturates_graphite(example):
    module = example("steam_reforming")
    module.load()
    found = module.graphite_boundaries()
    appears, vanishes = reference_boundaries()
    assert [change for _, change in found] == ["appears", "vanishes"]
    assert found[0][0] == pytest.approx(appears, abs=0.01)
    assert found[1][0] == pytest.approx(vanishes, abs=0.01)
    # Graphite is stable between the two and not outside.
    assert graphite_ln_activity(900.0) > 0.0 > graphite_ln_activity(600.0)
    assert graphite_ln_activity(1400.0) < 0.0


def test_main_prints_the_table_and_the_boundaries(example, capsys):
    module = example("steam_reforming")
    module.main()
    out = capsys.readouterr().out
    appears, vanishes = reference_boundaries()
    assert "Graphite appears at %.2f K" % appears in out
    assert "Graphite vanishes at %.2f K" % vanishes in out
    # The row at 1000 K: the figures of the demo.
    assert " 1000.0   0.69132  0.18657  0.02064  0.04879  0.05267     0.087412" in out
    assert math.isclose(appears, 717.97, abs_tol=0.01) and math.isclose(vanishes, 1108.76, abs_tol=0.01)
