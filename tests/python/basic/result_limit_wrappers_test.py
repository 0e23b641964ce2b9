"""tqshow: the settings listing on the LIST unit, its refusal before a data-file, its log line.

carbon_oxygen.dat marks no constituent, so with default settings the listing is three lines.
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import IoOption, PressureUnit, Quantity, QuorvinError

DATA_FILE = Path(__file__).resolve().parents[1] / "data" / "carbon_oxygen.dat"
FRESH_LISTING = " \n T = 1000.00000000 K\n P = 1 bar\n"


@pytest.fixture
def loaded():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


def listing_on_file(path):
    qvb.tqopen(path, 30)
    qvb.tqcio(IoOption.LIST, 30)
    try:
        assert qvb.tqshow() is None
    finally:
        qvb.tqclos(30)
        qvb.tqcio(IoOption.LIST, 6)
    return path.read_text()


def test_fresh_listing_has_three_lines(loaded, tmp_path):
    assert listing_on_file(tmp_path / "listing.txt") == FRESH_LISTING


def test_a_changed_unit_lists_all_units(loaded, tmp_path):
    qvb.tqcsu(Quantity.Pressure, PressureUnit.atm)
    assert listing_on_file(tmp_path / "listing.txt").split("\n") == [
        " ",
        " SYSTEM UNITS:",
        " Pressure     : atm",
        " Volume       : dm3",
        " Temperature  : K",
        " Energy       : J",
        " Amount       : mol",
        " ",
        " T = 1000.00000000 K",
        " P = 0.98692 atm",
        "",
    ]


def test_captured_listing_is_printed(loaded, capfd):
    qvb.capture_qv_stdout(qvb.tqshow)()
    assert capfd.readouterr().out == FRESH_LISTING + "\n"
    assert qvb.tqgio(IoOption.LIST) == 6


def test_before_a_data_file_refused_with_104_and_logged(tmp_path):
    log = tmp_path / "calls.log"
    qvb.enable_logging(str(log))
    try:
        with pytest.raises(QuorvinError) as raised:
            qvb.tqshow()
    finally:
        qvb.disable_logging()
    assert raised.value.args[0] == 104
    assert raised.value.args[1].endswith('The error appeared after a call of "TQSHOW" ')
    # The call line, then the message read for the exception.
    assert log.read_text().splitlines() == ["tqshow(&error)", "tqerr(&msg, &error)"]


def test_takes_no_arguments(loaded):
    with pytest.raises(TypeError):
        qvb.tqshow(1)
