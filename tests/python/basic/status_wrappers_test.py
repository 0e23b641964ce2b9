"""Phase and constituent statuses through the basic module: Status members, shifted indexes, refusals.

gas_liquid_magnetic.dat has the phases GAS (Fe(g), Ni(g)), IDEAL_LIQUID (Fe(l), Ni(l), Cr(l)),
LIQUID (Fe, Ni, Cr, FeNi) and the pure phase Fe(s).
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import QuorvinError, Status

DATA_FILE = Path(__file__).resolve().parents[2] / "data" / "gas_liquid_magnetic.dat"


@pytest.fixture
def loaded():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


@pytest.mark.usefixtures("loaded")
def test_a_change_reads_back_and_indexes_shift(tmp_path):
    log = tmp_path / "calls.log"
    qvb.enable_logging(str(log))
    qvb.tqcspc(2, 3, Status.DORMANT)
    assert qvb.tqgspc(2, 3) is Status.DORMANT
    qvb.tqcsp(3, Status.ELIMINATED)
    assert qvb.tqgsp(3) is Status.ELIMINATED
    qvb.disable_logging()
    assert log.read_text(encoding="utf-8").splitlines() == [
        "char* stt = DORMANT",
        "tqcspc(3, 4, stt, &error)",
        "char result[25]",
        "tqgspc(3, 4, result, &error)",
        "// (tqgspc) result = DORMANT",
        "char* stt = ELIMINATED",
        "tqcsp(4, stt, &error)",
        "char result[25]",
        "tqgsp(4, result, &error)",
        "// (tqgsp) result = ELIMINATED",
    ]
    # Neighbours are untouched.
    assert [qvb.tqgspc(2, c) for c in range(3)] == [Status.ENTERED] * 3
    assert qvb.tqgsp(2) is Status.ENTERED


@pytest.mark.usefixtures("loaded")
def test_a_mixture_phase_is_dormant_only_while_all_its_constituents_are():
    for c in range(2):
        qvb.tqcspc(0, c, Status.DORMANT)
    assert qvb.tqgsp(0) is Status.DORMANT
    qvb.tqcspc(0, 1, Status.ENTERED)
    assert qvb.tqgsp(0) is Status.ENTERED


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda: qvb.tqcsp(0, "DORMANT"), id="tqcsp-text"),
        pytest.param(lambda: qvb.tqcspc(0, 0, "DORMANT"), id="tqcspc-text"),
        pytest.param(lambda: qvb.tqcspc(0, 0, None), id="tqcspc-none"),
        pytest.param(lambda: qvb.tqcsp(indexp=0, status=1), id="tqcsp-int"),
    ],
)
@pytest.mark.usefixtures("loaded")
def test_a_status_that_is_no_member_is_refused_before_the_core(call, tmp_path):
    log = tmp_path / "calls.log"
    qvb.enable_logging(str(log))
    with pytest.raises(TypeError) as refused:
        call()
    qvb.disable_logging()
    assert str(refused.value) == "Invalid status type. Status expected."
    assert log.read_text(encoding="utf-8") == ""
    assert qvb.tqgsp(0) is Status.ENTERED and qvb.tqgspc(0, 0) is Status.ENTERED


@pytest.mark.parametrize(
    "call, number",
    [
        pytest.param(lambda: qvb.tqgsp(4), 402, id="phase-past-the-end"),
        pytest.param(lambda: qvb.tqgsp(-1), 402, id="phase-zero-in-the-core"),
        pytest.param(lambda: qvb.tqcsp(7, Status.DORMANT), 402, id="change-phase-past-the-end"),
        pytest.param(lambda: qvb.tqgspc(0, 2), 403, id="constituent-past-the-end"),
        pytest.param(lambda: qvb.tqcspc(1, 3, Status.DORMANT), 403, id="change-constituent-past-the-end"),
    ],
)
@pytest.mark.usefixtures("loaded")
def test_indexes_outside_the_system_are_refused_by_the_core(call, number):
    with pytest.raises(QuorvinError) as refused:
        call()
    assert refused.value.number == number


def test_statuses_need_a_data_file():
    with pytest.raises(QuorvinError) as refused:
        qvb.tqgsp(0)
    assert refused.value.number == 104
    with pytest.raises(QuorvinError) as refused:
        qvb.tqcspc(0, 0, Status.DORMANT)
    assert refused.value.number == 104
