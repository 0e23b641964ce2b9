"""tqgdat and tqcdat: the data of single constituents read, changed and carried to an equilibrium.

heat_capacity_form.dat (no gas): phase 0 is Sn(s) with H298 0, S298 51.2, Cp 21.6 + 0.018 T to
505 K, 7030 J at 505 K, Cp 28.5 to 3000 K. ideal_eutectic.dat: phase 0 the ideal LIQUID of A(l)
and B(l) (G = 0), phases 1 and 2 A(s) (G = -10000 + 10 T) and B(s) (G = -12000 + 10 T).
"""

import math
from importlib.resources import files
from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import ConditionVariable, InteractionVariable, PhaseConstituentData, QuorvinError, ResultVariable

import certificate

HEAT_CAPACITY_FILE = Path(__file__).resolve().parents[2] / "data" / "heat_capacity_form.dat"
EUTECTIC_FILE = Path(__file__).resolve().parents[1] / "data" / "ideal_eutectic.dat"
R = 8.31451
CLOSING = 'The error appeared after a call of "{}"'


def read(path):
    qvb.tqopna(path, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


@pytest.fixture
def tin():
    read(HEAT_CAPACITY_FILE)


@pytest.fixture
def log(tmp_path):
    path = tmp_path / "calls.log"
    qvb.enable_logging(str(path))
    yield lambda: path.read_text(encoding="utf-8").splitlines() if path.exists() else []
    qvb.disable_logging()


@pytest.mark.usefixtures("tin")
@pytest.mark.parametrize(
    "option, indexr, expected",
    [
        (PhaseConstituentData.H, 0, [0.0]),
        (PhaseConstituentData.S, 0, [51.2]),
        (PhaseConstituentData.CP, 0, [21.6, 0.018, 0.0, 0.0]),
        (PhaseConstituentData.CP, 1, [28.5, 0.0, 0.0, 0.0]),
        (PhaseConstituentData.TT, 0, [505.0]),
        (PhaseConstituentData.HT, 0, [7030.0]),
    ],
)
def test_tqgdat_gives_the_values_of_the_data_file(option, indexr, expected):
    values = qvb.tqgdat(0, 0, option, indexr)
    assert isinstance(values, list) and all(isinstance(v, float) for v in values)
    assert values == pytest.approx(expected, rel=1e-9, abs=1e-9)


@pytest.mark.usefixtures("tin")
def test_tqgdat_without_indexr_sends_the_first_range_and_logs_the_option_bytes(log):
    values = qvb.tqgdat(0, 0, PhaseConstituentData.HT)
    assert values == pytest.approx([7030.0], rel=1e-12)
    assert log() == [
        "tqgdat(1, 1, b'HT', 1, &nvalv, result, &error)",
        f"// (tqgdat) result = {values[0]}",
    ]
    # Zeros of the heat-capacity form read +0.0 in the list and the log.
    assert [str(v) for v in qvb.tqgdat(0, 0, PhaseConstituentData.CP, 1)][1:] == ["0.0", "0.0", "0.0"]


@pytest.mark.usefixtures("tin")
def test_tqgdat_refuses_another_enumeration_before_the_core(log):
    with pytest.raises(TypeError) as error:
        qvb.tqgdat(0, 0, InteractionVariable.G)
    assert str(error.value) == "Invalid option type. PhaseConstituentData expected."
    assert log() == []


@pytest.mark.usefixtures("tin")
def test_tqcdat_shifts_every_selector_and_the_change_is_read_back(log):
    assert qvb.tqcdat(0, -1, -1, 0, 0, 1500.0) is None
    assert log() == ["tqcdat(1, 0, 0, 1, 1, 1500.000000, &error)"]
    assert qvb.tqgdat(0, 0, PhaseConstituentData.H) == pytest.approx([1500.0], rel=1e-12)
    # b of the first range: item 3 (2 here), range 1, coefficient 2.
    qvb.tqcdat(2, 0, 1, 0, 0, 0.02)
    assert qvb.tqgdat(0, 0, PhaseConstituentData.CP, 0) == pytest.approx([21.6, 0.02, 0.0, 0.0], rel=1e-9, abs=1e-12)
    assert qvb.tqgdat(0, 0, PhaseConstituentData.HT, 0) == pytest.approx([7030.0], rel=1e-9)


@pytest.mark.usefixtures("tin")
@pytest.mark.parametrize(
    "call, number, text, routine",
    [
        (
            lambda: qvb.tqgdat(0, 0, PhaseConstituentData.CP, 2),
            1003,
            "The entered index number for a Cp equation (= 3) is out of range",
            "TQGDAT",
        ),
        (
            lambda: qvb.tqgdat(0, 0, PhaseConstituentData.V),
            1004,
            "No molar volume data have been entered for the requested phase",
            "TQGDAT",
        ),
        (lambda: qvb.tqgdat(5, 0, PhaseConstituentData.H), 402, None, "TQGDAT"),
        (
            lambda: qvb.tqcdat(0, 2, 0, 0, 0, 1.0),
            1022,
            "The second entered index number (= 3) is out of range",
            "TQCDAT",
        ),
        (
            lambda: qvb.tqcdat(18, 0, 0, 0, 0, 1.0),
            1021,
            "The first entered index number (= 19) is out of range",
            "TQCDAT",
        ),
    ],
)
def test_refusals_raise_the_core_error_with_its_message(call, number, text, routine, log):
    before = qvb.tqgdat(0, 0, PhaseConstituentData.CP, 0)
    with pytest.raises(QuorvinError) as error:
        call()
    assert error.value.number == number
    if text is not None:
        assert error.value.message == f"{text} {CLOSING.format(routine)} "
    # The call line and the reading of the message were written, no result line.
    assert log()[-2].startswith(routine.lower() + "(") and log()[-1] == "tqerr(&msg, &error)"
    assert qvb.tqgdat(0, 0, PhaseConstituentData.CP, 0) == before


def test_without_data_the_core_refuses_with_104():
    with pytest.raises(QuorvinError) as error:
        qvb.tqgdat(0, 0, PhaseConstituentData.H)
    assert error.value.number == 104
    with pytest.raises(QuorvinError) as error:
        qvb.tqcdat(0, -1, -1, 0, 0, 1.0)
    assert error.value.number == 104


@pytest.mark.parametrize(
    "h298, x_a", [(None, math.exp(-1000.0 / (R * 900.0))), (500.0, math.exp(-1500.0 / (R * 900.0)))]
)
def test_equilibrium_follows_a_changed_enthalpy(h298, x_a):
    """With 0.9 mol A and 0.1 mol B at 900 K A(s) stands beside a liquid of
    x_A = exp((G_A(s) - G_A(l)) / RT); raising G of A(l) by 500 J lowers x_A."""
    read(EUTECTIC_FILE)
    if h298 is not None:
        qvb.tqcdat(0, -1, -1, 0, 0, h298)
        assert qvb.tqgdat(0, 0, PhaseConstituentData.H) == pytest.approx([h298], rel=1e-12)
    qvb.tqsetc(ConditionVariable.T, -1, -1, 900.0)
    qvb.tqsetc(ConditionVariable.IA, -1, 0, 0.9)
    qvb.tqsetc(ConditionVariable.IA, -1, 1, 0.1)
    qvb.tqce()
    a, b = qvb.tqgetr(ResultVariable.A, 0, -2)
    assert a / (a + b) == pytest.approx(x_a, rel=1e-8)
    assert a + b == pytest.approx(0.1 / (1.0 - x_a), rel=1e-7)
    certificate.assert_certified([0.9, 0.1])


BUNDLED_FILE = Path(str(files("quorvinvesk") / "data" / "carbon_hydrogen_oxygen.dat"))


def constituent_data():
    """Names and the stored Gibbs-energy data of every constituent, phase by phase."""
    data = []
    for p in range(qvb.tqnop()):
        for c in range(qvb.tqnopc(p)):
            data.append(
                (
                    qvb.tqgnp(p),
                    qvb.tqgnpc(p, c),
                    qvb.tqgdat(p, c, PhaseConstituentData.CP),
                    qvb.tqgdat(p, c, PhaseConstituentData.TT),
                    qvb.tqgdat(p, c, PhaseConstituentData.H),
                    qvb.tqgdat(p, c, PhaseConstituentData.S),
                )
            )
    return data


def combustion():
    """1 mol C, 2 mol H and 1.5 mol O at 1500 K: G and the gas amounts, certified."""
    qvb.tqsetc(ConditionVariable.T, -1, -1, 1500.0)
    for k, amount in enumerate(COMBUSTION):
        qvb.tqsetc(ConditionVariable.IA, -1, k, amount)
    qvb.tqce()
    certificate.assert_certified(COMBUSTION)
    return qvb.tqgetr(ResultVariable.G), qvb.tqgetr(ResultVariable.A, 0, -2)


COMBUSTION = [1.0, 2.0, 1.5]
# H298 (J/mol) and S298 (J/(mol K)) from which the bundled file was made.
STANDARD = {
    "H2": (0.0, 130.680),
    "O2": (0.0, 205.147),
    "H2O": (-241826.0, 188.834),
    "CO": (-110527.0, 197.653),
    "CO2": (-393522.0, 213.795),
    "CH4": (-74873.0, 186.251),
    "C(graphite)": (0.0, 5.740),
}


def test_tqwasc_writes_a_file_that_reads_back_to_the_same_data_and_equilibrium(tmp_path):
    read(BUNDLED_FILE)
    before = constituent_data()
    g_before, gas_before = combustion()

    written = tmp_path / "written.dat"
    assert qvb.tqwasc(str(written)) is None
    qvb.tqini()
    read(written)
    after = constituent_data()
    assert [row[:2] for row in after] == [row[:2] for row in before]
    for (_, name, cp, tt, h, s), row_before in zip(after, before):
        # Nine significant digits are written; H298 and S298 are worked out from the coefficients.
        assert cp == pytest.approx(row_before[2], rel=1e-8, abs=1e-9), name
        assert tt == pytest.approx(row_before[3], rel=1e-8), name
        assert h == pytest.approx([STANDARD[name][0]], abs=1e-3), name
        assert s == pytest.approx([STANDARD[name][1]], abs=1e-5), name
    g_after, gas_after = combustion()
    assert g_after == pytest.approx(g_before, rel=1e-8)
    assert gas_after == pytest.approx(gas_before, rel=1e-6, abs=1e-10)

    # The read-back file writes the same bytes again.
    again = tmp_path / "again.dat"
    qvb.tqwasc(str(again))
    assert again.read_bytes() == written.read_bytes()


def test_tqwasc_sends_the_normalised_path_and_logs_its_bytes(log):
    read(BUNDLED_FILE)
    start = len(log())
    Path("sub").mkdir()
    qvb.tqwasc("sub//./out.dat")
    assert Path("sub/out.dat").is_file()
    assert log()[start:] == ["char* chr_file = b'sub/out.dat'", "tqwasc(chr_file, &error)"]


class Text(str):
    pass


@pytest.mark.parametrize(
    "file, error, message",
    [
        (None, TypeError, None),
        (b"out.dat", TypeError, "Argument 'file' has incorrect type (expected str, got bytes)"),
        (Path("out.dat"), TypeError, f"Argument 'file' has incorrect type (expected str, got {type(Path()).__name__})"),
        (Text("out.dat"), TypeError, "Argument 'file' has incorrect type (expected str, got Text)"),
        ("ausgabe_\u00e4.dat", UnicodeEncodeError, None),
    ],
)
def test_tqwasc_refuses_its_argument_before_the_core(file, error, message, log, tmp_path):
    read(BUNDLED_FILE)
    start = len(log())
    with pytest.raises(error) as raised:
        qvb.tqwasc(file)
    if message is not None:
        assert str(raised.value) == message
    assert log()[start:] == []
    assert [p.name for p in tmp_path.iterdir() if p.name != "calls.log"] == []
    with pytest.raises(TypeError):
        qvb.tqwasc()


def test_tqwasc_raises_the_core_error_with_its_message(log):
    with pytest.raises(QuorvinError) as error:
        qvb.tqwasc("out.dat")
    assert error.value.number == 104
    assert not Path("out.dat").exists()

    read(BUNDLED_FILE)
    with pytest.raises(QuorvinError) as error:
        qvb.tqwasc("missing/out.dat")
    assert error.value.number == 107
    assert error.value.message == f'The file "missing/out.dat" cannot be opened {CLOSING.format("TQWASC")} '
    assert log()[-3:] == ["char* chr_file = b'missing/out.dat'", "tqwasc(chr_file, &error)", "tqerr(&msg, &error)"]
