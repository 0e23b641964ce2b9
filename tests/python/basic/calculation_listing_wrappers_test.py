"""tqcel and tqcenl: the result table on the LIST unit, the same results as tqce, refusals, log lines.

carbon_oxygen.dat: components C and O; phases GAS (O2, CO, CO2), C(graphite), C(diamond). With
1 mol C and 1.5 mol O at 1200 K the equilibrium holds graphite beside CO and CO2.
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import ConditionVariable, IoOption, QuorvinError, ResultVariable, TargetVariable

DATA_FILE = Path(__file__).resolve().parents[1] / "data" / "carbon_oxygen.dat"
LIST_UNIT = 31


@pytest.fixture
def conditions():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)
    qvb.tqsetc(ConditionVariable.T, -1, -1, 1200.0)
    qvb.tqsetc(ConditionVariable.IA, -1, 0, 1.0)
    qvb.tqsetc(ConditionVariable.IA, -1, 1, 1.5)


@pytest.fixture
def table(tmp_path):
    """Sends the LIST unit to a file; the returned function closes it and gives its lines."""
    path = tmp_path / "table.txt"
    qvb.tqopen(str(path), LIST_UNIT)
    qvb.tqcio(IoOption.LIST, LIST_UNIT)

    def lines():
        qvb.tqclos(LIST_UNIT)
        return path.read_text(encoding="ascii").splitlines()

    yield lines
    qvb.tqcio(IoOption.LIST, 6)


def line_starting(lines, head):
    return next(line for line in lines if line.startswith(head))


@pytest.mark.usefixtures("conditions")
def test_tqcel_writes_the_table_of_the_results_tqgetr_reads(table):
    qvb.tqce()
    activities = qvb.tqgetr(ResultVariable.AC, 0, -2)
    assert qvb.tqcel() is None
    lines = table()
    assert lines[:4] == [" ", " T = 1200 K", " P = 1 bar", lines[3]]
    assert lines[3].startswith(" V = ")
    amounts = qvb.tqgetr(ResultVariable.A, 0, -2)  # gas constituents in mol
    gas_names = [qvb.tqgnpc(0, c) for c in range(qvb.tqnopc(0))]
    for name, amount in zip(gas_names, amounts):
        if amount > 0.0:
            assert line_starting(lines, f" {name} ")[33:44] == f"{amount:11.4E}"
    graphite = qvb.tqgetr(ResultVariable.A, 1, -1)
    assert graphite > 0.0
    assert line_starting(lines, f" {qvb.tqgnp(1)} ")[33:44] == f"{graphite:11.4E}"
    # The gas activities were fugacities only while the table was written.
    assert qvb.tqgetr(ResultVariable.AC, 0, -2) == pytest.approx(activities, rel=1e-9)


@pytest.mark.usefixtures("conditions")
def test_tqcenl_needs_a_previous_result_and_then_lists_the_same_table(tmp_path):
    with pytest.raises(QuorvinError) as raised:
        qvb.tqcenl()
    assert raised.value.args[0] == 516
    assert raised.value.args[1].rstrip().endswith('The error appeared after a call of "TQCENL"')

    tables = []
    for calculate in (qvb.tqcel, qvb.tqcenl):
        path = tmp_path / f"{calculate.__name__}.txt"
        qvb.tqopen(str(path), LIST_UNIT)
        qvb.tqcio(IoOption.LIST, LIST_UNIT)
        calculate()
        qvb.tqclos(LIST_UNIT)
        tables.append(path.read_text(encoding="ascii"))
    qvb.tqcio(IoOption.LIST, 6)
    assert tables[0] == tables[1]


@pytest.mark.usefixtures("conditions")
def test_list_unit_that_cannot_be_written_raises_102():
    qvb.tqcio(IoOption.LIST, 33)  # never opened
    try:
        with pytest.raises(QuorvinError) as raised:
            qvb.tqcel()
        assert raised.value.args[0] == 102
    finally:
        qvb.tqcio(IoOption.LIST, 6)


@pytest.mark.usefixtures("conditions")
def test_log_lines_name_the_routines(table, log):
    qvb.tqcel()
    qvb.tqcenl(TargetVariable.NoTarget, vals=[1, 2.5, 9])
    table()
    assert log()[:2] == [
        'tqcel(" ", 0, 0, [0.000000, 0.000000], &error)',
        'tqcenl(" ", 0, 0, [1.000000, 2.500000], &error)',
    ]


def test_before_a_data_file_refused_with_104():
    for calculate in (qvb.tqcel, qvb.tqcenl):
        with pytest.raises(QuorvinError) as raised:
            calculate()
        assert raised.value.args[0] == 104


@pytest.mark.parametrize(
    "call, kind, message",
    [
        pytest.param(
            lambda: qvb.tqcel("T"), TypeError, "Invalid option type. TargetVariable expected.", id="option-text"
        ),
        pytest.param(
            lambda: qvb.tqcenl(vals=(1.0, 2.0)),
            TypeError,
            "Argument 'vals' has incorrect type (expected list, got tuple)",
            id="vals-tuple",
        ),
        pytest.param(lambda: qvb.tqcel(vals=[1.0]), ValueError, "vals must hold two numbers, not 1", id="vals-short"),
    ],
)
def test_argument_refusals(call, kind, message):
    with pytest.raises(kind) as raised:
        call()
    assert message in str(raised.value)
