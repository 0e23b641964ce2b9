"""tqmap and tqmapl: a temperature map of an ideal eutectic, the continuation value, refusals, log lines.

ideal_eutectic.dat: components A and B; an ideal LIQUID of A(l), B(l) and the solids A(s)
(Tm 1000 K, dH 10000 J) and B(s) (Tm 1200 K, dH 12000 J). With 0.9 mol A and 0.1 mol B the
Schroeder-van Laar liquidus lies at 919.4539017416897 K and the eutectic at 692.3460809021412 K
(where both liquidus fractions add to 1, by bisection).
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import ConditionVariable, IoOption, PhaseMapVariable, QuorvinError, ResultVariable, TargetVariable

DATA_FILE = Path(__file__).resolve().parents[1] / "data" / "ideal_eutectic.dat"
LIQUIDUS = 919.4539017416897
EUTECTIC = 692.3460809021412


@pytest.fixture
def conditions():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)
    qvb.tqsetc(ConditionVariable.IA, -1, 0, 0.9)
    qvb.tqsetc(ConditionVariable.IA, -1, 1, 0.1)


def run_map(step):
    """Temperatures of the boundaries reported by a map from 1100 K down to 600 K."""
    assert step(PhaseMapVariable.TF, vals=[1100.0, 600.0]) == 1
    assert qvb.tqgetr(ResultVariable.T) == 1100.0
    flag = step(PhaseMapVariable.TN)
    assert qvb.tqgetr(ResultVariable.T) == 600.0
    boundaries = []
    while flag > 0 and len(boundaries) < 10:
        flag = step(PhaseMapVariable.TN)
        boundaries.append(qvb.tqgetr(ResultVariable.T))
    assert flag == 0
    return boundaries


@pytest.mark.usefixtures("conditions")
def test_a_temperature_map_reports_liquidus_and_eutectic():
    assert run_map(qvb.tqmap) == pytest.approx([LIQUIDUS, EUTECTIC], abs=1e-3)


@pytest.mark.usefixtures("conditions")
def test_the_listing_map_writes_a_table_per_step(tmp_path):
    listing = tmp_path / "map.txt"
    qvb.tqopen(str(listing), 21)
    qvb.tqcio(IoOption.LIST, 21)
    try:
        assert run_map(qvb.tqmapl) == pytest.approx([LIQUIDUS, EUTECTIC], abs=1e-3)
    finally:
        qvb.tqcio(IoOption.LIST, 6)
        qvb.tqclos(21)
    assert listing.read_text(encoding="utf-8", errors="replace").count("LIQUID") >= 4


@pytest.mark.usefixtures("conditions")
def test_option_of_another_enumeration_is_refused_before_the_core():
    with pytest.raises(TypeError, match="Invalid option type. PhaseMapVariable expected."):
        qvb.tqmap(TargetVariable.T, vals=[1100.0, 600.0])
    with pytest.raises(TypeError):
        qvb.tqmap()


@pytest.mark.usefixtures("conditions")
def test_a_core_refusal_raises_with_its_number():
    with pytest.raises(QuorvinError) as raised:
        qvb.tqmap(PhaseMapVariable.TF, vals=[1000.0, 1000.0])
    assert raised.value.args[0] == 506


@pytest.mark.usefixtures("conditions")
def test_log_lines_name_the_continuation_value(tmp_path):
    path = tmp_path / "calls.log"
    qvb.enable_logging(str(path))
    try:
        qvb.tqmap(PhaseMapVariable.TF, vals=[1100, 1000.0])
    finally:
        qvb.disable_logging()
    assert path.read_text(encoding="utf-8").splitlines() == [
        "tqmap(TF, 0, 0, [1100.000000, 1000.000000], &icont, &error)",
        "// (tqmap) result = 1",
    ]
