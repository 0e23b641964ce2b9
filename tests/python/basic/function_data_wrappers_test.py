"""tqnfct, tqifct, tqefct, tqgfct, tqcfct, tqgsum and tqcsum on the function block of
function_sums_liquid.dat: GHSERAL (H 0, S 30, Cp 25 + 0.001 T), GHSERCU (H -1000, S 40,
Cp 20 + 0.002 T + 1e5 T^-2 to 1000 K, then 30), GCONT (two ranges). Phase 0 is the LIQUID
(internal phase 2) of Al(l) = GHSERAL with volume V_AL 11.3, Cu(l) = 0.5 GHSERCU + 0.5 GHSERAL
with 2 x V_CU 7.9, and AlCu(l) with its own data; phase 1 the pure AlCu(s).
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import FunctionData, FunctionSumVariable, PhaseConstituentData, QuorvinError

SUMS_FILE = Path(__file__).resolve().parents[2] / "data" / "function_sums_liquid.dat"
PLAIN_FILE = Path(__file__).resolve().parents[1] / "data" / "ideal_eutectic.dat"
CLOSING = 'The error appeared after a call of "{}"'


def read(path):
    qvb.tqopna(path, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


@pytest.fixture
def sums():
    read(SUMS_FILE)


@pytest.fixture
def log(tmp_path):
    path = tmp_path / "calls.log"
    qvb.enable_logging(str(path))
    yield lambda: path.read_text(encoding="utf-8").splitlines() if path.exists() else []
    qvb.disable_logging()


@pytest.mark.usefixtures("sums")
def test_counts_and_names(log):
    assert qvb.tqnfct() == 3
    assert [qvb.tqifct(f) for f in range(3)] == ["GHSERAL", "GHSERCU", "GCONT"]
    assert [qvb.tqefct(f) for f in range(3)] == [1, 2, 2]
    assert log()[:3] == ["int nfunc", "tqnfct(&nfunc, &error)", "// (tqnfct) nfunc = 3"]
    assert log()[3:7] == [
        "int lgtfct",
        "char name[80]",
        "tqifct(1, name, &lgtfct, &error)",
        "// (tqifct) name = GHSERAL",
    ]
    assert log()[-3:] == ["int noexpr", "tqefct(3, &noexpr, &error)", "// (tqefct) noexpr = 2"]


@pytest.mark.usefixtures("sums")
@pytest.mark.parametrize(
    "indexf, option, indexc, indexr, expected",
    [
        (0, FunctionData.H, 0, 0, [0.0]),
        (1, FunctionData.S, 0, 0, [40.0]),
        (0, FunctionData.Cp, 0, 0, [25.0, 0.001, 0.0, 0.0]),
        (1, FunctionData.Cp, 0, 0, [20.0, 0.002, 0.0, 0.0, 100000.0, -2.0]),
        (1, FunctionData.Tt, 0, 1, [3000.0]),
        (1, FunctionData.V, 1, 0, [7.9] + [0.0] * 10),
    ],
)
def test_tqgfct_gives_the_function_block(indexf, option, indexc, indexr, expected):
    assert qvb.tqgfct(indexf, option, indexc, indexr) == pytest.approx(expected, rel=1e-9, abs=1e-9)


@pytest.mark.usefixtures("sums")
def test_tqgfct_defaults_and_its_log(log):
    assert qvb.tqgfct(1, FunctionData.H) == pytest.approx([-1000.0], rel=1e-12)
    values = qvb.tqgfct(2, FunctionData.Cp, indexr=1)
    assert values == pytest.approx([30.0, 0.0, 0.0, 0.0], abs=1e-9)
    assert log()[0] == 'tqgfct(2, 1, "H", 1, &novals, values, &error)'
    assert log()[2] == 'tqgfct(3, 1, "Cp", 2, &novals, values, &error)'
    assert log()[3] == "// (tqgfct) values = " + ", ".join(str(v) for v in values)


@pytest.mark.usefixtures("sums")
def test_tqcfct_changes_what_tqgfct_returns_but_not_the_constituents(log):
    before = qvb.tqgdat(0, 2, PhaseConstituentData.H)  # AlCu(l), whose slot GCONT borrows
    assert qvb.tqcfct(2, FunctionData.Cp, 0, 0, 1, 0.02) is None
    assert log()[-1] == 'tqcfct(3, 1, "Cp", 1, 2, 0.020000, &error)'
    # The continuation range follows: 20 + 0.02 x 1000.
    assert qvb.tqgfct(2, FunctionData.Cp, 0, 1) == pytest.approx([40.0, 0.0, 0.0, 0.0], rel=1e-9, abs=1e-9)
    qvb.tqcfct(1, FunctionData.V, 0, 0, 0, 12.0)
    assert qvb.tqgfct(1, FunctionData.V, 0, 0) == pytest.approx([12.0] + [0.0] * 10)
    assert qvb.tqgdat(0, 2, PhaseConstituentData.H) == before


@pytest.mark.usefixtures("sums")
def test_tqgsum_and_tqcsum(log):
    assert qvb.tqgsum(FunctionSumVariable.G, 0, 1) == (2, [0.5, 0.5], ["GHSERCU", "GHSERAL"])
    assert log()[:3] == [
        "memset(vals, 0, 20)",
        "memset(chrfct, 0, 20*80)",
        'tqgsum(1, 2, "G", &novals, vals, &(chrfct[0]), &error)',
    ]
    assert log()[3:] == [
        "// (tqgsum) novals = 2",
        "// (tqgsum) vals = 0.5, 0.5",
        "// (tqgsum) chrfct = GHSERCU, GHSERAL",
    ]
    assert qvb.tqgsum(FunctionSumVariable.V, 0, 1) == (1, [2.0], ["V_CU"])
    assert qvb.tqgsum(FunctionSumVariable.G, 0, 2) == (0, [], [])
    assert qvb.tqcsum(FunctionSumVariable.G, 0, 1, 1, 0.25) is None
    assert log()[-1] == 'tqcsum(1, 2, "G", 2, 0.250000, &error )'
    assert qvb.tqgsum(FunctionSumVariable.G, 0, 1) == (2, [0.5, 0.25], ["GHSERCU", "GHSERAL"])


@pytest.mark.usefixtures("sums")
@pytest.mark.parametrize(
    "call, number, text, routine",
    [
        (lambda: qvb.tqcfct(1, FunctionData.Tt, 0, 0, 0, 1.0), 201, None, "TQCFCT"),
        (lambda: qvb.tqgfct(3, FunctionData.H), 1021, "The first entered index number (= 4) is out of range", "TQGFCT"),
        (
            lambda: qvb.tqgfct(1, FunctionData.Ht, 0, 1),
            1023,
            "The third entered index number (= 2) is out of range",
            "TQGFCT",
        ),
        (
            lambda: qvb.tqcfct(1, FunctionData.Cp, 0, 0, 7, 1.0),
            1024,
            "The fourth entered index number (= 8) is out of range",
            "TQCFCT",
        ),
        (lambda: qvb.tqgsum(FunctionSumVariable.G, 1, 0), 402, None, "TQGSUM"),
        (
            lambda: qvb.tqcsum(FunctionSumVariable.V, 0, 1, 1, 1.0),
            1023,
            "The third entered index number (= 2) is out of range",
            "TQCSUM",
        ),
    ],
)
def test_refusals_raise_the_core_error_and_change_nothing(call, number, text, routine):
    function = qvb.tqgfct(1, FunctionData.Cp, 0, 0)
    terms = qvb.tqgsum(FunctionSumVariable.V, 0, 1)
    with pytest.raises(QuorvinError) as error:
        call()
    assert error.value.number == number
    if text is not None:
        assert error.value.message == f"{text} {CLOSING.format(routine)} "
    assert qvb.tqgfct(1, FunctionData.Cp, 0, 0) == function
    assert qvb.tqgsum(FunctionSumVariable.V, 0, 1) == terms


def test_without_a_function_block_only_the_count_answers():
    read(PLAIN_FILE)
    assert qvb.tqnfct() == 0
    for call in (
        lambda: qvb.tqifct(0),
        lambda: qvb.tqefct(0),
        lambda: qvb.tqgfct(0, FunctionData.H),
        lambda: qvb.tqcfct(0, FunctionData.H, 0, 0, 0, 1.0),
        lambda: qvb.tqgsum(FunctionSumVariable.G, 0, 0),
        lambda: qvb.tqcsum(FunctionSumVariable.G, 0, 0, 0, 1.0),
    ):
        with pytest.raises(QuorvinError) as error:
            call()
        assert error.value.number == 1001
        assert error.value.message.startswith("An ASCII data-file containing functions must be read first")


@pytest.mark.usefixtures("sums")
def test_wrong_enumerations_are_refused_before_the_core(log):
    with pytest.raises(TypeError) as error:
        qvb.tqgfct(0, FunctionSumVariable.G)
    assert str(error.value) == "Invalid option type. FunctionData expected."
    with pytest.raises(TypeError) as error:
        qvb.tqcsum(FunctionData.H, 0, 0, 0, 1.0)
    assert str(error.value) == "Invalid option type. FunctionSumVariable expected."
    assert log() == []
