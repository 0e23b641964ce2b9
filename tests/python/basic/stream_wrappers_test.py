"""tqsttp, tqstca, tqstec, tqstrm and tqstxp: stream names, shifted indexes, log lines, refusals,
and a stream calculation whose properties are checked against values worked out by hand.

streams_co.dat has the components C and O, the phase GAS (O2, CO, CO2) and the pure phase C(s).
Each constituent has G = a + b T + c T ln T, so H = a - c T and Cp = -c.
"""

import math
from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import ConditionVariable, QuorvinError, ResultVariable, StreamVariable, TargetVariable

from certificate import assert_certified

DATA_FILE = Path(__file__).resolve().parents[2] / "data" / "streams_co.dat"
R = 8.31451
# H and Cp come from differences over 0.1 K steps: good to about 1e-3 J here.
GAS, CARBON = 0, 1
O2, CO, CO2 = 0, 1, 2
# (a, b, c) of G = a + b T + c T ln T.
DATA = {
    "O2": (-9000.0, -60.0, -30.0),
    "CO": (-50000.0, 0.0, -30.0),
    "CO2": (-300000.0, -50.0, -40.0),
    "C(s)": (-3000.0, 50.0, -10.0),
}
CLOSING = 'The error appeared after a call of "{}" '


def enthalpy(name, t):
    a, _, c = DATA[name]
    return a - c * t


@pytest.fixture
def loaded():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


@pytest.mark.usefixtures("loaded")
def test_properties_of_a_pure_condensed_stream_at_its_own_temperature():
    qvb.tqsttp("coal", 1200, 1)
    qvb.tqstca("coal", CARBON, 0, 2.0)  # zero-based: phase 1 reaches the core as the C(s) phase 2
    assert qvb.tqstxp("coal", StreamVariable.H) == pytest.approx(2.0 * enthalpy("C(s)", 1200.0), abs=1e-3)
    assert qvb.tqstxp("coal", StreamVariable.CP) == pytest.approx(20.0, rel=1e-7)
    assert qvb.tqstxp("coal", StreamVariable.V) == 0.0


@pytest.mark.usefixtures("loaded")
def test_a_gas_stream_has_its_ideal_volume():
    qvb.tqsttp("air", 800.0, 2.0)
    qvb.tqstca("air", GAS, O2, 1.0)
    qvb.tqstca("air", GAS, CO, 3.0)
    # 4 mol of ideal gas at 800 K and 2 bar, in dm3 (1 J/bar = 0.01 dm3).
    assert qvb.tqstxp("air", StreamVariable.V) == pytest.approx(4.0 * R * 800.0 / 2.0 * 0.01, rel=1e-6)


@pytest.mark.usefixtures("loaded")
def test_a_stream_calculation_reports_the_changes_from_its_streams():
    qvb.tqsttp("coal", 298.15, 1.0)
    qvb.tqsttp("oxygen", 400.0, 1.0)
    qvb.tqstca("coal", CARBON, 0, 1.0)
    qvb.tqstca("oxygen", GAS, O2, 2.0)
    qvb.tqstec(ConditionVariable.T, -1, 1500.0)
    qvb.tqce(TargetVariable.NoTarget, -1, -1, [0.0, 0.0])
    assert_certified([1.0, 4.0], stream_input=True)
    amounts = qvb.tqgetr(ResultVariable.A, GAS, -2)
    h_out = sum(n * enthalpy(name, 1500.0) for n, name in zip(amounts, ("O2", "CO", "CO2")))
    h_out += qvb.tqgetr(ResultVariable.A, CARBON, 0) * enthalpy("C(s)", 1500.0)
    h_in = enthalpy("C(s)", 298.15) + 2.0 * enthalpy("O2", 400.0)
    assert qvb.tqgetr(ResultVariable.H) == pytest.approx(h_out - h_in, abs=2e-3)
    assert qvb.tqgetr(ResultVariable.IA, GAS, O2) == pytest.approx(2.0)
    # A stream's property leaves the results as they were.
    before = [qvb.tqgetr(ResultVariable.A, GAS, -2), qvb.tqgetr(ResultVariable.H), qvb.tqgetr(ResultVariable.T)]
    assert qvb.tqstxp("oxygen", StreamVariable.H) == pytest.approx(2.0 * enthalpy("O2", 400.0), abs=1e-3)
    assert [qvb.tqgetr(ResultVariable.A, GAS, -2), qvb.tqgetr(ResultVariable.H), qvb.tqgetr(ResultVariable.T)] == before


@pytest.mark.usefixtures("loaded")
def test_defining_again_and_removing(tmp_path):
    qvb.tqsttp("feed", 1000.0, 1.0)
    qvb.tqsttp("feed", 500.0, 1.0)  # the same stream, now at 500 K
    qvb.tqstca("feed", CARBON, 0, 1.0)
    assert qvb.tqstxp("feed", StreamVariable.H) == pytest.approx(enthalpy("C(s)", 500.0), abs=1e-3)
    qvb.tqstrm("feed")
    with pytest.raises(QuorvinError) as raised:
        qvb.tqstxp("feed", StreamVariable.H)
    assert raised.value.args[0] == 202
    # An empty name removes every stream and every condition.
    qvb.tqsttp("a", 1000.0, 1.0)
    qvb.tqstca("a", GAS, O2, 1.0)
    qvb.tqstrm("")
    with pytest.raises(QuorvinError) as raised:
        qvb.tqce()
    assert raised.value.args[0] == 508


@pytest.mark.usefixtures("loaded")
def test_each_call_is_logged_with_one_based_values(log):
    qvb.tqsttp("feed", 1000.5, 2.0)
    qvb.tqstca("feed", GAS, CO, 1.25)
    qvb.tqstec(ConditionVariable.T, -1, 1500.0)
    qvb.tqstxp("feed", StreamVariable.H)
    qvb.tqstrm("feed")
    assert log() == [
        "double vals[2]",
        "char* chr_idents = feed",
        "vals[0]=1000.500000",
        "vals[1]=2.000000",
        "tqsttp(chr_idents, vals, &error)",
        "char* chr_idents = feed",
        "tqstca(chr_idents, 1, 2, 1.250000, &error)",
        "tqstec(T, 0, 1500.000000, &error)",
        'tqstxp("feed", H, &result, &error)',
        "char* chr_idents = feed",
        "tqstrm(chr_idents, &error)",
    ]


@pytest.mark.parametrize(
    "call, number, routine",
    [
        pytest.param(lambda: qvb.tqsttp("   ", 1000.0, 1.0), 202, "TQSTTP", id="blank-name"),
        pytest.param(lambda: qvb.tqsttp("", 1000.0, 1.0), 202, "TQSTTP", id="empty-name"),
        pytest.param(lambda: qvb.tqsttp("feed", 1000.0, 0.0), 509, "TQSTTP", id="pressure-zero"),
        pytest.param(lambda: qvb.tqsttp("feed", -1.0, 1.0), 510, "TQSTTP", id="temperature-negative"),
        pytest.param(lambda: qvb.tqstca("ghost", GAS, O2, 1.0), 202, "TQSTCA", id="unknown-stream"),
        pytest.param(lambda: qvb.tqstca("s", GAS, O2, -1.0), 503, "TQSTCA", id="negative-amount"),
        pytest.param(lambda: qvb.tqstca("s", GAS, 3, 1.0), 403, "TQSTCA", id="constituent-out-of-range"),
        pytest.param(lambda: qvb.tqstec(ConditionVariable.IA, GAS, 1.0), 504, "TQSTEC", id="incoming-amount"),
        pytest.param(lambda: qvb.tqstec(ConditionVariable.AC, GAS, 1.0), 504, "TQSTEC", id="activity"),
        pytest.param(lambda: qvb.tqstxp("ghost", StreamVariable.G), 202, "TQSTXP", id="property-of-unknown"),
        pytest.param(lambda: qvb.tqstrm("ghost"), 202, "TQSTRM", id="remove-unknown"),
    ],
)
@pytest.mark.usefixtures("loaded")
def test_core_refusals_become_quorvin_errors(call, number, routine):
    qvb.tqsttp("s", 1000.0, 1.0)
    with pytest.raises(QuorvinError) as raised:
        call()
    assert raised.value.args[0] == number
    assert raised.value.args[1] == qvb.tqerr()
    assert raised.value.args[1].endswith(CLOSING.format(routine))


@pytest.mark.usefixtures("loaded")
def test_a_refused_definition_keeps_the_stream_as_it_was():
    qvb.tqsttp("coal", 1000.0, 1.0)
    qvb.tqstca("coal", CARBON, 0, 1.0)
    with pytest.raises(QuorvinError):
        qvb.tqsttp("coal", 500.0, 0.0)
    assert qvb.tqstxp("coal", StreamVariable.H) == pytest.approx(enthalpy("C(s)", 1000.0), abs=1e-3)


@pytest.mark.usefixtures("loaded")
def test_the_54th_stream_is_refused():
    for s in range(53):
        qvb.tqsttp(f"s{s}", 1000.0, 1.0)
    with pytest.raises(QuorvinError) as raised:
        qvb.tqsttp("one more", 1000.0, 1.0)
    assert raised.value.args[0] == 405


def test_before_a_data_file_every_routine_is_refused_with_104():
    calls = [
        lambda: qvb.tqsttp("s", 1000.0, 1.0),
        lambda: qvb.tqstca("s", 0, 0, 1.0),
        lambda: qvb.tqstec(ConditionVariable.T, -1, 1.0),
        lambda: qvb.tqstrm("s"),
        lambda: qvb.tqstxp("s", StreamVariable.H),
    ]
    for call in calls:
        with pytest.raises(QuorvinError) as raised:
            call()
        assert raised.value.args[0] == 104


@pytest.mark.parametrize(
    "call, kind, message",
    [
        pytest.param(
            lambda: qvb.tqsttp(5, 1000.0, 1.0),
            TypeError,
            "Argument 'idents' has incorrect type (expected str, got int)",
            id="tqsttp-name-int",
        ),
        pytest.param(
            lambda: qvb.tqsttp(None, 1000.0, 1.0),
            AttributeError,
            "'NoneType' object has no attribute 'encode'",
            id="tqsttp-name-none",
        ),
        pytest.param(
            lambda: qvb.tqstca(b"feed", 0, 0, 1.0),
            TypeError,
            "Argument 'idents' has incorrect type (expected str, got bytes)",
            id="tqstca-name-bytes",
        ),
        pytest.param(
            lambda: qvb.tqstrm(None),
            AttributeError,
            "'NoneType' object has no attribute 'encode'",
            id="tqstrm-name-none",
        ),
        pytest.param(
            lambda: qvb.tqstec("T", -1, 1.0),
            TypeError,
            "Invalid option type. ConditionVariable expected.",
            id="tqstec-option-text",
        ),
        pytest.param(
            lambda: qvb.tqstxp("feed", ResultVariable.H),
            TypeError,
            "Invalid option type. StreamVariable expected.",
            id="tqstxp-option-of-another-enumeration",
        ),
        pytest.param(
            lambda: qvb.tqstxp(5, StreamVariable.H),
            TypeError,
            "Argument 'idents' has incorrect type (expected str, got int)",
            id="tqstxp-name-int",
        ),
        # The option is tested before a name of None is encoded.
        pytest.param(
            lambda: qvb.tqstxp(None, "H"),
            TypeError,
            "Invalid option type. StreamVariable expected.",
            id="tqstxp-none-and-bad-option",
        ),
        pytest.param(
            lambda: qvb.tqstxp(None, StreamVariable.H),
            AttributeError,
            "'NoneType' object has no attribute 'encode'",
            id="tqstxp-name-none",
        ),
    ],
)
@pytest.mark.usefixtures("loaded")
def test_argument_errors_come_before_the_core_and_the_log(call, kind, message, log):
    with pytest.raises(kind) as raised:
        call()
    assert str(raised.value) == message
    assert log() == []


@pytest.mark.usefixtures("loaded")
def test_a_name_outside_ascii_is_refused_before_the_core(log):
    with pytest.raises(UnicodeEncodeError):
        qvb.tqsttp("flüssig", 1000.0, 1.0)
    with pytest.raises(UnicodeEncodeError):
        qvb.tqstxp("flüssig", StreamVariable.H)
    assert log() == []


@pytest.mark.usefixtures("loaded")
def test_the_text_after_a_nul_does_not_reach_the_core():
    qvb.tqsttp("feed\0ignored", 1000.0, 1.0)
    qvb.tqstca("feed", CARBON, 0, 1.0)
    assert math.isclose(qvb.tqstxp("feed", StreamVariable.CP), 10.0, rel_tol=1e-7)
