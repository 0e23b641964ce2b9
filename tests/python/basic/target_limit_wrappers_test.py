"""tqclim: a limit stored as given, the refusal of a limit that crosses its partner, its log line.

The default limits are 1e-50 and 1e7 bar, 1e-7 and 1e50 dm3, 298.15 and 6000 K; the settings
listing shows the limits once one differs from its default.
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import IoOption, LimitVariable, QuorvinError, ResultVariable

DATA_FILE = Path(__file__).resolve().parents[1] / "data" / "carbon_oxygen.dat"


@pytest.fixture
def loaded():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


def limit_lines(path):
    """The three limit lines of the settings listing."""
    qvb.tqopen(path, 30)
    qvb.tqcio(IoOption.LIST, 30)
    try:
        qvb.tqshow()
    finally:
        qvb.tqclos(30)
        qvb.tqcio(IoOption.LIST, 6)
    lines = path.read_text().splitlines()
    start = lines.index(" TARGET LIMITS:")
    return lines[start + 1 : start + 4]


@pytest.mark.usefixtures("loaded")
def test_limits_are_stored_as_given(tmp_path):
    assert qvb.tqclim(LimitVariable.TLOW, 500) is None
    qvb.tqclim(LimitVariable.THIGH, 2500.5)
    qvb.tqclim(LimitVariable.PHIGH, 1e8)
    qvb.tqclim(option=LimitVariable.VLOW, val=2e-6)
    assert limit_lines(tmp_path / "listing.txt") == [
        " Pressure/bar : 1.00000E-50  1.00000E+08",
        " Volume/dm3   : 2.00000E-06  1.00000E+50",
        " Temperature/K:  500.00      2500.50",
    ]


@pytest.mark.parametrize(
    "option, value, error",
    [
        pytest.param(LimitVariable.TLOW, 6000.0, 505, id="lower-equal-to-upper"),
        pytest.param(LimitVariable.TLOW, 7000.0, 505, id="lower-above-upper"),
        pytest.param(LimitVariable.THIGH, 298.15, 505, id="upper-equal-to-lower"),
        pytest.param(LimitVariable.PHIGH, 1e-60, 505, id="upper-below-lower"),
        # No number bounds a search: refused before the order is looked at.
        pytest.param(LimitVariable.VLOW, float("nan"), 1027, id="nan"),
        pytest.param(LimitVariable.PLOW, float("-inf"), 1027, id="minus-infinity"),
    ],
)
@pytest.mark.usefixtures("loaded")
def test_a_limit_that_crosses_its_partner_or_is_no_number_is_refused(option, value, error, log, tmp_path):
    qvb.tqclim(LimitVariable.TLOW, 300.0)  # so the listing shows the limits
    with pytest.raises(QuorvinError) as raised:
        qvb.tqclim(option, value)
    assert raised.value.args[0] == error
    assert raised.value.args[1] == qvb.tqerr()
    assert raised.value.args[1].endswith('The error appeared after a call of "TQCLIM" ')
    lines = log()
    assert lines[1].startswith(f"tqclim({option.name}, ") and lines[2] == "tqerr(&msg, &error)"
    # Unchanged.
    assert limit_lines(tmp_path / "listing.txt") == [
        " Pressure/bar : 1.00000E-50  1.00000E+07",
        " Volume/dm3   : 1.00000E-07  1.00000E+50",
        " Temperature/K:  300.00      6000.00",
    ]


@pytest.mark.usefixtures("loaded")
def test_the_call_line_names_the_member_and_shows_six_decimals(log):
    qvb.tqclim(LimitVariable.TLOW, 400.1234567)
    qvb.tqclim(LimitVariable.PLOW, 1e-50)
    qvb.tqclim(LimitVariable.VHIGH, 1e40)
    assert log() == [
        "tqclim(TLOW, 400.123457, &error)",
        "tqclim(PLOW, 0.000000, &error)",
        "tqclim(VHIGH, 10000000000000000303786028427003666890752.000000, &error)",
    ]


def test_before_a_data_file_refused_with_104():
    with pytest.raises(QuorvinError) as raised:
        qvb.tqclim(LimitVariable.TLOW, 500.0)
    assert raised.value.args[0] == 104


@pytest.mark.parametrize(
    "call, kind, message",
    [
        pytest.param(
            lambda: qvb.tqclim("TLOW", 1.0), TypeError, "Invalid option type. LimitVariable expected.", id="option-text"
        ),
        pytest.param(
            lambda: qvb.tqclim(ResultVariable.T, 1.0),
            TypeError,
            "Invalid option type. LimitVariable expected.",
            id="option-of-another-enumeration",
        ),
        pytest.param(
            lambda: qvb.tqclim(LimitVariable.TLOW, "500"), TypeError, "must be real number, not str", id="value-text"
        ),
        pytest.param(
            lambda: qvb.tqclim(LimitVariable.TLOW, None),
            TypeError,
            "must be real number, not NoneType",
            id="value-none",
        ),
        pytest.param(
            lambda: qvb.tqclim(LimitVariable.TLOW),
            TypeError,
            "tqclim() takes exactly 2 positional arguments (1 given)",
            id="missing-value",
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
def test_every_member_is_a_keyword_the_core_knows():
    # Each value lies between the two defaults of its pair.
    values = {
        LimitVariable.PLOW: 1e-40,
        LimitVariable.PHIGH: 1e6,
        LimitVariable.VLOW: 1e-6,
        LimitVariable.VHIGH: 1e40,
        LimitVariable.TLOW: 300.0,
        LimitVariable.THIGH: 5000.0,
    }
    assert set(values) == set(LimitVariable)
    for member, value in values.items():
        qvb.tqclim(member, value)
