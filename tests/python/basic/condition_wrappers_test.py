"""tqsetc and tqremc: condition numbers, shifted indexes, the refusal of 54, removal, log lines.

carbon_oxygen.dat has the components C and O and the phases GAS (O2, CO, CO2), C(graphite) and
C(diamond): the core numbers the constituents 1 to 5 across the phases and the components after
them, C 6 and O 7. A system-level condition has the number 54.
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import (
    ConditionVariable,
    IoOption,
    PressureUnit,
    Quantity,
    QuorvinError,
    ResultVariable,
)

DATA_FILE = Path(__file__).resolve().parents[1] / "data" / "carbon_oxygen.dat"
SYSTEM_LEVEL_MESSAGE = (
    "System-level conditions cannot be removed. Please overwrite unwanted system conditions with "
    "further calls to 'tqsetc' or 'tqstec'."
)
CLOSING = 'The error appeared after a call of "{}" '


@pytest.fixture
def loaded():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


def settings_listing(path):
    """The settings listing as the core writes it, read back from a file."""
    qvb.tqopen(path, 30)
    qvb.tqcio(IoOption.LIST, 30)
    try:
        qvb.tqshow()
    finally:
        qvb.tqclos(30)
        qvb.tqcio(IoOption.LIST, 6)
    return path.read_text()


@pytest.mark.parametrize(
    "indexp, indexc, number",
    [
        pytest.param(0, 0, 1, id="O2-first-constituent"),
        pytest.param(0, 2, 3, id="CO2-last-gas-constituent"),
        pytest.param(1, 0, 4, id="pure-phase-constituent"),
        pytest.param(2, 0, 5, id="second-pure-phase"),
        pytest.param(-1, 0, 6, id="component-C"),
        pytest.param(-1, 1, 7, id="component-O"),
        pytest.param(0, 1.9, 2, id="float-index-truncated"),
    ],
)
@pytest.mark.usefixtures("loaded")
def test_an_incoming_amount_gets_the_core_number_of_its_item(indexp, indexc, number):
    assert qvb.tqsetc(ConditionVariable.IA, indexp, indexc, 1.0) == number
    # The number removes exactly that condition: a second removal finds nothing.
    qvb.tqremc(number)
    with pytest.raises(QuorvinError) as raised:
        qvb.tqremc(number)
    assert raised.value.args[0] == 404


@pytest.mark.usefixtures("loaded")
def test_a_removal_by_number_leaves_the_other_conditions(tmp_path):
    assert qvb.tqsetc(ConditionVariable.IA, 0, 1, 2.0) == 2
    assert qvb.tqsetc(ConditionVariable.IA, 1, 0, 3.0) == 4
    qvb.tqremc(2)
    qvb.tqremc(4)  # still there after the removal of 2
    for number in (2, 4):
        with pytest.raises(QuorvinError):
            qvb.tqremc(number)


@pytest.mark.usefixtures("loaded")
def test_setting_and_removing_are_logged(log):
    assert qvb.tqsetc(ConditionVariable.IA, 0, 1, 2.5) == 2
    assert qvb.tqsetc(ConditionVariable.T, -1, -1, 1234.5678915) == 54
    qvb.tqremc(2)
    qvb.tqremc(0)
    qvb.tqremc(-2)
    assert log() == [
        # The option is the fixed word opt; indexes one-based; the value with six decimals.
        "tqsetc(opt, 1, 2, 2.500000, &result, &error)",
        "// (tqsetc) result = 2",
        "tqsetc(opt, 0, 0, 1234.567892, &result, &error)",
        "// (tqsetc) result = 54",
        # Condition numbers are never shifted.
        "tqremc(2, &error)",
        "tqremc(0, &error)",
        "tqremc(-2, &error)",
    ]


@pytest.mark.usefixtures("loaded")
def test_54_is_refused_without_a_core_call_and_the_temperature_stays(log, tmp_path):
    assert qvb.tqsetc(ConditionVariable.T, 0, 0, 1500.0) == 54
    with pytest.raises(QuorvinError) as raised:
        qvb.tqremc(54)
    assert raised.value.args == (3049, SYSTEM_LEVEL_MESSAGE)
    # Nothing was logged for the refusal: only the lines of tqsetc.
    assert log() == ["tqsetc(opt, 1, 1, 1500.000000, &result, &error)", "// (tqsetc) result = 54"]
    assert " T = 1500.00000000 K" in settings_listing(tmp_path / "listing.txt").splitlines()


def test_54_is_refused_even_before_a_data_file():
    with pytest.raises(QuorvinError) as raised:
        qvb.tqremc(54)
    assert raised.value.args[0] == 3049


def test_clearing_numbers_reach_the_core_in_every_state():
    # 0 and negative numbers are accepted before a data-file; a positive one needs data.
    qvb.tqremc(0)
    qvb.tqremc(-2)
    with pytest.raises(QuorvinError) as raised:
        qvb.tqremc(3)
    assert raised.value.args[0] == 104
    assert raised.value.args[1].endswith(CLOSING.format("TQREMC"))


@pytest.mark.usefixtures("loaded")
def test_minus_2_clears_the_conditions_and_minus_1_also_the_units():
    qvb.tqsetc(ConditionVariable.IA, 0, 0, 1.0)
    qvb.tqcsu(Quantity.Pressure, PressureUnit.atm)
    qvb.tqremc(-2)
    with pytest.raises(QuorvinError):
        qvb.tqremc(1)
    assert qvb.tqgsu(Quantity.Pressure) is PressureUnit.atm
    # -1 reaches the core as -1 (a shift would make it 0, which keeps the units).
    qvb.tqremc(-1)
    assert qvb.tqgsu(Quantity.Pressure) is PressureUnit.bar


@pytest.mark.usefixtures("loaded")
def test_pressure_and_temperature_overwrite_and_show_in_the_listing(tmp_path):
    qvb.tqsetc(ConditionVariable.T, 0, 0, 800.0)
    qvb.tqsetc(ConditionVariable.T, 0, 0, 1200.0)
    qvb.tqsetc(ConditionVariable.P, 0, 0, 2.0)
    lines = settings_listing(tmp_path / "listing.txt").splitlines()
    assert " T = 1200.00000000 K" in lines
    assert " P = 2 bar" in lines


@pytest.mark.parametrize(
    "call, number, routine",
    [
        pytest.param(lambda: qvb.tqsetc(ConditionVariable.IA, 5, 0, 1.0), 402, "TQSETC", id="phase-out-of-range"),
        pytest.param(lambda: qvb.tqsetc(ConditionVariable.IA, 0, 3, 1.0), 403, "TQSETC", id="constituent-out-of-range"),
        pytest.param(lambda: qvb.tqsetc(ConditionVariable.IA, -1, 2, 1.0), 401, "TQSETC", id="component-out-of-range"),
        pytest.param(lambda: qvb.tqsetc(ConditionVariable.MU, -1, 0, 1.0), 502, "TQSETC", id="potential-of-component"),
        pytest.param(lambda: qvb.tqsetc(ConditionVariable.CPM, 0, 0, 1.0), 201, "TQSETC", id="result-only-keyword"),
    ],
)
@pytest.mark.usefixtures("loaded")
def test_core_refusals_become_quorvin_errors(call, number, routine, log):
    with pytest.raises(QuorvinError) as raised:
        call()
    assert raised.value.args[0] == number
    assert raised.value.args[1] == qvb.tqerr()
    assert raised.value.args[1].endswith(CLOSING.format(routine))
    lines = log()
    # The call line and the message read for the exception, no result line.
    assert lines[0].startswith("tqsetc(opt, ") and lines[1] == "tqerr(&msg, &error)"
    assert not any(line.startswith("// (tqsetc)") for line in lines)


def test_tqsetc_before_a_data_file_is_refused_with_104():
    with pytest.raises(QuorvinError) as raised:
        qvb.tqsetc(ConditionVariable.T, 0, 0, 1000.0)
    assert raised.value.args[0] == 104


@pytest.mark.parametrize(
    "call, kind, message",
    [
        pytest.param(
            lambda: qvb.tqsetc("T", 0, 0, 1.0),
            TypeError,
            "Invalid option type. ConditionVariable expected.",
            id="option-text",
        ),
        pytest.param(
            lambda: qvb.tqsetc(ResultVariable.T, 0, 0, 1.0),
            TypeError,
            "Invalid option type. ConditionVariable expected.",
            id="option-of-another-enumeration",
        ),
        pytest.param(
            lambda: qvb.tqsetc(None, 0, 0, 1.0),
            TypeError,
            "Invalid option type. ConditionVariable expected.",
            id="option-none",
        ),
        pytest.param(
            lambda: qvb.tqsetc(ConditionVariable.T, "0", 0, 1.0), TypeError, "an integer is required", id="index-text"
        ),
        pytest.param(
            lambda: qvb.tqsetc(ConditionVariable.T, 0, 0, "1000"),
            TypeError,
            "must be real number, not str",
            id="value-text",
        ),
        pytest.param(
            lambda: qvb.tqsetc(ConditionVariable.T, 2**31, 0, 1.0),
            OverflowError,
            "value too large to convert to int",
            id="index-overflow",
        ),
        pytest.param(
            lambda: qvb.tqsetc(ConditionVariable.T, 0, 0),
            TypeError,
            "tqsetc() takes exactly 4 positional arguments (3 given)",
            id="missing-value",
        ),
        pytest.param(lambda: qvb.tqremc("2"), TypeError, "an integer is required", id="remc-text"),
        pytest.param(lambda: qvb.tqremc(numcon=None), TypeError, "an integer is required", id="remc-none"),
        pytest.param(
            lambda: qvb.tqremc(), TypeError, "tqremc() takes exactly 1 positional argument (0 given)", id="remc-missing"
        ),
    ],
)
@pytest.mark.usefixtures("loaded")
def test_arguments_are_checked_before_the_core(call, kind, message, log):
    with pytest.raises(kind) as raised:
        call()
    assert str(raised.value) == message
    assert log() == []


@pytest.mark.usefixtures("loaded")
def test_keywords_and_numeric_conversions():
    # Keyword arguments, an int value, and an index given through __int__.
    class Index:
        def __int__(self):
            return 1

    assert qvb.tqsetc(option=ConditionVariable.IA, indexp=0, indexc=Index(), val=2) == 2
    qvb.tqremc(numcon=2.7)  # truncated to 2
    with pytest.raises(QuorvinError):
        qvb.tqremc(2)
