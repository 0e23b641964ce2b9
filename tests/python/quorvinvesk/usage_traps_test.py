"""Traps a caller meets through the public API: a full reset of the interface, the caller's own
listing file, misspelt keywords, a refused load, and the errors of queries before a load and of
unknown names.

vapour.dat: an ideal GAS of A(g) and B(g), each with G = -20.8 T ln T (J/mol), over the pure solids
A(s) (G = -190000 + 20 T) and B(s) (G = -160000 + 20 T); molar masses 10 and 20 g/mol.
"""

import shutil
from pathlib import Path

import pytest

from quorvinvesk.core import (
    AmountUnit,
    IoOption,
    QuorvinError,
    QuorvinPyError,
    TemperatureUnit,
)

import certificate

DATA = Path(__file__).resolve().parents[1] / "data"
VAPOUR = DATA / "vapour.dat"
EUTECTIC = DATA / "ideal_eutectic.dat"


@pytest.fixture
def system(system_state_restored):
    """The friendly module with vapour.dat loaded; the loaded-system state is put back afterwards."""
    system_state_restored.ThermochemicalSystem.load(VAPOUR)
    return system_state_restored


def gas_state(eq, T=1000.0, P=0.01):
    """1 mol A and 1 mol B, all gas at 0.01 bar; returns the calculation class."""
    eq.set_eq_T(T)
    eq.set_eq_P(P)
    eq.set_IA_sc("A", 1.0)
    eq.set_IA_sc("B", 1.0)
    eq.calculate_eq()
    return eq


# ---- a full reset through a negative condition number ------------------------------------------


@pytest.mark.parametrize("number", [-1, -3, -(2**31)])
def test_a_full_reset_rebuilds_the_caches_and_keeps_messages_quiet(system, capfd, number):
    f = system
    eq = f.EquilibriumCalculation
    f.Units.set_T_unit(TemperatureUnit.C)
    f.Units.set_A_unit(AmountUnit.gram)
    eq.set_eq_T(726.85)
    eq.set_eq_P(0.01)
    eq.set_IA_sc("A", 10.0)  # 1 mol
    eq.set_IA_sc("B", 20.0)  # 1 mol
    eq.calculate_eq()
    assert eq.get_eq_T() == pytest.approx(726.85, abs=1e-9)
    assert f.ThermochemicalSystem.get_mm_sc("B") == pytest.approx(20.0)
    eq.remove_eq_condition(number)
    # The core is back in K and mol: the caches and the system record say so too.
    assert f.Units.get_T_unit() is TemperatureUnit.K and f.Units.get_A_unit() is AmountUnit.mol
    assert f.ThermochemicalSystem.ts.units["T"] is TemperatureUnit.K
    assert f.ThermochemicalSystem.ts.units["A"] is AmountUnit.mol
    assert f.ThermochemicalSystem.get_mm_sc("B") == 1.0
    assert eq.get_eq_T() == pytest.approx(1000.0, abs=1e-9)  # the same state, read in K
    assert f.qvb.tqgio(IoOption.ERROR) == 0
    capfd.readouterr()
    with pytest.raises(QuorvinError) as refused:
        eq.remove_eq_condition(7)  # no such condition
    assert refused.value.number == 404
    assert capfd.readouterr().out == ""  # kept for the caller, not printed


def test_removals_that_keep_the_interface_settings_leave_units_alone(system):
    f = system
    eq = f.EquilibriumCalculation
    f.Units.set_T_unit(TemperatureUnit.C)
    number = eq.set_IA_pc("GAS", "A(g)", 1.0)
    for removal in (number, 0, -2):
        eq.remove_eq_condition(removal)
        assert f.Units.get_T_unit() is TemperatureUnit.C
        assert f.ThermochemicalSystem.ts.units["T"] is TemperatureUnit.C


def test_a_full_reset_before_any_load_succeeds(friendly, monkeypatch):
    monkeypatch.setattr(friendly.ThermochemicalSystem, "current_file_path", None)
    friendly.qvb.tqini()
    friendly.qvb.tqcio(IoOption.ERROR, 0)
    assert friendly.EquilibriumCalculation.remove_eq_condition(-1) is None
    assert friendly.qvb.tqgio(IoOption.ERROR) == 0


# ---- captures and the caller's own listing file ------------------------------------------------

CAPTURING_CALLS = [
    ("settings listing", lambda eq: eq.get_str_inputs()),
    ("result record", lambda eq: eq.get_result_object()),
    ("printed run", lambda eq: eq.calculate_eq(print_results=True)),
]


@pytest.mark.parametrize("unit", [30, 21], ids=["own unit", "the capture's unit"])
@pytest.mark.parametrize("label, call", CAPTURING_CALLS, ids=[c[0] for c in CAPTURING_CALLS])
def test_a_capture_leaves_the_callers_listing_file_open(system, tmp_path, capsys, unit, label, call):
    qvb = system.qvb
    eq = gas_state(system.EquilibriumCalculation)
    own = tmp_path / "my_listing.txt"
    qvb.tqopen(str(own), unit)
    qvb.tqcio(IoOption.LIST, unit)
    try:
        qvb.tqwstr(IoOption.LIST, "before the capture")
        call(eq)
        assert qvb.tqgio(IoOption.LIST) == unit
        qvb.tqwstr(IoOption.LIST, "after the capture")  # refused with 102 when the unit was closed
        qvb.tqcel(system.TargetVariable.NoTarget, -1, -1, [0.0, 0.0])  # the next table goes there too
    finally:
        qvb.tqclos(unit)
        qvb.tqcio(IoOption.LIST, 6)
    text = own.read_text()
    assert text.startswith(" before the capture\n")
    assert " after the capture\n" in text and text.index("after") > text.index("before")
    assert "A(g)" in text.split("after the capture", 1)[1]  # the table written afterwards
    assert "STREAM CONSTITUENTS" not in text.split("after the capture", 1)[0]  # the capture's text did not leak
    capsys.readouterr()


def test_a_capture_inside_a_capture_returns_both_texts(system):
    eq = gas_state(system.EquilibriumCalculation)
    outer = eq._list_to_file()
    try:
        inner = eq.get_str_inputs()
        system.qvb.tqwstr(IoOption.LIST, "outer line")
    finally:
        outer_text = eq._list_back(*outer)
    assert " T = 1000.00000000 K\n" in inner
    assert outer_text == " outer line\n"
    assert system.qvb.tqgio(IoOption.LIST) == 6


# ---- misspelt keywords --------------------------------------------------------------------------


@pytest.mark.parametrize(
    "keywords, named",
    [
        ({"return_results": True}, "return_results"),
        ({"print_result": True}, "print_result"),
        ({"return_result": True, "errors": True}, "errors"),
    ],
)
def test_misspelt_keywords_of_calculate_eq_are_refused_before_the_run(system, monkeypatch, capsys, keywords, named):
    eq = system.EquilibriumCalculation
    eq.set_eq_T(1000.0)
    eq.set_IA_sc("A", 1.0)
    monkeypatch.setattr(eq, "t_start", "untouched")
    with pytest.raises(TypeError, match="unexpected keyword argument '%s'" % named):
        eq.calculate_eq(**keywords)
    assert eq.t_start == "untouched"  # nothing was calculated
    assert capsys.readouterr().out == ""


def test_the_keywords_passed_on_to_the_result_record_still_work(system):
    eq = gas_state(system.EquilibriumCalculation)
    record = eq.calculate_eq(return_result=True, error=True)
    assert record.error is not None and not record.phs
    record = eq.calculate_eq(return_result=True, result_type=system.EquilibriumCalculationResult)
    assert record.T == pytest.approx(1000.0) and "GAS" in record.phs
    assert eq.calculate_eq(error=True) is None  # taken, and not used without return_result


# ---- a refused load keeps the loaded system; a failed read leaves none ---------------------------


def test_a_non_ascii_path_is_refused_before_the_loaded_system_is_touched(system, tmp_path):
    f = system
    eq = gas_state(f.EquilibriumCalculation)
    f.Units.set_T_unit(TemperatureUnit.C)
    odd = tmp_path / "d\u00e4t\u00e4" / "eutectic.dat"
    odd.parent.mkdir()
    shutil.copy(EUTECTIC, odd)
    with pytest.raises(UnicodeEncodeError):
        f.ThermochemicalSystem.load(odd)
    assert f.ThermochemicalSystem.current_file_path == VAPOUR
    assert f.ThermochemicalSystem.get_name_phs() == ["GAS", "A(s)", "B(s)"]
    assert f.qvb.tqnop() == 3 and f.qvb.tqgnp(0) == "GAS"
    assert f.Units.get_T_unit() is TemperatureUnit.C  # the core was not initialised
    assert eq.get_eq_T() == pytest.approx(726.85, abs=1e-9)  # the result is still readable
    f.Units.set_T_unit(TemperatureUnit.K)
    certificate.assert_certified([1.0, 1.0])


def test_a_read_that_fails_after_the_reset_leaves_no_system(system, tmp_path):
    f = system
    broken = tmp_path / "broken.dat"
    broken.write_text("\n".join(EUTECTIC.read_text().splitlines()[:9]) + "\n")
    with pytest.raises(QuorvinError):
        f.ThermochemicalSystem.load(broken)
    assert f.ThermochemicalSystem.current_file_path is None and f.ThermochemicalSystem.ts is None
    with pytest.raises(f.NoDataFileLoadedError):
        f.ThermochemicalSystem.get_name_phs()


# ---- clear errors ------------------------------------------------------------------------------

QUERIES_BEFORE_A_LOAD = [
    ("count of phases", lambda f: f.ThermochemicalSystem.get_count_phs()),
    ("phase index", lambda f: f.ThermochemicalSystem.get_index_ph("GAS")),
    ("component names", lambda f: f.ThermochemicalSystem.get_name_scs()),
    ("constituent masses", lambda f: f.ThermochemicalSystem.get_mm_pcs()),
    ("phase result", lambda f: f.EquilibriumCalculation.get_eq_A_ph(0)),
    ("constituent results", lambda f: f.EquilibriumCalculation.get_eq_A_pcs()),
    ("phase condition", lambda f: f.EquilibriumCalculation.set_eq_A_ph(0, 1.0)),
    ("component amount", lambda f: f.EquilibriumCalculation.set_IA_sc("A", 1.0)),
    ("amount map", lambda f: f.PhaseMapCalculation.calculate_ph_txs_IA([("GAS", "A(g)", 0.0, 1.0)])),
]


@pytest.mark.parametrize("label, call", QUERIES_BEFORE_A_LOAD, ids=[c[0] for c in QUERIES_BEFORE_A_LOAD])
def test_queries_before_a_load_say_that_no_data_file_is_loaded(no_system_loaded, label, call):
    friendly = no_system_loaded
    with pytest.raises(friendly.NoDataFileLoadedError, match="No data-file is loaded") as refused:
        call(friendly)
    # Callers that caught the TypeError of the empty caches still catch it.
    assert isinstance(refused.value, TypeError) and isinstance(refused.value, QuorvinPyError)


UNKNOWN_NAMES = [
    ("phase getter", lambda f: f.ThermochemicalSystem.get_index_ph("gas"), "gas", "Phase 'gas' does not exist."),
    ("phase result", lambda f: f.EquilibriumCalculation.get_eq_A_ph("gas"), "gas", "Phase 'gas' does not exist."),
    ("phase setter", lambda f: f.EquilibriumCalculation.set_eq_A_ph("gas", 1.0), "gas", "Phase 'gas' does not exist."),
    ("phase target", lambda f: f.EquilibriumCalculation.set_target_formation_of_ph(7), 7, "Phase '7' does not exist."),
    (
        "constituent getter",
        lambda f: f.ThermochemicalSystem.get_mm_pc("GAS", "C(g)"),
        "C(g)",
        "Phase constituent 'C(g)' of phase 'GAS' does not exist.",
    ),
    (
        "constituent by phase index",
        lambda f: f.EquilibriumCalculation.get_eq_AC_pc(0, 2),
        2,
        "Phase constituent '2' of phase 'GAS' does not exist.",
    ),
    (
        "constituent setter",
        lambda f: f.EquilibriumCalculation.set_IA_pc("GAS", "C(g)", 1.0),
        "C(g)",
        "Phase constituent 'C(g)' of phase 'GAS' does not exist.",
    ),
    (
        "component getter",
        lambda f: f.ThermochemicalSystem.get_name_sc("C"),
        "C",
        "System component 'C' does not exist.",
    ),
    (
        "component result",
        lambda f: f.EquilibriumCalculation.get_eq_MU_sc(-1),
        -1,
        "System component '-1' does not exist.",
    ),
    (
        "component setter",
        lambda f: f.EquilibriumCalculation.set_IA_sc("C", 1.0),
        "C",
        "System component 'C' does not exist.",
    ),
    (
        "component of a constituent",
        lambda f: f.ThermochemicalSystem.get_y_sc_pc("GAS", "A(g)", "C"),
        "C",
        "System component 'C' does not exist.",
    ),
    (
        "component column",
        lambda f: f.ThermochemicalSystem.get_stoich_sc("A", scs=["B", "C"]),
        "C",
        "System component 'C' does not exist.",
    ),
]


@pytest.mark.parametrize("label, call, key, message", UNKNOWN_NAMES, ids=[c[0] for c in UNKNOWN_NAMES])
def test_unknown_names_give_a_worded_key_error(system, label, call, key, message):
    with pytest.raises(KeyError) as refused:
        call(system)
    assert type(refused.value) is system.UnknownNameError
    assert isinstance(refused.value, QuorvinPyError)
    assert refused.value.args == (key,) and refused.value.key == key
    assert str(refused.value) == message


def test_amount_maps_take_plain_tuples_as_the_amount_targets_do(system_state_restored):
    f = system_state_restored
    T = f.ThermochemicalSystem
    T.load(EUTECTIC)
    eq = f.EquilibriumCalculation
    eq.set_eq_P(1.0)
    eq.set_eq_T(950.0)
    eq.set_IA_sc("A", 1.0)
    eq.set_IA_sc("B", 0.0)
    by_tuple = f.PhaseMapCalculation.calculate_ph_txs_IA([("LIQUID", "B(l)", 0.5, 5.0)])
    by_range = f.PhaseMapCalculation.calculate_ph_txs_IA([f.PhaseMapCalculation.IA_range("LIQUID", "B(l)", 0.5, 5.0)])
    assert [r.phs["LIQUID"].A for r in by_tuple] == pytest.approx([r.phs["LIQUID"].A for r in by_range], rel=1e-12)
    assert len(by_tuple) == 3
    with pytest.raises(TypeError, match=r"IA_ranges\[0\] must be an IA_range or a sequence"):
        f.PhaseMapCalculation.calculate_ph_txs_IA([("LIQUID", "B(l)", 0.5)])
