"""tqce and tqcen: the no-target blank, shifted indexes, the value pair, refusals, log lines.

carbon_oxygen.dat: components C and O; phases GAS (O2, CO, CO2), C(graphite), C(diamond). With
1 mol C and 1.5 mol O at 1200 K the equilibrium holds graphite beside CO and CO2.
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import ConditionVariable, PhaseMapVariable, QuorvinError, ResultVariable, TargetVariable

import certificate

DATA_FILE = Path(__file__).resolve().parents[1] / "data" / "carbon_oxygen.dat"
INCOMING = {0: 1.0, 1: 1.5}  # component index: mol


@pytest.fixture
def loaded():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


@pytest.fixture
def conditions(loaded):
    qvb.tqsetc(ConditionVariable.T, -1, -1, 1200.0)
    for component, amount in INCOMING.items():
        qvb.tqsetc(ConditionVariable.IA, -1, component, amount)


def component_totals():
    """Amount of each component over every constituent of every phase, from the results alone."""
    totals = [0.0] * qvb.tqnosc()
    for p in range(qvb.tqnop()):
        for c, amount in enumerate(qvb.tqgetr(ResultVariable.A, p, -2)):
            stoichiometry, _ = qvb.tqstpc(p, c)
            for k, coefficient in enumerate(stoichiometry):
                totals[k] += coefficient * amount
    return totals


@pytest.mark.parametrize(
    "calculate",
    [
        pytest.param(lambda: qvb.tqce(), id="tqce-defaults"),
        pytest.param(lambda: qvb.tqce(TargetVariable.NoTarget), id="tqce-explicit-no-target"),
        pytest.param(lambda: qvb.tqce(TargetVariable.NoTarget, -1, -1, None), id="tqce-explicit-all"),
        pytest.param(lambda: qvb.tqce(vals=[5.0, 7.0]), id="tqce-values-unused"),
    ],
)
@pytest.mark.usefixtures("conditions")
def test_a_calculation_without_target_keeps_the_mass_balance(calculate):
    assert calculate() is None
    assert qvb.tqgetr(ResultVariable.T) == 1200.0
    assert component_totals() == pytest.approx([INCOMING[0], INCOMING[1]], rel=1e-8)
    certificate.assert_certified([INCOMING[0], INCOMING[1]])


@pytest.mark.usefixtures("conditions")
def test_no_target_sends_a_blank_and_logs_it_quoted(log):
    qvb.tqce()
    qvb.tqcen(TargetVariable.NoTarget, vals=[1, 2.5, 9])
    assert log() == [
        'tqce(" ", 0, 0, [0.000000, 0.000000], &error)',
        # Only the first two values are sent and logged; an int prints as the equal float.
        'tqcen(" ", 0, 0, [1.000000, 2.500000], &error)',
    ]


@pytest.mark.usefixtures("conditions")
def test_tqcen_needs_a_previous_result_and_then_agrees_with_tqce():
    with pytest.raises(QuorvinError) as raised:
        qvb.tqcen()
    assert raised.value.args[0] == 516
    assert raised.value.args[1].rstrip().endswith('The error appeared after a call of "TQCEN"')
    qvb.tqce()
    qvb.tqsetc(ConditionVariable.T, -1, -1, 1300.0)
    qvb.tqcen()
    from_previous = qvb.tqgetr(ResultVariable.A, 0, -2)
    qvb.tqce()
    assert qvb.tqgetr(ResultVariable.T) == 1300.0
    assert from_previous == pytest.approx(qvb.tqgetr(ResultVariable.A, 0, -2), rel=1e-6, abs=1e-12)


@pytest.mark.usefixtures("conditions")
def test_a_target_member_reaches_the_core_by_name_with_shifted_indexes(log):
    # No target was set with tqsetc, so a target variable is refused with 511.
    with pytest.raises(QuorvinError) as raised:
        qvb.tqce(TargetVariable.T, 0, 1, [900, 0])
    assert raised.value.args[0] == 511
    assert log() == ["tqce(T, 1, 2, [900.000000, 0.000000], &error)", "tqerr(&msg, &error)"]


@pytest.mark.usefixtures("loaded")
def test_a_calculation_without_conditions_is_refused():
    with pytest.raises(QuorvinError) as raised:
        qvb.tqce()
    assert raised.value.args[0] == 508
    assert raised.value.args[1] == qvb.tqerr()


def test_before_a_data_file_refused_with_104():
    for calculate in (qvb.tqce, qvb.tqcen):
        with pytest.raises(QuorvinError) as raised:
            calculate()
        assert raised.value.args[0] == 104


class Values(list):
    pass


@pytest.mark.parametrize(
    "call, kind, message",
    [
        pytest.param(
            lambda: qvb.tqce("T"), TypeError, "Invalid option type. TargetVariable expected.", id="option-text"
        ),
        pytest.param(
            lambda: qvb.tqce(PhaseMapVariable.TF),
            TypeError,
            "Invalid option type. TargetVariable expected.",
            id="map-member",
        ),
        pytest.param(
            lambda: qvb.tqcen(ResultVariable.T),
            TypeError,
            "Invalid option type. TargetVariable expected.",
            id="tqcen-result-member",
        ),
        pytest.param(
            lambda: qvb.tqce(vals=(1.0, 2.0)),
            TypeError,
            "Argument 'vals' has incorrect type (expected list, got tuple)",
            id="vals-tuple",
        ),
        pytest.param(
            lambda: qvb.tqce(vals=Values([1.0, 2.0])),
            TypeError,
            "Argument 'vals' has incorrect type (expected list, got Values)",
            id="vals-subclass",
        ),
        pytest.param(
            lambda: qvb.tqce(vals=[1.0, "2"]), TypeError, "must be real number, not str", id="vals-text-element"
        ),
        pytest.param(
            lambda: qvb.tqce(vals=[1.0, 2.0, None]),
            TypeError,
            "must be real number, not NoneType",
            id="vals-third-element-checked",
        ),
        pytest.param(lambda: qvb.tqce(vals=[1.0]), ValueError, "vals must hold two numbers, not 1", id="vals-short"),
        pytest.param(lambda: qvb.tqce(vals=[]), ValueError, "vals must hold two numbers, not 0", id="vals-empty"),
        pytest.param(lambda: qvb.tqce(TargetVariable.T, "0"), TypeError, "an integer is required", id="index-text"),
        pytest.param(
            lambda: qvb.tqcen(TargetVariable.T, 0, 0, None, 1),
            TypeError,
            "tqcen() takes at most 4 positional arguments (5 given)",
            id="too-many",
        ),
    ],
)
@pytest.mark.usefixtures("conditions")
def test_arguments_are_checked_before_the_core(call, kind, message, log):
    with pytest.raises(kind) as raised:
        call()
    assert str(raised.value) == message
    assert log() == []
    # Nothing was calculated.
    with pytest.raises(QuorvinError) as not_calculated:
        qvb.tqgetr(ResultVariable.T)
    assert not_calculated.value.args[0] == 517
