"""Core errors become QuorvinError with the core's number and the kept message read through TQERR.

The expected texts are put together from the catalogue lines, the inserted name or number and the
closing sentence, wrapped at 77 characters, as the error reporter composes them.
"""

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import IoOption, QuorvinError

CLOSING = 'The error appeared after a call of "{}"'

# One-line messages have a blank third line, so the joined text ends with the separator.
CORE_ERRORS = [
    pytest.param(
        lambda: qvb.tqcio(IoOption.LANGUAGE, 9),
        106,
        "The entered language index (= 9) is out of range " + CLOSING.format("TQCIO") + " ",
        id="106-language",
    ),
    pytest.param(
        lambda: qvb.tqopna("missing.dat", 10),
        107,
        'The file "missing.dat" cannot be opened ' + CLOSING.format("TQOPNA") + " ",
        id="107-missing-file",
    ),
    pytest.param(
        # 78 characters with the number: wrapped at the last blank, closing sentence on line 3.
        lambda: qvb.tqcio(IoOption.LIST, 15),
        105,
        "The entered unit number (= 15) is not permitted (expected value: <=10 or >=20) " + CLOSING.format("TQCIO"),
        id="105-two-lines",
    ),
    pytest.param(
        lambda: qvb.tqwstr(IoOption.FILE, "text"),
        201,
        "The entered option <FILE> cannot be interpreted " + CLOSING.format("TQWSTR") + " ",
        id="201-option-the-core-refuses",
    ),
]


@pytest.mark.parametrize("call, number, message", CORE_ERRORS)
def test_core_error_becomes_quorvin_error(call, number, message):
    with pytest.raises(QuorvinError) as raised:
        call()
    assert raised.value.args == (number, message)
    assert qvb.tqerr() == message


def test_a_message_line_of_full_width_keeps_its_last_character():
    name = "m" * 45 + ".dat"  # 'The file "' + 49 + '" cannot be opened' is exactly 77 characters
    line = f'The file "{name}" cannot be opened'
    assert len(line) == 77
    with pytest.raises(QuorvinError) as raised:
        qvb.tqopna(name, 10)
    assert raised.value.args == (107, line + " " + CLOSING.format("TQOPNA") + " ")


def test_tqerr_reads_the_kept_message_until_the_next_error():
    with pytest.raises(QuorvinError):
        qvb.tqcio(IoOption.LANGUAGE, 0)
    kept = qvb.tqerr()
    qvb.tqcio(IoOption.LANGUAGE, 1)
    assert qvb.tqerr() == kept
    assert kept.startswith("The entered language index (= 0) is out of range")


def test_messages_follow_the_selected_language():
    qvb.tqcio(IoOption.LANGUAGE, 2)
    with pytest.raises(QuorvinError) as raised:
        qvb.tqopna("missing.dat", 10)
    assert raised.value.args == (
        107,
        'Die Datei "missing.dat" kann nicht geoeffnet werden Der Fehler ist nach einem Aufruf von "TQOPNA" aufgetreten ',
    )


def test_tqcprt_returns_the_banner_lines_joined_by_line_feeds():
    banner = qvb.tqcprt()
    lines = banner.split("\n")
    assert len(lines) == 3
    assert all(line and line == line.strip() for line in lines)
    assert str(qvb.tqvers()) in lines[2]
    # The banner replaces the kept message; tqerr joins the same lines by blanks.
    assert qvb.tqerr() == " ".join(lines)
