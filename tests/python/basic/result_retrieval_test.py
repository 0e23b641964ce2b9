"""tqgetr: one value or a list chosen by the two indexes, the refusal before a calculation, log lines.

carbon_oxygen.dat: components C and O; phases GAS (O2, CO, CO2), C(graphite), C(diamond).
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import ConditionVariable, QuorvinError, ResultVariable

DATA_FILE = Path(__file__).resolve().parents[1] / "data" / "carbon_oxygen.dat"
NOT_CALCULATED = 'Calculate a chemical equilibrium before calling "TQGETR" The error appeared after a call of "TQGETR" '


@pytest.fixture
def loaded():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


# Before a calculation every selection reaches the core, which refuses with 517; the call line
# shows the selection's form and the shifted indexes, and no count wrapper is called.
@pytest.mark.parametrize(
    "option, indexp, index, line",
    [
        pytest.param(ResultVariable.T, -1, -1, "tqgetr(T, 0, 0, &result_scalar, &error)", id="row1-state"),
        pytest.param(ResultVariable.P, 3, 2, "tqgetr(P, 4, 3, &result_scalar, &error)", id="row1-indexes-ignored"),
        pytest.param(ResultVariable.VT, -2, -2, "tqgetr(VT, -1, -1, &result_scalar, &error)", id="row1-never-list"),
        pytest.param(ResultVariable.G, -1, -1, "tqgetr(opt, 0, 0, &result_scalar, &error)", id="row2-system"),
        pytest.param(ResultVariable.A, -1, -2, "tqgetr(opt, 0, -1, result_array, &error)", id="row3-components"),
        pytest.param(ResultVariable.A, -5, -3, "tqgetr(opt, -4, -2, result_array, &error)", id="row3-far"),
        pytest.param(ResultVariable.A, -1, 0, "tqgetr(opt, 0, 1, &result_scalar, &error)", id="row4-component"),
        pytest.param(ResultVariable.A, -2, -1, "tqgetr(opt, -1, 0, result_array, &error)", id="row5-phases"),
        pytest.param(ResultVariable.A, 0, -1, "tqgetr(opt, 1, 0, &result_scalar, &error)", id="row6-phase"),
        pytest.param(ResultVariable.XP, 0, -2, "tqgetr(opt, 1, -1, result_array, &error)", id="row7-components"),
        pytest.param(ResultVariable.A, 0, -2, "tqgetr(opt, 1, -1, result_array, &error)", id="row8-constituents"),
        pytest.param(ResultVariable.A, 0, 1, "tqgetr(opt, 1, 2, &result_scalar, &error)", id="row9-constituent"),
        pytest.param(ResultVariable.A, 1.9, 0, "tqgetr(opt, 2, 1, &result_scalar, &error)", id="float-truncated"),
    ],
)
@pytest.mark.usefixtures("loaded")
def test_before_a_calculation_every_selection_is_refused_with_517(option, indexp, index, line, log):
    with pytest.raises(QuorvinError) as raised:
        qvb.tqgetr(option, indexp, index)
    assert raised.value.args == (517, NOT_CALCULATED)
    assert log() == [line, "tqerr(&msg, &error)"]


@pytest.mark.usefixtures("loaded")
def test_defaults_and_keywords(log):
    for call in (
        lambda: qvb.tqgetr(ResultVariable.G),
        lambda: qvb.tqgetr(option=ResultVariable.G),
        lambda: qvb.tqgetr(ResultVariable.G, index=-1, indexp=-1),
    ):
        with pytest.raises(QuorvinError):
            call()
    assert log() == ["tqgetr(opt, 0, 0, &result_scalar, &error)", "tqerr(&msg, &error)"] * 3


def test_before_a_data_file_refused_with_104():
    with pytest.raises(QuorvinError) as raised:
        qvb.tqgetr(ResultVariable.T)
    assert raised.value.args[0] == 104


@pytest.mark.parametrize(
    "call, kind, message",
    [
        pytest.param(
            lambda: qvb.tqgetr(ConditionVariable.T),
            TypeError,
            "Invalid option type. ResultVariable expected.",
            id="member-of-another-enumeration",
        ),
        pytest.param(
            lambda: qvb.tqgetr("T"), TypeError, "Invalid option type. ResultVariable expected.", id="option-text"
        ),
        pytest.param(lambda: qvb.tqgetr(ResultVariable.T, "0"), TypeError, "an integer is required", id="index-text"),
        pytest.param(
            lambda: qvb.tqgetr(ResultVariable.T, 0, -(2**31) - 1),
            OverflowError,
            "value too large to convert to int",
            id="index-overflow",
        ),
        pytest.param(
            lambda: qvb.tqgetr(), TypeError, "tqgetr() takes at least 1 positional argument (0 given)", id="no-option"
        ),
        pytest.param(
            lambda: qvb.tqgetr(ResultVariable.T, 0, 0, 0),
            TypeError,
            "tqgetr() takes at most 3 positional arguments (4 given)",
            id="too-many",
        ),
    ],
)
@pytest.mark.usefixtures("loaded")
def test_arguments_are_checked_before_the_core(call, kind, message, log):
    with pytest.raises(kind) as raised:
        call()
    assert str(raised.value) == message
    assert log() == []


# After a calculation: 1 mol C and 1.5 mol O at 1200 K (graphite beside CO and CO2).
@pytest.fixture
def calculated(loaded):
    qvb.tqsetc(ConditionVariable.T, -1, -1, 1200.0)
    qvb.tqsetc(ConditionVariable.IA, -1, 0, 1.0)
    qvb.tqsetc(ConditionVariable.IA, -1, 1, 1.5)
    qvb.tqce()


@pytest.mark.parametrize(
    "option, indexp, index, length",
    [
        pytest.param(ResultVariable.A, -2, -1, 3, id="every-phase"),
        pytest.param(ResultVariable.A, -3, -1, 3, id="every-phase-far"),
        pytest.param(ResultVariable.A, 0, -2, 3, id="gas-constituents"),
        pytest.param(ResultVariable.A, 1, -2, 1, id="pure-phase-constituent"),
        pytest.param(ResultVariable.XP, 0, -2, 2, id="XP-components-in-gas"),
        pytest.param(ResultVariable.AP, 0, -2, 2, id="AP-components-in-gas"),
        pytest.param(ResultVariable.A, -1, -2, 2, id="every-component"),
        pytest.param(ResultVariable.A, -5, -3, 2, id="every-component-far"),
    ],
)
@pytest.mark.usefixtures("calculated")
def test_list_selections_have_the_count_of_their_items(option, indexp, index, length):
    values = qvb.tqgetr(option, indexp, index)
    assert isinstance(values, list) and len(values) == length
    assert all(type(value) is float for value in values)


@pytest.mark.usefixtures("calculated")
def test_state_values_and_the_conditions_they_came_from():
    assert qvb.tqgetr(ResultVariable.T) == 1200.0
    assert qvb.tqgetr(ResultVariable.P, 3, 2) == qvb.tqgetr(ResultVariable.P) == 1.0
    # The component amounts are the incoming ones; both "all components" forms agree.
    assert qvb.tqgetr(ResultVariable.A, -1, -2) == pytest.approx([1.0, 1.5], rel=1e-10)
    assert qvb.tqgetr(ResultVariable.A, -5, -3) == qvb.tqgetr(ResultVariable.A, -1, -2)
    assert qvb.tqgetr(ResultVariable.A, -1, 1) == qvb.tqgetr(ResultVariable.A, -1, -2)[1]


@pytest.mark.usefixtures("calculated")
def test_single_values_match_the_entries_of_their_lists():
    phases = qvb.tqgetr(ResultVariable.A, -2, -1)
    assert [qvb.tqgetr(ResultVariable.A, p) for p in range(3)] == phases
    gas = qvb.tqgetr(ResultVariable.A, 0, -2)
    assert [qvb.tqgetr(ResultVariable.A, 0, c) for c in range(3)] == gas
    assert sum(gas) == pytest.approx(phases[0], rel=1e-12)
    # Mole fractions of the components in the gas add up to one.
    assert sum(qvb.tqgetr(ResultVariable.XP, 0, -2)) == pytest.approx(1.0, rel=1e-12)


@pytest.mark.usefixtures("calculated")
def test_element_balance_from_the_results_alone():
    totals = [0.0, 0.0]
    for p in range(qvb.tqnop()):
        for c, amount in enumerate(qvb.tqgetr(ResultVariable.A, p, -2)):
            stoichiometry, _ = qvb.tqstpc(p, c)
            totals = [t + s * amount for t, s in zip(totals, stoichiometry)]
    assert totals == pytest.approx([1.0, 1.5], rel=1e-8)


@pytest.mark.usefixtures("calculated")
def test_a_list_call_logs_the_count_call_between_its_lines(log):
    values = qvb.tqgetr(ResultVariable.A, -2, -1)
    single = qvb.tqgetr(ResultVariable.A, 0, 1)
    constituents = qvb.tqgetr(ResultVariable.A, 2, -2)
    assert log() == [
        "tqgetr(opt, -1, 0, result_array, &error)",
        "tqnop(&result, &error)",
        "// (tqnop) result = 3",
        "// (tqgetr) result = " + ", ".join(str(v) for v in values),
        "tqgetr(opt, 1, 2, &result_scalar, &error)",
        f"// (tqgetr) result = {single:f}",
        "tqgetr(opt, 3, -1, result_array, &error)",
        # The count wrapper gets the zero-based phase index and shifts it itself.
        "tqnopc(3, &result, &error)",
        "// (tqnopc) result = 1",
        f"// (tqgetr) result = {constituents[0]}",
    ]


@pytest.mark.usefixtures("calculated")
def test_two_list_calls_return_independent_lists():
    first = qvb.tqgetr(ResultVariable.A, 0, -2)
    second = qvb.tqgetr(ResultVariable.A, 0, -2)
    assert first == second and first is not second
    first[0] = -1.0
    assert second[0] != -1.0
