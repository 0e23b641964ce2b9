"""Reading a data-file and querying it: zero-based indexes in Python, one-based in the core.

Expected names, stoichiometries and molar masses are those written in carbon_oxygen.dat: components
C (12.011 g/mol) and O (15.9994 g/mol); a gas O2, CO, CO2; pure C(graphite) and C(diamond).
"""

from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import AmountUnit, Quantity, QuorvinError, SolutionModel

DATA_FILE = Path(__file__).resolve().parents[1] / "data" / "carbon_oxygen.dat"
C, O = 12.011, 15.9994  # noqa: E741 (molar masses of carbon and oxygen, g/mol)


@pytest.fixture
def loaded():
    qvb.tqopna(DATA_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


def test_queries_before_a_data_file_are_refused_with_104():
    with pytest.raises(QuorvinError) as raised:
        qvb.tqnop()
    assert raised.value.args == (
        104,
        'A thermodynamic data-file must be read first The error appeared after a call of "TQNOP" ',
    )


@pytest.mark.usefixtures("loaded")
def test_the_system_reads_as_written():
    assert qvb.tqnosc() == 2
    assert [qvb.tqgnsc(i) for i in range(2)] == ["C", "O"]
    assert qvb.tqnop() == 3
    assert [qvb.tqgnp(p) for p in range(3)] == ["GAS", "C(graphite)", "C(diamond)"]
    assert [qvb.tqmodl(p) for p in range(3)] == [SolutionModel.IDMX, SolutionModel.PURE, SolutionModel.PURE]
    assert [qvb.tqnopc(p) for p in range(3)] == [3, 1, 1]
    assert [qvb.tqgnpc(0, c) for c in range(3)] == ["O2", "CO", "CO2"]
    assert qvb.tqgnpc(2, 0) == "C(diamond)"
    assert [qvb.tqpcis(0, c) for c in range(3)] == [True, True, True]
    assert qvb.tqchar(0, 1) == 0.0
    assert qvb.tqused()[:3] == (5, 2, 1)  # constituents, components, mixture phases


@pytest.mark.usefixtures("loaded")
def test_indexes_shift_both_ways(tmp_path):
    log = tmp_path / "calls.log"
    qvb.enable_logging(str(log))
    assert qvb.tqinp("C(diamond)") == 2
    assert qvb.tqgnp(2) == "C(diamond)"
    assert qvb.tqinpc("CO2", 0) == 2
    assert qvb.tqgnpc(0, 2) == "CO2"
    assert qvb.tqinsc("O") == 1
    with pytest.raises(QuorvinError) as refused_zero:
        qvb.tqgnp(-1)  # reaches the core as phase 0, which its index check refuses
    with pytest.raises(QuorvinError) as refused_negative:
        qvb.tqgnp(-2)
    qvb.disable_logging()
    assert refused_zero.value.number == refused_negative.value.number == 402
    assert log.read_text(encoding="utf-8").splitlines() == [
        "tqinp(chr_name, &result, &error)",
        "// (tqinp) result = 3",
        "char result[25]",
        "tqgnp(3, result, &error)",
        "// (tqgnp) result = C(diamond)",
        "tqinpc(chr_name, 1, &result, &error)",
        "// (tqinpc) result = 3",
        "char result[25]",
        "tqgnpc(1, 3, result, &error)",
        "// (tqgnpc) result = CO2",
        "tqinsc(chr_name, &result, &error)",
        "// (tqinsc) result = 2",
        "char result[25]",
        "tqgnp(0, result, &error)",
        "tqerr(&msg, &error)",
        "char result[25]",
        "tqgnp(-1, result, &error)",
        "tqerr(&msg, &error)",
    ]


@pytest.mark.usefixtures("loaded")
def test_an_abbreviated_name_finds_its_entry():
    assert qvb.tqinp("C(g") == 1
    assert qvb.tqgnp(qvb.tqinp("GAS")) == "GAS"


@pytest.mark.usefixtures("loaded")
def test_stoichiometry_and_molar_mass_in_the_amount_unit(tmp_path):
    qvb.tqcsu(Quantity.Amount, AmountUnit.gram)
    stoichiometry, mass = qvb.tqstpc(0, 2)
    assert stoichiometry == [1.0, 2.0]
    assert mass == pytest.approx(C + 2 * O)
    qvb.tqcsu(Quantity.Amount, AmountUnit.kg)
    assert qvb.tqstpc(0, 1) == ([1.0, 1.0], pytest.approx((C + O) / 1000))

    log = tmp_path / "calls.log"
    qvb.tqcsu(Quantity.Amount, AmountUnit.gram)
    qvb.enable_logging(str(log))
    assert qvb.tqstsc(1) == ([0.0, 1.0], pytest.approx(O))
    qvb.disable_logging()
    assert log.read_text(encoding="utf-8").splitlines() == [
        "int count_sc",
        "double mm",
        "double stoich_array[72]",
        "tqstsc(2, stoich_array, &mm, &error)",
        "tqnosc(&result, &error)",
        "// (tqnosc) result = 2",
        "// (tqstsc) stoich = 0.0, 1.0",
        "// (tqstsc) mm = 15.999400",
    ]


@pytest.mark.usefixtures("loaded")
def test_flag_and_charge_result_lines(tmp_path):
    log = tmp_path / "calls.log"
    qvb.enable_logging(str(log))
    qvb.tqpcis(1, 0)
    qvb.tqchar(1, 5)  # a pure condensed phase: the constituent index is not read
    qvb.disable_logging()
    assert log.read_text(encoding="utf-8").splitlines() == [
        "int temp",
        "tqpcis(2, 1, &temp, &error)",
        "// (tqpcis) result = 1",
        "double result",
        "tqchar(2, 6, &result, &error)",
        "// (tqchar) result = 0.000000",
    ]


@pytest.mark.usefixtures("loaded")
def test_renaming_a_component(tmp_path):
    log = tmp_path / "calls.log"
    qvb.enable_logging(str(log))
    qvb.tqcnsc(1, "Ox")
    qvb.disable_logging()
    assert qvb.tqgnsc(1) == "Ox"
    assert qvb.tqinsc("Ox") == 1
    assert log.read_text(encoding="utf-8").splitlines() == ["char* chr_name = Ox", "tqcnsc(2, chr_name, &error)"]


@pytest.mark.usefixtures("loaded")
def test_name_arguments_are_checked_before_the_core():
    with pytest.raises(TypeError, match=r"^Argument 'name' has incorrect type \(expected str, got int\)$"):
        qvb.tqinpc(3, 0)
    with pytest.raises(TypeError, match=r"^Argument 'name' has incorrect type \(expected str, got NoneType\)$"):
        qvb.tqinp(None)
    with pytest.raises(TypeError, match="^an integer is required$"):
        qvb.tqgnpc(0, "1")
    assert qvb.tqgnpc(0.0, 1.9) == "CO"  # floats truncate before the shift


SUBLATTICE_FILE = Path(__file__).resolve().parents[2] / "data" / "sublattices.dat"


def test_sublattices_of_a_two_sublattice_phase(tmp_path):
    # sublattices.dat: SPINEL has the sublattices (Fe+2, Fe+3, Ni) and (O-2, va); a pure phase has one.
    qvb.tqopna(SUBLATTICE_FILE, 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)
    log = tmp_path / "calls.log"
    qvb.enable_logging(str(log))
    assert qvb.tqnosl(0) == 2
    assert qvb.tqnolc(0, 1) == 2
    assert qvb.tqgnlc(0, 0, 2) == "Ni"
    assert qvb.tqinlc("Fe+3", 0, 0) == 1
    qvb.disable_logging()
    assert log.read_text(encoding="utf-8").splitlines() == [
        "tqnosl(1, &result, &error)",
        "// (tqnosl) result = 2",
        "tqnolc(1, 2, &result, &error)",
        "// (tqnolc) result = 2",
        "char result[25]",
        "tqgnlc(1, 1, 3, result, &error)",
        "// (tqgnlc) result = Ni",
        "tqinlc(chr_name, 1, 1, &result, &error)",
        "// (tqinlc) result = 2",
    ]
    assert [qvb.tqnolc(0, 0), qvb.tqnosl(2)] == [3, 1]
    assert [qvb.tqgnlc(0, 1, c) for c in range(2)] == ["O-2", "va"]
    with pytest.raises(QuorvinError) as refused:
        qvb.tqnosl(3)
    assert refused.value.number == 402
