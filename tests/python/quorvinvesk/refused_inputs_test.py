"""Inputs that the public interfaces refuse, each with the error that says why, before the core
is asked; and the strings the core is given are exactly those the caller passed.

ideal_eutectic.dat: components A and B; phases LIQUID (A(l), B(l)), A(s) and B(s).
"""

from pathlib import Path

import pytest

from quorvinvesk.core import PhaseMapVariable, QuorvinError

DATA = Path(__file__).resolve().parents[1] / "data"
EUTECTIC_FILE = DATA / "ideal_eutectic.dat"
NAN = float("nan")


@pytest.fixture
def eq(no_system_loaded):
    friendly = no_system_loaded
    friendly.ThermochemicalSystem.load(str(EUTECTIC_FILE))
    friendly.EquilibriumCalculation.set_eq_P(1.0)
    friendly.EquilibriumCalculation.set_IA_sc("A", 0.9)
    friendly.EquilibriumCalculation.set_IA_sc("B", 0.1)
    friendly.EquilibriumCalculation.set_target_formation_of_ph("B(s)")
    return friendly


# ---- NaN limits and guesses ---------------------------------------------------------------------

NAN_CASES = [
    # (call on the friendly module, message)
    pytest.param(lambda f: f.EquilibriumCalculation.calculate_eq_T(NAN), "T_guess is NaN", id="T-guess"),
    pytest.param(lambda f: f.EquilibriumCalculation.calculate_eq_P(NAN, True), "P_guess is NaN", id="P-guess-printed"),
    pytest.param(lambda f: f.EquilibriumCalculation.calculate_eq_V(NAN), "V_guess is NaN", id="V-guess"),
    pytest.param(
        lambda f: f.EquilibriumCalculation.calculate_eq_IA([("LIQUID", "B(l)", 0.5, NAN)]),
        "the end of IA_ranges[0] is NaN",
        id="IA-target-end",
    ),
    pytest.param(lambda f: f.PhaseMapCalculation.calculate_ph_txs_T(NAN, 1200.0), "T_min is NaN", id="T-map-min"),
    pytest.param(lambda f: f.PhaseMapCalculation.calculate_ph_txs_T(600.0, NAN, True), "T_max is NaN", id="T-map-max"),
    pytest.param(lambda f: f.PhaseMapCalculation.calculate_ph_txs_P(1.0, NAN), "P_max is NaN", id="P-map-max"),
    pytest.param(
        lambda f: f.PhaseMapCalculation._calculate_ph_txs(PhaseMapVariable.TF, PhaseMapVariable.TN, NAN, 1.0, False),
        "the lower limit of the map is NaN",
        id="map-lower",
    ),
    pytest.param(
        lambda f: f.PhaseMapCalculation.calculate_ph_txs_IA(
            [
                f.PhaseMapCalculation.IA_range("LIQUID", "A(l)", 0.1, 0.2),
                f.PhaseMapCalculation.IA_range("LIQUID", "B(l)", NAN, 1.0),
            ]
        ),
        "IA_ranges[1].start is NaN",
        id="IA-map-start",
    ),
]


@pytest.mark.parametrize("call, message", NAN_CASES)
def test_nan_is_refused_as_nan_before_the_core(eq, monkeypatch, call, message):
    f = eq
    made = []
    for name in ("tqce", "tqcel", "tqmap", "tqmapl"):
        real = getattr(f.qvb, name)
        monkeypatch.setattr(f.qvb, name, lambda *args, _name=name, _real=real: made.append(_name) or _real(*args))
    with pytest.raises(ValueError) as raised:
        call(f)
    assert str(raised.value) == message + "; a number is required"
    assert made == []


def test_a_number_still_reaches_the_core(eq):
    # The refusal is of NaN only: the eutectic target from a finite guess is found as before.
    assert eq.EquilibriumCalculation.calculate_eq_T(900.0) == pytest.approx(692.3460809021412, abs=1e-3)


# ---- static classes ------------------------------------------------------------------------------

STATIC_CLASSES = [
    "Info",
    "Units",
    "ThermochemicalSystem",
    "EquilibriumCalculationBase",
    "AbsoluteEquilibriumCalculationBase",
    "EquilibriumCalculation",
    "PhaseMapCalculation",
    "StreamCalculation",
]


@pytest.mark.parametrize("name", STATIC_CLASSES)
def test_static_classes_cannot_be_instantiated(friendly, name):
    cls = getattr(friendly, name)
    with pytest.raises(TypeError) as raised:
        cls()
    assert str(raised.value) == (
        name + " is a static class and cannot be instantiated: call its classmethods on the class itself"
    )
    with pytest.raises(TypeError):
        cls(1, key=2)


# ---- strings are what the caller passed ------------------------------------------------------------


def test_a_path_with_a_nul_opens_nothing(friendly, tmp_path, monkeypatch):
    qvb = friendly.qvb
    monkeypatch.chdir(tmp_path)
    Path("good.dat").write_bytes(EUTECTIC_FILE.read_bytes())
    qvb.tqini()
    with pytest.raises(TypeError, match="NUL"):
        qvb.tqopna("good.dat\0junk", 10)
    with pytest.raises(QuorvinError) as unread:
        qvb.tqrfil()  # nothing was opened on the FILE unit
    assert unread.value.number == 102
    with pytest.raises(FileNotFoundError):  # no file has that name
        friendly.ThermochemicalSystem.load("good.dat\0junk")
    with pytest.raises(QuorvinError) as empty:
        qvb.tqnosc()
    assert empty.value.number == 104


@pytest.mark.parametrize(
    "name, error",
    [
        pytest.param("A" * 24, None, id="24-characters"),
        pytest.param("Alpha  ", None, id="trailing-blanks"),
        pytest.param("A" * 25, 313, id="25-characters"),
        pytest.param("A" * 40, 313, id="40-characters"),
        pytest.param("", 314, id="empty"),
        pytest.param("   ", 314, id="blanks"),
    ],
)
def test_renaming_a_component_keeps_the_whole_name_or_refuses(eq, name, error):
    qvb = eq.qvb
    if error is None:
        qvb.tqcnsc(0, name)
        assert qvb.tqgnsc(0) == name.rstrip()
        assert qvb.tqinsc(name.rstrip()) == 0
        return
    with pytest.raises(QuorvinError) as raised:
        qvb.tqcnsc(0, name)
    assert raised.value.number == error
    if error == 313:
        expected = "<%s> is not a valid system component name (1 to 24 characters)" % name.rstrip()
    else:
        expected = "No name has been entered (the name given is empty or all blanks)"
    assert raised.value.message.startswith(expected)
    assert qvb.tqgnsc(0) == "A" and qvb.tqinsc("A") == 0


@pytest.mark.parametrize(
    "call",
    [lambda q: q.tqinsc(None), lambda q: q.tqinp(None), lambda q: q.tqcnsc(0, None)],
    ids=["tqinsc", "tqinp", "tqcnsc"],
)
def test_none_as_a_name_is_the_wrappers_type_error(eq, call):
    with pytest.raises(TypeError, match=r"^Argument 'name' has incorrect type \(expected str, got NoneType\)$"):
        call(eq.qvb)
