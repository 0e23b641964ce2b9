"""tqgdpc, tqgtlc and devuri: one value of a phase constituent, a sublattice constituent or a pair.

carbon_oxygen.dat: phase 0 is GAS (O2, CO, CO2), phase 1 the pure C(graphite), whose Gibbs energy
is G = a + b T + c T ln T + d T^2 + e T^3 + f / T with the coefficients below, valid to 6000 K.
The core's gas constant is 8.31451 J/(mol K); the default temperature is 1000 K.
pair_liquid.dat: phase 0 is the quasichemical (QUAS) LIQUID of Fe, Ni, Cu, phase 1 the pure Cu(s).
"""

import math
from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import ConditionVariable, PhaseConstituentVariable, QuorvinError, ResultVariable

DATA_FILE = Path(__file__).resolve().parents[1] / "data" / "carbon_oxygen.dat"
PAIR_FILE = Path(__file__).resolve().parents[2] / "data" / "pair_liquid.dat"
R = 8.31451
GRAPHITE = dict(a=-17368.4, b=170.73, c=-24.3, d=-4.72e-4, e=0.0, f=250000.0)


def graphite_g(t):
    k = GRAPHITE
    return k["a"] + k["b"] * t + k["c"] * t * math.log(t) + k["d"] * t**2 + k["e"] * t**3 + k["f"] / t


def graphite_h(t):
    k = GRAPHITE
    return k["a"] - k["c"] * t - k["d"] * t**2 - 2 * k["e"] * t**3 + 2 * k["f"] / t


@pytest.fixture
def loaded():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


@pytest.fixture
def pair_liquid():
    qvb.tqopna(PAIR_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


@pytest.mark.parametrize("t", [1000.0, 1500.0])
@pytest.mark.usefixtures("loaded")
def test_gibbs_energy_and_enthalpy_of_graphite_over_rt(t):
    qvb.tqsetc(ConditionVariable.T, 0, 0, t)
    assert qvb.tqgdpc(PhaseConstituentVariable.G, 1, 0) == pytest.approx(graphite_g(t) / (R * t), rel=1e-9)
    # H comes from finite differences of G in the core.
    assert qvb.tqgdpc(PhaseConstituentVariable.H, 1, 0) == pytest.approx(graphite_h(t) / (R * t), rel=1e-7)


@pytest.mark.usefixtures("loaded")
def test_t_gives_the_upper_limit_of_the_range_in_effect():
    assert qvb.tqgdpc(PhaseConstituentVariable.T, 1, 0) == 6000.0


@pytest.mark.usefixtures("loaded")
def test_tqgdpc_shifts_its_indexes_and_logs_the_member(log):
    value = qvb.tqgdpc(PhaseConstituentVariable.G, 1, 0)
    assert log() == [
        "tqgdpc(G, 2, 1, &result, &error)",
        f"// (tqgdpc) result = {value:f}",
    ]
    # The second constituent of the gas differs from the first: the index reached the core shifted.
    assert qvb.tqgdpc(PhaseConstituentVariable.G, 0, 1) != qvb.tqgdpc(PhaseConstituentVariable.G, 0, 0)


@pytest.mark.parametrize(
    "indexp, indexc, number",
    [
        pytest.param(5, 0, 402, id="phase-out-of-range"),
        pytest.param(0, 3, 403, id="constituent-out-of-range"),
        pytest.param(-1, 0, 402, id="no-phase"),
    ],
)
@pytest.mark.usefixtures("loaded")
def test_tqgdpc_refusals(indexp, indexc, number, log):
    with pytest.raises(QuorvinError) as raised:
        qvb.tqgdpc(PhaseConstituentVariable.G, indexp, indexc)
    assert raised.value.args[0] == number
    assert raised.value.args[1] == qvb.tqerr()
    assert raised.value.args[1].endswith('The error appeared after a call of "TQGDPC" ')
    assert log()[:2] == [f"tqgdpc(G, {indexp + 1}, {indexc + 1}, &result, &error)", "tqerr(&msg, &error)"]


@pytest.mark.usefixtures("loaded")
def test_a_stoichiometric_phase_has_site_fraction_one(log):
    assert qvb.tqgtlc(1, 0, 0) == 1.0
    assert log() == ["double result", "tqgtlc(2, 1, 1, &result, &error)", "// (tqgtlc) result = 1.000000"]


@pytest.mark.parametrize(
    "indexes, number, text",
    [
        pytest.param((1, 1, 0), 406, "The entered sublattice index (= 2) is out of range", id="sublattice"),
        pytest.param(
            (1, 0, 1),
            407,
            "The entered sublattice constituent index (= 2) is out of range",
            id="sublattice-constituent",
        ),
        pytest.param((5, 0, 0), 402, "The entered phase index (= 6) is out of range", id="phase"),
    ],
)
@pytest.mark.usefixtures("loaded")
def test_tqgtlc_refusals_are_logged_after_the_declaration(indexes, number, text, log):
    with pytest.raises(QuorvinError) as raised:
        qvb.tqgtlc(*indexes)
    assert raised.value.args == (number, f'{text} The error appeared after a call of "TQGTLC" ')
    p, sublattice, c = (i + 1 for i in indexes)
    assert log() == ["double result", f"tqgtlc({p}, {sublattice}, {c}, &result, &error)", "tqerr(&msg, &error)"]


@pytest.mark.parametrize(
    "indexes, number, text",
    [
        pytest.param((1, 0, 0, 0, 0), 402, "The entered phase index (= 2) is out of range", id="pure-phase"),
        pytest.param(
            (0, 0, 7, 0, 0), 403, "The entered phase constituent index (= 8) is out of range", id="constituent"
        ),
    ],
)
@pytest.mark.usefixtures("pair_liquid")
def test_devuri_refusals_are_logged_after_the_declaration(indexes, number, text, log):
    with pytest.raises(QuorvinError) as raised:
        qvb.devuri(*indexes)
    assert raised.value.args == (number, f'{text} The error appeared after a call of "DEVURI" ')
    shifted = ", ".join(str(i + 1) for i in indexes)
    assert log() == ["double result", f"devuri({shifted}, &result, &error)", "tqerr(&msg, &error)"]


@pytest.mark.usefixtures("loaded")
def test_devuri_refuses_a_phase_of_another_model():
    with pytest.raises(QuorvinError) as raised:
        qvb.devuri(0, 0, 1, 0, 0)
    assert raised.value.args[0] == 607
    assert "GAS" in raised.value.args[1]


@pytest.mark.usefixtures("pair_liquid")
def test_devuri_result_line_is_named_tqbond(log):
    value = qvb.devuri(indexp=0, indexa=0, indexb=1, indexc=-1, indexd=-1)
    assert isinstance(value, float)
    assert log() == ["double result", "devuri(1, 1, 2, 0, 0, &result, &error)", f"// (tqbond) result = {value:f}"]


def test_before_a_data_file_all_three_are_refused_with_104():
    for call in (
        lambda: qvb.tqgdpc(PhaseConstituentVariable.G, 0, 0),
        lambda: qvb.tqgtlc(0, 0, 0),
        lambda: qvb.devuri(0, 0, 0, 0, 0),
    ):
        with pytest.raises(QuorvinError) as raised:
            call()
        assert raised.value.args[0] == 104


@pytest.mark.parametrize(
    "call, kind, message",
    [
        pytest.param(
            lambda: qvb.tqgdpc(ResultVariable.G, 0, 0),
            TypeError,
            "Invalid option type. PhaseConstituentVariable expected.",
            id="gdpc-option-of-another-enumeration",
        ),
        pytest.param(
            lambda: qvb.tqgdpc("G", 0, 0),
            TypeError,
            "Invalid option type. PhaseConstituentVariable expected.",
            id="gdpc-option-text",
        ),
        pytest.param(
            lambda: qvb.tqgdpc(PhaseConstituentVariable.G, "0", 0),
            TypeError,
            "an integer is required",
            id="gdpc-index-text",
        ),
        pytest.param(lambda: qvb.tqgtlc(0, 0, None), TypeError, "an integer is required", id="gtlc-index-none"),
        pytest.param(
            lambda: qvb.tqgtlc(0, 0, 2**40), OverflowError, "value too large to convert to int", id="gtlc-overflow"
        ),
        pytest.param(
            lambda: qvb.tqgtlc(0, 0),
            TypeError,
            "tqgtlc() takes exactly 3 positional arguments (2 given)",
            id="gtlc-missing",
        ),
        pytest.param(lambda: qvb.devuri(0, 0, 1, 0, "0"), TypeError, "an integer is required", id="devuri-text"),
        pytest.param(
            lambda: qvb.devuri(0, 0, 1, 0),
            TypeError,
            "devuri() takes exactly 5 positional arguments (4 given)",
            id="devuri-missing",
        ),
        pytest.param(
            lambda: qvb.devuri(0, 0, 1, 0, 0, indexe=0),
            TypeError,
            "devuri() got an unexpected keyword argument 'indexe'",
            id="devuri-keyword",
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
def test_every_property_member_is_a_keyword_the_core_knows():
    for member in PhaseConstituentVariable:
        assert isinstance(qvb.tqgdpc(member, 0, 2), float)
