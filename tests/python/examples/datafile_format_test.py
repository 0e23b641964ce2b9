"""docs/datafile-format.md against the reader and the writer: its Redlich-Kister example reads as
the page says, its worked example is the bundled file, copies are named as it says, and a file
written by the writer reads back to the same system."""

import math
import re
from pathlib import Path

import pytest
from data_file_values import BUNDLED
from salt_closed_forms import FUSION

from certificate import assert_certified
from reference import R

PAGE = Path(__file__).resolve().parents[3] / "docs" / "datafile-format.md"
SALTS = Path(__file__).resolve().parents[3] / "examples" / "data" / "lithium_sodium_fluoride.dat"


def page_blocks():
    return re.findall(r"```\n(.*?)```", PAGE.read_text(), flags=re.DOTALL)


def redlich_kister_file(tmp_path):
    (block,) = [b for b in page_blocks() if "\nRKMP\n" in b]
    path = tmp_path / "redlich_kister.dat"
    path.write_text(block)
    return path


@pytest.fixture
def friendly(example):
    from quorvinvesk import friendly

    return friendly


def molar_gibbs_of_liquid(x_lif, T):
    """J/mol of the page's liquid, worked out from its formula."""
    x = (x_lif, 1.0 - x_lif)
    g = [dH - T * dH / T_m for T_m, dH in (FUSION["LiF"], FUSION["NaF"])]
    L0, L1 = -5000.0 + 1.5 * T, 800.0
    ideal = sum(xi * gi + R * T * xi * math.log(xi) for xi, gi in zip(x, g))
    return ideal + x[0] * x[1] * (L0 + L1 * (x[0] - x[1]))


@pytest.mark.parametrize("x_lif", [0.3, 0.5, 0.85])
def test_the_redlich_kister_example_has_the_gibbs_energy_the_page_gives(friendly, tmp_path, x_lif):
    friendly.ThermochemicalSystem.load(redlich_kister_file(tmp_path))
    assert friendly.ThermochemicalSystem.get_model_phs() == [
        friendly.SolutionModel.RKMP,
        friendly.SolutionModel.PURE,
        friendly.SolutionModel.PURE,
    ]
    E = friendly.EquilibriumCalculation
    T = 1300.0  # all liquid: above both melting points
    E.set_eq_T(T)
    E.set_eq_P(1.0)
    E.set_IA_pc("LIQUID", "LiF(l)", x_lif)
    E.set_IA_pc("LIQUID", "NaF(l)", 1.0 - x_lif)
    E.calculate_eq()
    assert E.get_eq_A_ph("LIQUID") == pytest.approx(1.0, rel=1e-12)
    # The file's liquid coefficients are the fusion values rounded to six decimals.
    assert E.get_eq_G() == pytest.approx(molar_gibbs_of_liquid(x_lif, T), abs=1e-3)
    assert_certified([x_lif, 1.0 - x_lif])


def test_the_worked_example_is_the_bundled_file():
    (shown,) = [b for b in page_blocks() if b.startswith("C-H-O")]
    head, tail = shown.split("...\n")
    text = BUNDLED.read_text()
    assert text.startswith(head)
    assert text.endswith(tail)


def test_copies_of_a_phase_are_numbered_and_written_under_the_plain_name(friendly, tmp_path):
    lines = SALTS.read_text().splitlines()
    liquid = lines[6:14]
    assert liquid[0] == "LIQUID" and liquid[-1].startswith("6000.0")
    with_copy = lines[:1] + ["2 3 0 2 2 2"] + lines[2:14] + liquid + lines[14:]
    path = tmp_path / "copies.dat"
    path.write_text("\n".join(with_copy) + "\n")
    friendly.ThermochemicalSystem.load(path)
    assert friendly.ThermochemicalSystem.get_name_phs() == ["LIQUID#1", "LIQUID#2", "LiF(s)", "NaF(s)"]
    written = tmp_path / "written.dat"
    friendly.qvb.tqwasc(str(written))
    assert [line.strip() for line in written.read_text().splitlines()].count("LIQUID") == 2


@pytest.mark.parametrize("source", ["bundled", "redlich_kister"])
def test_a_written_file_reads_back_to_the_same_equilibrium(friendly, tmp_path, source):
    path = BUNDLED if source == "bundled" else redlich_kister_file(tmp_path)
    amounts = {
        "bundled": ("GAS", [("CH4", 1.0), ("H2O", 1.0)]),
        "redlich_kister": ("LIQUID", [("LiF(l)", 0.4), ("NaF(l)", 0.6)]),
    }[source]
    E = friendly.EquilibriumCalculation

    def equilibrium(file):
        friendly.ThermochemicalSystem.load(file)
        E.set_eq_T(1000.0)
        E.set_eq_P(1.0)
        for constituent, amount in amounts[1]:
            E.set_IA_pc(amounts[0], constituent, amount)
        result = E.calculate_eq(return_result=True)
        return result.G, {phase.name: phase.A for phase in result.get_stable_phases()}

    before = equilibrium(path)
    friendly.ThermochemicalSystem.load(path)
    written = tmp_path / "written.dat"
    friendly.qvb.tqwasc(str(written))
    assert written.read_text().splitlines()[0][77] == "L"  # long names, column 78
    after = equilibrium(written)
    # The writer keeps nine significant digits of each coefficient.
    assert after[0] == pytest.approx(before[0], rel=1e-8)
    assert after[1].keys() == before[1].keys()
    for name, amount in before[1].items():
        assert after[1][name] == pytest.approx(amount, abs=1e-6)
