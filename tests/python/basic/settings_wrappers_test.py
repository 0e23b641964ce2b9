"""tqconf: the option E takes a zero-based component index (omitted: every electron component).

copper_electrons.dat has the system components Cu (index 0) and e(-) (index 1).
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import ConfigurationOption, IoOption, QuorvinError

DATA_FILE = Path(__file__).resolve().parents[1] / "data" / "copper_electrons.dat"


@pytest.fixture
def loaded():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


@pytest.mark.usefixtures("loaded")
def test_values_reach_the_core_shifted_only_for_e(tmp_path):
    log = tmp_path / "calls.log"
    qvb.enable_logging(str(log))
    qvb.tqconf(ConfigurationOption.E)
    qvb.tqconf(ConfigurationOption.E, 1)
    qvb.tqconf(ConfigurationOption.S, 1, valuec=7)
    qvb.disable_logging()
    assert log.read_text(encoding="utf-8").splitlines() == [
        "char* opt",
        "tqconf(opt, 0, -1, -1, &error)",
        "char* opt",
        "tqconf(opt, 2, -1, -1, &error)",
        "char* opt",
        "tqconf(opt, 1, -1, 7, &error)",
    ]


@pytest.mark.usefixtures("loaded")
def test_a_component_without_charge_is_refused():
    with pytest.raises(QuorvinError) as refused:
        qvb.tqconf(ConfigurationOption.E, 0)
    assert refused.value.number == 312
    assert refused.value.message.startswith("<Cu> is a system component, but without charge")


@pytest.mark.parametrize("option", [IoOption.FILE, "E", None])
def test_an_option_of_another_type_is_refused(option):
    with pytest.raises(TypeError) as refused:
        qvb.tqconf(option)
    assert str(refused.value) == "Invalid option type. ConfigurationOption expected."


def test_tqconf_needs_a_data_file():
    with pytest.raises(QuorvinError) as refused:
        qvb.tqconf(ConfigurationOption.E)
    assert refused.value.number == 104
