"""Errors that say what to do: notes after the message (the message itself unchanged), and the
record of the last core error that only a core failure sets.

streams_co.dat: an ideal GAS of CO, CO2 and O2 over C(s), components C and O.
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import QuorvinError, get_error_info_dict

DATA = Path(__file__).resolve().parents[2] / "data"
STREAMS = DATA / "streams_co.dat"
CLOSING = 'The error appeared after a call of "{}"'

# The head of a data-file of four system components, one more than the library holds.
FOUR_COMPONENTS = (
    "Four components\n"
    "4 1 3 2\n"
    "C                        O                        N                        H\n"
    "12.011 15.9994 14.0067 1.00794\n"
    "6 1 2 3 4 5 6\n"
    "2 1 2\n"
    "GAS\n"
    "IDMX\n"
)


@pytest.fixture
def streams(system_state_restored):
    system_state_restored.ThermochemicalSystem.load(STREAMS)
    qvb.tqsttp("feed", 1000.0, 1.0)  # a stream now exists in the core
    return system_state_restored


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda f: f.EquilibriumCalculation.set_IA_pc("GAS", "CO", 1.0), id="set_IA_pc"),
        pytest.param(lambda f: f.EquilibriumCalculation.set_IA_sc("C", 1.0), id="set_IA_sc"),
        pytest.param(lambda f: f.EquilibriumCalculation.set_IA_cfs(["CO2"], [1.0]), id="set_IA_cfs"),
        pytest.param(
            lambda f: f.StreamCalculation.create_stream_from_complex_formulas("b", ["CO"], [1.0]),
            id="create_stream_from_complex_formulas",
        ),
    ],
)
def test_incoming_amounts_after_a_stream_say_where_they_go(streams, call):
    with pytest.raises(QuorvinError) as raised:
        call(streams)
    assert raised.value.number == 504
    assert raised.value.message.endswith(CLOSING.format("TQSETC") + " ")
    assert len(raised.value.__notes__) == 1
    note = raised.value.__notes__[0]
    assert "set through streams" in note and "loading a data-file again" in note


def test_a_data_file_beyond_the_capacities_says_which(system_state_restored, tmp_path):
    path = tmp_path / "four_components.dat"
    path.write_text(FOUR_COMPONENTS, encoding="ascii")
    with pytest.raises(QuorvinError) as raised:
        system_state_restored.ThermochemicalSystem.load(path)
    assert raised.value.number == 103
    assert str(raised.value).endswith("\n" + str(path))  # the message as it was
    assert raised.value.__notes__ == ["The data-file has 4 system components; this library holds at most 3."]


def test_a_data_file_within_the_capacities_gets_no_note(system_state_restored, tmp_path):
    path = tmp_path / "cut.dat"
    # Cut after the component names: the masses are missing.
    path.write_text("".join(STREAMS.read_text(encoding="ascii").splitlines(keepends=True)[:3]), encoding="ascii")
    with pytest.raises(QuorvinError) as raised:
        system_state_restored.ThermochemicalSystem.load(path)
    assert raised.value.number == 103
    assert getattr(raised.value, "__notes__", []) == []


def test_a_path_that_is_not_ascii_says_it_must_be(system_state_restored, tmp_path):
    path = tmp_path / "d\u00e4ten.dat"
    path.write_bytes(STREAMS.read_bytes())
    with pytest.raises(UnicodeEncodeError) as raised:
        system_state_restored.ThermochemicalSystem.load(path)
    assert raised.value.reason == "the core opens data-files by ASCII paths only"
    assert len(raised.value.__notes__) == 1 and "must be ASCII" in raised.value.__notes__[0]


@pytest.mark.parametrize(
    "made",
    [
        pytest.param(lambda: QuorvinError(999, "made by the caller"), id="two-arguments"),
        pytest.param(lambda: QuorvinError("a text"), id="one-argument"),
        pytest.param(lambda: QuorvinError(), id="no-argument"),
    ],
)
def test_only_a_core_failure_sets_the_last_core_error(made):
    qvb.tqini()
    with pytest.raises(QuorvinError) as failed:
        qvb.tqmodl(99)
    recorded = {"number": failed.value.number, "message": failed.value.message}
    assert get_error_info_dict() == recorded
    made()
    assert get_error_info_dict() == recorded
