"""Index arguments: the largest int has no one-based successor and is refused before the core.

Shifted, 2**31 - 1 would wrap to -2**31, which the core reads as "every item": tqgetr would get a
whole list where it gave room for one value. Every wrapper that shifts an index refuses it with
OverflowError, as the argument conversion refuses any int outside the 32-bit range, and calls
nothing. carbon_oxygen.dat: components C and O; phases GAS (O2, CO, CO2), C(graphite), C(diamond).
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import (
    ConditionVariable,
    PhaseConstituentVariable,
    PhaseMapVariable,
    ResultVariable,
    Status,
    TargetVariable,
)

DATA_FILE = Path(__file__).resolve().parents[1] / "data" / "carbon_oxygen.dat"
LARGEST = 2**31 - 1
REFUSED = "index too large: its one-based value does not fit an int"


@pytest.fixture
def calculated():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)
    qvb.tqsetc(ConditionVariable.T, -1, -1, 1200.0)
    qvb.tqsetc(ConditionVariable.IA, -1, 0, 1.0)
    qvb.tqsetc(ConditionVariable.IA, -1, 1, 1.5)
    qvb.tqce()


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda: qvb.tqgetr(ResultVariable.A, LARGEST, -1), id="tqgetr-phase-every-phase"),
        pytest.param(lambda: qvb.tqgetr(ResultVariable.A, -1, LARGEST), id="tqgetr-component-every-component"),
        pytest.param(lambda: qvb.tqgetr(ResultVariable.G, LARGEST, LARGEST), id="tqgetr-both"),
        pytest.param(lambda: qvb.tqgetr(ResultVariable.T, LARGEST), id="tqgetr-state"),
        pytest.param(lambda: qvb.tqgdpc(PhaseConstituentVariable.G, 0, LARGEST), id="tqgdpc"),
        pytest.param(lambda: qvb.tqgtlc(LARGEST, 0, 0), id="tqgtlc"),
        pytest.param(lambda: qvb.devuri(0, 0, 0, 0, LARGEST), id="devuri"),
        pytest.param(lambda: qvb.tqsetc(ConditionVariable.IA, -1, LARGEST, 1.0), id="tqsetc"),
        pytest.param(lambda: qvb.tqce(TargetVariable.IA, LARGEST, 0, [0.0, 1.0]), id="tqce"),
        pytest.param(lambda: qvb.tqcen(TargetVariable.IA, 0, LARGEST, [0.0, 1.0]), id="tqcen"),
        pytest.param(lambda: qvb.tqmap(PhaseMapVariable.IAF, LARGEST, 0, [0.0, 1.0]), id="tqmap"),
        pytest.param(lambda: qvb.tqgnp(LARGEST), id="tqgnp"),
        pytest.param(lambda: qvb.tqgnpc(0, LARGEST), id="tqgnpc"),
        pytest.param(lambda: qvb.tqnopc(LARGEST), id="tqnopc"),
        pytest.param(lambda: qvb.tqstsc(LARGEST), id="tqstsc"),
        pytest.param(lambda: qvb.tqstpc(LARGEST, 0), id="tqstpc"),
        pytest.param(lambda: qvb.tqgnlc(0, LARGEST, 0), id="tqgnlc"),
        pytest.param(lambda: qvb.tqinlc("C", 0, LARGEST), id="tqinlc"),
        pytest.param(lambda: qvb.tqgsp(LARGEST), id="tqgsp"),
        pytest.param(lambda: qvb.tqcspc(0, LARGEST, Status.DORMANT), id="tqcspc"),
    ],
)
@pytest.mark.usefixtures("calculated")
def test_the_largest_int_is_refused_before_the_core(call, log):
    with pytest.raises(OverflowError) as raised:
        call()
    assert str(raised.value) == REFUSED
    assert log() == []


@pytest.mark.usefixtures("calculated")
def test_the_results_stand_and_the_smallest_int_still_selects_every_item():
    phases = qvb.tqgetr(ResultVariable.A, -2, -1)
    with pytest.raises(OverflowError):
        qvb.tqgetr(ResultVariable.A, LARGEST, -1)
    # -2**31 shifts to -2**31 + 1, which selects every item as -2 does.
    assert qvb.tqgetr(ResultVariable.A, -(2**31), -1) == phases
    assert qvb.tqgetr(ResultVariable.A, -1, -(2**31)) == pytest.approx([1.0, 1.5], rel=1e-10)
    # The largest index that has a successor reaches the core, which refuses it as out of range.
    with pytest.raises(qvb.QuorvinError) as raised:
        qvb.tqgetr(ResultVariable.A, LARGEST - 1, -1)
    assert raised.value.args[0] == 402
    assert qvb.tqgetr(ResultVariable.A, -2, -1) == phases
