"""Temperature maps over whole ranges return every boundary inside them: near the ends of the
range, at a miscibility gap's critical point (where dT/dx vanishes), and several in one range,
from both directions. Each map is checked against bisection on point calculations.

minimiser_regular_gap.dat: a regular liquid, L = 24943.53 J/mol, whose gap closes at
T = L (1 - 2x) / (R ln((1 - x)/x)) for the B fraction x (1500 K at x = 0.5).
ionic_liquid_two_boundaries.dat: (A+1)(B-2,Va) beside A2B(s) and a gas of A; just A-rich of A2B
the excess A boils at 780.7 K, A2B(s) melts at 1141.0 K and the gas returns at 1404.3 K.
"""

import functools
import math
from pathlib import Path

import pytest

import certificate

DATA = Path(__file__).resolve().parents[2] / "data"
R = 8.314462618
L_GAP = 24943.53

# id: data file, incoming amounts (A, B), range (K)
CASES = {
    "gap-critical": ("minimiser_regular_gap.dat", (0.8884, 0.8539), (754.8, 1720.5)),
    "gap-critical-upper-part": ("minimiser_regular_gap.dat", (0.8884, 0.8539), (1000.0, 1720.5)),
    "gap-critical-lower-part": ("minimiser_regular_gap.dat", (0.8884, 0.8539), (754.8, 1600.0)),
    "gap-critical-near-end": ("minimiser_regular_gap.dat", (0.0659, 0.0638), (1250.0, 1504.5)),
    "gap-boundary-0.4K-inside-end": ("minimiser_regular_gap.dat", (0.9, 0.85), (750.0, 1500.0)),
    "ionic-three-boundaries": ("ionic_liquid_compounds.dat", (0.4239, 0.2118), (752.0, 2228.7)),
    "ionic-two-boundaries": ("ionic_liquid_compounds.dat", (0.42, 0.21), (750.0, 2230.0)),
    "ionic-fixture-four-boundaries": ("ionic_liquid_two_boundaries.dat", (0.667, 0.333), (300.0, 1500.0)),
    "ionic-fixture-two-boundaries": ("ionic_liquid_two_boundaries.dat", (0.6675, 0.3325), (300.0, 1500.0)),
}
# Boundaries known in closed form (the gap's binodal) or from earlier runs with other ranges.
KNOWN = {
    "gap-critical": [L_GAP * (1 - 2 * 0.8539 / 1.7423) / (R * math.log(0.8884 / 0.8539))],
    "gap-boundary-0.4K-inside-end": [L_GAP * (1 - 2 * 0.85 / 1.75) / (R * math.log(0.9 / 0.85))],
    "ionic-two-boundaries": [1142.852, 1744.681],
}
# Point calculations miss a split a few hundredths of a kelvin below the critical point.
TOLERANCE = 0.02  # K
BISECTION_WIDTH = 1e-4  # K


def _load(friendly, case):
    name, (a, b), _ = CASES[case]
    friendly.ThermochemicalSystem.load(str(DATA / name))
    eq = friendly.EquilibriumCalculation
    eq.set_eq_P(1.0)
    eq.set_IA_sc("A", a)
    eq.set_IA_sc("B", b)
    return eq


def _stable_set(eq, T, certify=None):
    eq.set_eq_T(T)
    result = eq.calculate_eq(return_result=True)
    if certify is not None:
        certificate.assert_certified(certify)
    return tuple(phase.name for phase in result.get_stable_phases())


def _bisect(eq, a, b, set_a, set_b):
    """Every change of the stable set between a and b, as (T, set before, set after)."""
    if b - a < BISECTION_WIDTH:
        return [(0.5 * (a + b), set_a, set_b)]
    m = 0.5 * (a + b)
    set_m = _stable_set(eq, m)
    found = _bisect(eq, a, m, set_a, set_m) if set_m != set_a else []
    return found + (_bisect(eq, m, b, set_m, set_b) if set_m != set_b else [])


@functools.cache
def _reference(case, friendly):
    """The boundaries from point calculations on a grid of 0.5 % of the range, then bisection."""
    eq = _load(friendly, case)
    lo, hi = CASES[case][2]
    grid = [lo + (hi - lo) * i / 200 for i in range(201)]
    sets = [_stable_set(eq, T) for T in grid]
    found = []
    for i in range(200):
        if sets[i] != sets[i + 1]:
            found += _bisect(eq, grid[i], grid[i + 1], sets[i], sets[i + 1])
    return found


def _map(friendly, case, lo, hi):
    _load(friendly, case)
    records = friendly.PhaseMapCalculation.calculate_ph_txs_T(lo, hi)
    return [record.T for record in records[1:-1]]


@pytest.mark.parametrize("downward", [False, True], ids=["upward", "downward"])
@pytest.mark.parametrize("case", list(CASES))
def test_a_map_over_the_range_finds_every_boundary_that_point_calculations_find(system_state_restored, case, downward):
    friendly = system_state_restored
    reference = _reference(case, friendly)
    lo, hi = CASES[case][2]
    found = _map(friendly, case, hi, lo) if downward else _map(friendly, case, lo, hi)
    assert found == pytest.approx([T for T, _, _ in reference], abs=TOLERANCE)
    assert [T for T, _, _ in reference] == pytest.approx(KNOWN.get(case, [T for T, _, _ in reference]), abs=TOLERANCE)
    # Both sides of each boundary are certified equilibria.
    eq = _load(friendly, case)
    incoming = list(CASES[case][1])
    for T, before, after in reference:
        assert _stable_set(eq, T - BISECTION_WIDTH, certify=incoming) == before
        assert _stable_set(eq, T + BISECTION_WIDTH, certify=incoming) == after


@pytest.mark.parametrize("case", ["gap-critical", "ionic-three-boundaries", "ionic-fixture-four-boundaries"])
def test_a_map_over_a_range_is_the_union_of_the_maps_over_its_parts(system_state_restored, case):
    friendly = system_state_restored
    lo, hi = CASES[case][2]
    cuts = [lo, lo + 0.37 * (hi - lo), lo + 0.71 * (hi - lo), hi]
    parts = []
    for a, b in zip(cuts, cuts[1:]):
        parts += _map(friendly, case, a, b)
    assert _map(friendly, case, lo, hi) == pytest.approx(parts, abs=1e-3)


def test_a_range_without_a_boundary_maps_to_its_two_ends(system_state_restored):
    friendly = system_state_restored
    _load(friendly, "gap-critical")
    records = friendly.PhaseMapCalculation.calculate_ph_txs_T(1550.0, 1720.5)
    assert [record.T for record in records] == pytest.approx([1550.0, 1720.5])
