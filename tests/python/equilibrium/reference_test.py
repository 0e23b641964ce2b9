"""The reference minimiser against closed forms, so its minima can be trusted in the sweeps.

minimiser_dimer_gas.dat: an ideal gas of A (G = 0) and A2 (G = -20000 J); with 1 mol A,
x_A^2 P / (1 - x_A) = K = exp(-20000 / RT) and G = RT ln(x_A P).
decomposition.dat: AB(s) (G = -100000 + 80 T) = A(s) (0) + B(g) (0), balanced at 1250 K and 1 bar.
"""

import math
from pathlib import Path

import numpy as np
import pytest
from scipy.optimize import brentq

import quorvinvesk.basic as qvb

import reference

DATA = Path(__file__).resolve().parents[2] / "data"
R = reference.R


def load(name):
    qvb.tqopna(str(DATA / name), 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


def dimer_gas_gibbs(T, P):
    K = math.exp(-20000.0 / (R * T))
    x = (-K + math.sqrt(K * K + 4.0 * K * P)) / (2.0 * P)
    return R * T * math.log(x * P), x


def decomposition_gibbs(T, P, a, b):
    """AB(s) forms while its G lies below that of A(s) and B(g) at P."""
    g_ab = -100000.0 + 80.0 * T
    g_b = R * T * math.log(P)
    if g_ab < g_b:
        formed = min(a, b)
        return formed * g_ab + (b - formed) * g_b
    return b * g_b


@pytest.mark.parametrize(
    "name, T, P, amounts, expected",
    [
        ("minimiser_dimer_gas.dat", 1000.0, 0.01, [1.0], dimer_gas_gibbs(1000.0, 0.01)[0]),
        ("minimiser_dimer_gas.dat", 2500.0, 30.0, [2.0], 2.0 * dimer_gas_gibbs(2500.0, 30.0)[0]),
        ("decomposition.dat", 1200.0, 1.0, [1.0, 0.5], decomposition_gibbs(1200.0, 1.0, 1.0, 0.5)),
        ("decomposition.dat", 1300.0, 1.0, [1.0, 0.5], decomposition_gibbs(1300.0, 1.0, 1.0, 0.5)),
        ("decomposition.dat", 1300.0, 0.1, [0.2, 0.5], decomposition_gibbs(1300.0, 0.1, 0.2, 0.5)),
        ("decomposition.dat", 1200.0, 10.0, [0.2, 0.5], decomposition_gibbs(1200.0, 10.0, 0.2, 0.5)),
    ],
)
def test_minimum_through_the_package_matches_the_closed_form(name, T, P, amounts, expected):
    load(name)
    least = reference.minimise(reference.phases_of_core(T, P), amounts, T)
    assert least.gibbs_energy == pytest.approx(expected, rel=1e-10, abs=1e-6)


def test_dimer_gas_composition_and_potential():
    load("minimiser_dimer_gas.dat")
    T, P = 1000.0, 0.01
    expected_g, x_a = dimer_gas_gibbs(T, P)
    least = reference.minimise(reference.phases_of_core(T, P), [1.0], T)
    [(name, amount, x)] = least.states
    assert name == "GAS"
    assert x[0] == pytest.approx(x_a, rel=1e-10)
    assert amount == pytest.approx(1.0 / (2.0 - x_a), rel=1e-10)
    assert least.potentials[0] == pytest.approx(expected_g, rel=1e-10)


def test_symmetric_regular_gap_splits_at_the_binodal():
    # Critical at 1500 K; at 1000 K the binodal x solves ln(x / (1 - x)) = W (2x - 1) / RT.
    W, T = 24943.53, 1000.0
    rt = R * T
    x_b = brentq(lambda x: math.log(x / (1.0 - x)) - W * (2.0 * x - 1.0) / rt, 1e-12, 0.499)
    g_b = rt * (x_b * math.log(x_b) + (1.0 - x_b) * math.log(1.0 - x_b)) + W * x_b * (1.0 - x_b)
    liquid = reference.Phase("LIQUID", np.eye(2), np.zeros(2), {(0, 1): [W]})
    least = reference.minimise([liquid], [0.5, 0.5], T)
    assert least.gibbs_energy == pytest.approx(g_b, rel=1e-8)
    fractions = sorted(x[0] for _, n, x in least.states if n > 1e-9)
    assert fractions == pytest.approx([x_b, 1.0 - x_b], abs=1e-6)


def test_single_phase_above_the_critical_temperature():
    W, T = 24943.53, 2000.0
    rt = R * T
    liquid = reference.Phase("LIQUID", np.eye(2), np.zeros(2), {(0, 1): [W]})
    least = reference.minimise([liquid], [0.3, 0.7], T)
    assert least.gibbs_energy == pytest.approx(rt * (0.3 * math.log(0.3) + 0.7 * math.log(0.7)) + W * 0.21, rel=1e-8)
