"""tqlpar, tqgpar, tqnpar, tqnexc and tqektm: the excess parameters and ternary designations of a phase.

gas_liquid_magnetic.dat: phase 0 GAS and phase 1 IDEAL_LIQUID (no parameters), phase 2 the
magnetic Redlich-Kister LIQUID of Fe, Ni, Cr and FeNi, phase 3 the pure Fe(s). Its LIQUID has
three excess Gibbs-energy parameters: Fe-Ni with two expressions (-12054 + 3.27 T, 11082 - 4.45 T),
Fe-Ni-Cr with one (5000 - T, standing for three equal ones), Fe-Cr of code 102 (100 + T, then
200 + 2 T); and two magnetic ones: Fe-Ni (-200, 1.5) and Fe-Ni-Cr (100, 0.1, three times).
pair_liquid.dat: phase 0 the quasichemical LIQUID with one designation 1 2 3: Toop with 3 for 1-2,
Muggianu for 1-3, Kohler for 2-3.
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import InteractionVariable, QuorvinError, ResultVariable

DATA = Path(__file__).resolve().parents[2] / "data"
G = InteractionVariable.G
M = InteractionVariable.M
CLOSING = 'The error appeared after a call of "{}" '


def read(name):
    qvb.tqopna(DATA / name, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


@pytest.fixture
def magnetic_liquid():
    read("gas_liquid_magnetic.dat")


@pytest.mark.usefixtures("magnetic_liquid")
def test_rows_counts_and_lengths_of_both_kinds():
    assert qvb.tqnpar(2, G) == 3
    assert qvb.tqnpar(2, M) == 2
    assert qvb.tqlpar(2, G) == (
        3,
        ["   1: *2 (1)-(2)", "   2: *3 (1)-(2)-(3)", "   3: *2 (1)-(3)"],
        [16, 20, 16],
    )
    assert qvb.tqlpar(2, M) == (2, ["   1: *2 (1)-(2)", "   2: *3 (1)-(2)-(3)"], [16, 20])


@pytest.mark.usefixtures("magnetic_liquid")
def test_values_per_expression():
    assert qvb.tqgpar(2, G, 0) == (2, 2, [[-12054.0, 3.27], [11082.0, -4.45]])
    assert qvb.tqgpar(2, G, 1) == (3, 2, [[5000.0, -1.0]] * 3)
    # Code 102: the second value set after the first.
    assert qvb.tqgpar(2, G, 2) == (1, 4, [[100.0, 1.0, 200.0, 2.0]])
    assert qvb.tqgpar(2, M, 0) == (1, 2, [[-200.0, 1.5]])
    assert qvb.tqgpar(2, M, 1) == (3, 2, [[100.0, 0.1]] * 3)


@pytest.mark.usefixtures("magnetic_liquid")
def test_call_log_lines(log):
    qvb.tqnpar(2, G)
    qvb.tqlpar(2, M)
    qvb.tqgpar(2, M, 0)
    qvb.tqnexc(2)
    assert log() == [
        'tqnpar(3, "G", &npar, &error)',
        "// (tqnpar) npar = 3",
        "memset(chrpar, 0, 15999*156)",
        'tqlpar(3, "M", &nopar, &(chrpar[0]), lgtpar, &error)',
        "// (tqlpar) nopar = 2",
        "// (tqlpar) chrpar =    1: *2 (1)-(2),    2: *3 (1)-(2)-(3)",
        "// (tqlpar) lgtpar = 16, 20",
        'tqgpar(3, "M", 1, &noexpr, &nvala, &(vala[0][0]), &error)',
        "// (tqgpar) noexpr = 1",
        "// (tqgpar) nvala = 2",
        "// (tqgpar) result = [-200.0, 1.5]",
        "int nexc",
        "tqnexc(3, &nexc, &error)",
        "// (tqnexc) nexc = 0",
    ]


NO_GIBBS = "No excess Gibbs energy data have been entered for the requested phase"
NO_MAGNETIC = "No excess magnetic data have been entered for the requested phase"


@pytest.mark.parametrize(
    "call, number, text, routine",
    [
        pytest.param(lambda: qvb.tqlpar(0, G), 1008, NO_GIBBS, "TQLPAR", id="list-no-gibbs"),
        pytest.param(lambda: qvb.tqlpar(0, M), 1009, NO_MAGNETIC, "TQLPAR", id="list-no-magnetic"),
        pytest.param(lambda: qvb.tqgpar(0, G, 0), 1008, NO_GIBBS, "TQGPAR", id="values-no-gibbs"),
        pytest.param(
            lambda: qvb.tqgpar(2, G, 3),
            1021,
            "The first entered index number (= 4) is out of range",
            "TQGPAR",
            id="values-past-the-last",
        ),
        pytest.param(
            lambda: qvb.tqgpar(2, G, -1),
            1021,
            "The first entered index number (= 0) is out of range",
            "TQGPAR",
            id="values-index-zero",
        ),
        pytest.param(
            lambda: qvb.tqnpar(3, G),
            402,
            "The entered phase index (= 4) is out of range",
            "TQNPAR",
            id="count-pure-phase",
        ),
        pytest.param(
            lambda: qvb.tqnpar(7, M),
            402,
            "The entered phase index (= 8) is out of range",
            "TQNPAR",
            id="count-past-the-phases",
        ),
        pytest.param(
            lambda: qvb.tqektm(3, 0),
            402,
            "The entered phase index (= 4) is out of range",
            "TQEKTM",
            id="designation-pure-phase",
        ),
        pytest.param(
            lambda: qvb.tqektm(2, 0),
            1022,
            "The second entered index number (= 1) is out of range",
            "TQEKTM",
            id="designation-none",
        ),
    ],
)
@pytest.mark.usefixtures("magnetic_liquid")
def test_core_refusals_raise_with_the_message(call, number, text, routine):
    with pytest.raises(QuorvinError) as raised:
        call()
    assert raised.value.args == (number, f"{text} {CLOSING.format(routine)}")


@pytest.mark.usefixtures("magnetic_liquid")
def test_a_pure_phase_has_no_designations():
    assert qvb.tqnexc(3) == 0


@pytest.mark.parametrize("function, args", [(qvb.tqnpar, (2,)), (qvb.tqlpar, (2,)), (qvb.tqgpar, (2,))])
@pytest.mark.usefixtures("magnetic_liquid")
def test_an_option_of_another_enumeration_is_refused_before_the_core(function, args, log):
    extra = (0,) if function is qvb.tqgpar else ()
    with pytest.raises(TypeError) as raised:
        function(*args, ResultVariable.G, *extra)
    assert str(raised.value) == "Invalid option type. InteractionVariable expected."
    assert log() == []


def test_designations_of_the_quasichemical_liquid(log):
    read("pair_liquid.dat")
    assert qvb.tqnexc(0) == 1
    # The fourth index is 0 in the file and comes back shifted to -1; the numbers stay unshifted.
    assert qvb.tqektm(0, 0) == ([0, 1, 2, -1], [3, 2, 1], [3, -1, -1])
    assert log()[-3:] == ["int XXX", "tqektm(1, 1, indexn, indext, indexa, &error)", "// (tqektm) nexc = 3"]
    with pytest.raises(QuorvinError) as raised:
        qvb.tqektm(0, 1)
    assert raised.value.args[0] == 1022


def test_before_a_data_file_the_routines_refuse_with_104():
    with pytest.raises(QuorvinError) as raised:
        qvb.tqnpar(0, G)
    assert raised.value.args[0] == 104
