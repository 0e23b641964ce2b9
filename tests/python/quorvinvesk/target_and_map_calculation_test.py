"""EquilibriumCalculation targets and target runs, and PhaseMapCalculation, end to end against the core.

ideal_eutectic.dat: an ideal LIQUID of A(l) and B(l) beside the solids A(s) (Tm 1000 K, dH 10000 J)
and B(s) (Tm 1200 K, dH 12000 J). With 0.9 mol A and 0.1 mol B the Schroeder-van Laar liquidus
lies at 919.4539017416897 K and the eutectic at 692.3460809021412 K (both liquidus fractions add
to 1, by bisection). At 950 K and 1 mol A, B(s) joins the liquid after 2.68584523503374 mol B.
"""

import warnings
from pathlib import Path

import pytest

from quorvinvesk.core import QuorvinError, QuorvinPyError

import certificate

DATA_FILE = Path(__file__).resolve().parents[1] / "data" / "ideal_eutectic.dat"
LIQUIDUS = 919.4539017416897
EUTECTIC = 692.3460809021412


@pytest.fixture
def eq(system_state_restored):
    friendly = system_state_restored
    friendly.ThermochemicalSystem.load(str(DATA_FILE))
    friendly.EquilibriumCalculation.set_eq_P(1.0)
    friendly.EquilibriumCalculation.set_IA_sc("A", 0.9)
    friendly.EquilibriumCalculation.set_IA_sc("B", 0.1)
    return friendly.EquilibriumCalculation


@pytest.mark.parametrize("ph", ["B(s)", 2], ids=["by-name", "by-index"])
def test_formation_target_finds_the_eutectic(eq, ph):
    eq.set_target_formation_of_ph(ph)
    assert eq.calculate_eq_T(900.0) == pytest.approx(EUTECTIC, abs=1e-3)
    assert eq.dt is not None
    certificate.assert_certified([0.9, 0.1])


def test_precipitation_target_finds_the_liquidus(eq):
    eq.set_target_precipitation_from_ph("LIQUID")
    assert eq.calculate_eq_T(1100.0) == pytest.approx(LIQUIDUS, abs=1e-3)
    certificate.assert_certified([0.9, 0.1])


def test_incoming_amount_target_returns_the_ranges_with_their_amounts(eq):
    eq.set_IA_sc("A", 1.0)
    eq.set_IA_sc("B", 0.0)  # all B comes from the varied constituent
    eq.set_eq_T(950.0)
    eq.set_target_formation_of_ph("B(s)")
    found = eq.calculate_eq_IA([("LIQUID", "B(l)", 0.5, 5.0)])
    assert found[0][:2] == ("LIQUID", "B(l)")
    assert found[0][2] == pytest.approx(2.68584523503374, abs=1e-4)


class _RangeList(list):
    pass


@pytest.mark.parametrize(
    "ranges, type_name",
    [
        ((("LIQUID", "B(l)", 0.5, 5.0),), "tuple"),
        (_RangeList([("LIQUID", "B(l)", 0.5, 5.0)]), "_RangeList"),
        (None, "NoneType"),
    ],
    ids=["tuple", "list-subclass", "none"],
)
def test_incoming_amount_ranges_must_be_a_list(eq, monkeypatch, ranges, type_name):
    monkeypatch.setattr(eq, "t_end", "untouched")
    with pytest.raises(TypeError) as raised:
        eq.calculate_eq_IA(ranges)
    assert str(raised.value) == "Argument 'IA_ranges' has incorrect type (expected list, got %s)" % type_name
    assert eq.t_end == "untouched"  # refused before the calculation starts


def test_deprecated_names_warn_and_forward(eq):
    with pytest.warns(DeprecationWarning, match="renamed to `set_target_formation_of_ph`"):
        assert eq.set_tg_formation_of_ph("B(s)") is None
    assert eq.calculate_eq_T(900.0) == pytest.approx(EUTECTIC, abs=1e-3)
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(TypeError):
            eq.set_tg_AC_pc("LIQUID", "A(l)", "0.5")  # refused before the warning


def test_unknown_names_raise_the_texts_of_the_cache_lookups(eq):
    with pytest.raises(QuorvinPyError, match="Phase 'GLASS' does not exist."):
        eq.set_target_formation_of_ph("GLASS")
    with pytest.raises(QuorvinPyError, match="Phase constituent 'C' of phase 'LIQUID' does not exist."):
        eq.set_target_XT_pc("LIQUID", "C", 0.5)
    with pytest.raises(QuorvinPyError, match="System component 'C' does not exist."):
        eq.set_target_XT_sc_in_ph("C", "GLASS", 0.5)


def test_a_target_without_solution_raises_the_core_error(eq):
    # The liquid's A(l) never exceeds activity 1 beside A(s): no temperature reaches 2.
    eq.set_target_AC_pc("LIQUID", "A(l)", 2.0)
    with pytest.raises(QuorvinError) as raised:
        eq.calculate_eq_T(900.0)
    assert raised.value.args[0] > 700


def test_temperature_map_records_start_boundaries_and_end_sorted_by_temperature(eq, friendly):
    records = friendly.PhaseMapCalculation.calculate_ph_txs_T(600.0, 1100.0)
    temperatures = [record.T for record in records]
    assert temperatures == pytest.approx([600.0, EUTECTIC, LIQUIDUS, 1100.0], abs=1e-3)


def test_map_variables_of_another_type_are_refused(friendly):
    with pytest.raises(TypeError, match="Invalid var_first type. PhaseMapVariable expected."):
        friendly.PhaseMapCalculation._calculate_ph_txs("TF", friendly.PhaseMapVariable.TN, 600.0, 1100.0, False)


def test_amount_map_records_the_incoming_amount_at_each_boundary(eq, friendly):
    # 950 K, 1 mol A, B(l) from 0.5 to 5 mol: B(s) joins after 2.68584523503374 mol B.
    eq.set_IA_sc("A", 1.0)
    eq.set_IA_sc("B", 0.0)
    eq.set_eq_T(950.0)
    ranges = [friendly.PhaseMapCalculation.IA_range("LIQUID", "B(l)", 0.5, 5.0)]
    records = friendly.PhaseMapCalculation.calculate_ph_txs_IA(ranges)

    def incoming_b(record):
        return [state.A for state in record.IAs if getattr(state, "pc", None) == "B(l)"]

    assert [incoming_b(record) for record in records] == [
        pytest.approx([0.5], rel=1e-6),
        pytest.approx([2.68584523503374], rel=1e-4),
        pytest.approx([5.0], rel=1e-6),
    ]
