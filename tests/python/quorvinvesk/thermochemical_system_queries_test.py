"""ThermochemicalSystem queries by name or index, the three listings, fractions and statuses.

gas_liquid_magnetic.dat: components Fe (55.845 g/mol), Ni (58.6934), Cr (51.9961); phases GAS (Fe(g),
Ni(g)), IDEAL_LIQUID (Fe(l), Ni(l), Cr(l)), LIQUID (Fe, Ni, Cr, FeNi) and the pure Fe(s).
"""

from pathlib import Path

import pytest

from quorvinvesk.core import AmountUnit, QuorvinError, SolutionModel, Status

DATA = Path(__file__).resolve().parents[2] / "data"
MAGNETIC = DATA / "gas_liquid_magnetic.dat"
SUBLATTICES = DATA / "sublattices.dat"
ELECTRONS = Path(__file__).resolve().parents[1] / "data" / "copper_electrons.dat"
FE, NI = 55.845, 58.6934

PHASES = ["GAS", "IDEAL_LIQUID", "LIQUID", "Fe(s)"]
CONSTITUENTS = [
    ("GAS", "Fe(g)"),
    ("GAS", "Ni(g)"),
    ("IDEAL_LIQUID", "Fe(l)"),
    ("IDEAL_LIQUID", "Ni(l)"),
    ("IDEAL_LIQUID", "Cr(l)"),
    ("LIQUID", "Fe"),
    ("LIQUID", "Ni"),
    ("LIQUID", "Cr"),
    ("LIQUID", "FeNi"),
    ("Fe(s)", "Fe(s)"),
]
ROWS = [
    [1.0, 0.0, 0.0],
    [0.0, 1.0, 0.0],
    [1.0, 0.0, 0.0],
    [0.0, 1.0, 0.0],
    [0.0, 0.0, 1.0],
    [1.0, 0.0, 0.0],
    [0.0, 1.0, 0.0],
    [0.0, 0.0, 1.0],
    [1.0, 1.0, 0.0],
    [1.0, 0.0, 0.0],
]


@pytest.fixture
def f(no_system_loaded, monkeypatch):
    friendly = no_system_loaded
    monkeypatch.setattr(friendly.ThermochemicalSystem, "ts", None)
    friendly.qvb.tqini()
    return friendly


@pytest.fixture
def T(f):
    f.ThermochemicalSystem.load(MAGNETIC)
    return f.ThermochemicalSystem


# ---- listings --------------------------------------------------------------------------------


def test_component_and_phase_listings(T):
    assert T.get_str_scs() == "SYSTEM COMPONENTS\nINDEX NAME\n    0 Fe\n    1 Ni\n    2 Cr\n"
    assert T.get_str_phs() == ("PHASES\nINDEX NAME\n    0 GAS\n    1 IDEAL_LIQUID\n    2 LIQUID\n    3 Fe(s)\n")


def test_phase_and_constituent_report(T):
    T.set_status_pc("LIQUID", "FeNi", Status.DORMANT)
    T.set_status_ph("Fe(s)", Status.ELIMINATED)
    text = T.get_str_phs_pcs()
    blank = " "
    expected = (
        "PHASES AND CONSTITUENTS\n"
        "INDEX PHASE NAME                STATUS     INDEX CONSTITUENT NAME          STATUS\n"
        "    0 GAS                       ENTERED"
        + blank * 14
        + "0 Fe(g)                     ENTERED\n"
        + blank * 49
        + "    1 Ni(g)                     ENTERED\n"
        + "    1 IDEAL_LIQUID              ENTERED"
        + blank * 14
        + "0 Fe(l)                     ENTERED\n"
        + blank * 49
        + "    1 Ni(l)                     ENTERED\n"
        + blank * 49
        + "    2 Cr(l)                     ENTERED\n"
        + "    2 LIQUID                    ENTERED"
        + blank * 14
        + "0 Fe                        ENTERED\n"
        + blank * 49
        + "    1 Ni                        ENTERED\n"
        + blank * 49
        + "    2 Cr                        ENTERED\n"
        + blank * 49
        + "    3 FeNi                      DORMANT\n"
        + "    3 Fe(s)                     ELIMINATED\n"
    )
    assert text == expected
    lines = text.split("\n")
    assert len(lines[1]) == 81 and lines[1].index("INDEX", 1) == 43
    assert lines[2].index("0 Fe(g)") == 53  # the index field begins at column 49, six right of its heading
    assert len(lines[-2]) == 42 and lines[-1] == ""


@pytest.mark.parametrize(
    "call",
    [
        lambda T: T.get_str_scs(),
        lambda T: T.get_str_phs(),
        lambda T: T.get_str_phs_pcs(),
        lambda T: T.get_count_scs(),
        lambda T: T.get_count_pcs(),
        lambda T: T.get_name_pcs(),
        lambda T: T.get_stoich_sc(0),
        lambda T: T.get_stoich_sc(0, scs=[0]),
        lambda T: T.get_status_phs(),
        lambda T: T.get_status_pcs(),
        lambda T: T.set_status_pcs(Status.DORMANT),
        lambda T: T.get_y_sc_pcs_in_ph(0, 0),
        lambda T: T.get_config_pc(0, 0),
        lambda T: T.get_density_estimate_pc(0, 0),
        lambda T: T._build_object_scs(None),
    ],
)
def test_queries_before_a_load_raise_type_error(f, call):
    with pytest.raises(TypeError):
        call(f.ThermochemicalSystem)


def test_what_answers_before_a_load(f):
    T = f.ThermochemicalSystem
    assert T.get_object() is None and T._build_object() is None
    assert T.get_y_scs_pc(0, 0, []) == []  # reads no cache


# ---- system components and phases ------------------------------------------------------------


def test_component_queries(T):
    assert T.get_count_scs() == 3
    assert [T.get_index_sc("Cr"), T.get_index_sc(1)] == [2, 1]
    assert T.get_name_sc(T.get_index_sc("Ni")) == "Ni"
    assert T.get_name_scs() == T.get_name_scs(include_electrons=False) == ["Fe", "Ni", "Cr"]
    assert T.get_mm_sc("Fe") == 1.0 and T.get_mm_scs() == [1.0, 1.0, 1.0]
    for key in (-1, 3, "fe", "F", "Fe "):
        with pytest.raises(KeyError) as missing:
            T.get_name_sc(key)
        assert missing.value.args == (key,)


def test_component_stoichiometries(T):
    assert T.get_stoich_sc("Ni") == [0.0, 1.0, 0.0]
    assert T.get_stoich_sc("Ni", scs=["Ni", 0, "Ni"]) == [1.0, 0.0, 1.0]
    assert T.get_stoich_scs(scs=[]) == [[], [], []]
    assert T.get_stoich_scs(("Cr", "Fe")) == [[0.0, 1.0], [0.0, 0.0], [1.0, 0.0]]
    cached = T.get_stoich_sc("Fe")
    assert cached is T.get_stoich_scs()[0]  # the cached list itself, as documented
    with pytest.raises(KeyError):
        T.get_stoich_sc("Fe", scs="Fe")  # a text is iterated letter by letter
    with pytest.raises(TypeError):
        T.get_stoich_sc("Fe", scs=5)


def test_electron_components_can_be_left_out_of_the_names(f):
    T = f.ThermochemicalSystem
    T.load(ELECTRONS)
    assert T.get_name_scs() == ["Cu", "e(-)"] and T.get_count_scs() == 2
    assert T.get_name_scs(include_electrons=False) == ["Cu"]
    assert T.get_name_scs(0) == ["Cu"]
    assert list(T.ts.scs) == ["Cu", "e(-)"]


def test_phase_queries(f, T):
    assert T.get_count_phs() == 4 and T.get_name_phs() == PHASES
    assert [T.get_index_ph("LIQUID"), T.get_index_ph(3)] == [2, 3]
    assert T.get_name_ph(1) == "IDEAL_LIQUID"
    assert T.get_model_ph("LIQUID") is SolutionModel.RKMPM
    assert T.get_model_phs() == [SolutionModel.IDMX, SolutionModel.IDMX, SolutionModel.RKMPM, SolutionModel.PURE]
    names = T.get_name_phs()
    names.append("extra")
    assert T.get_name_phs() == PHASES and f.base._caches._phs_cache["names"] == PHASES
    for key in (-1, 4, "liquid", "LIQ"):
        with pytest.raises(KeyError):
            T.get_index_ph(key)


# ---- phase constituents ----------------------------------------------------------------------


def test_constituent_names_counts_and_indexes(T):
    assert T.get_count_pcs() == 10 and T.get_count_pcs_in_ph("IDEAL_LIQUID") == 3
    assert T.get_count_pcs_in_ph(3) == 1
    assert T.get_name_ph_pcs() == CONSTITUENTS
    assert T.get_name_pcs() == [pc for _, pc in CONSTITUENTS]
    assert T.get_name_pcs_in_ph("LIQUID") == ["Fe", "Ni", "Cr", "FeNi"]
    assert [T.get_index_pc("LIQUID", "FeNi"), T.get_index_pc(2, 1)] == [3, 1]
    assert T.get_name_pc("GAS", 1) == "Ni(g)"
    for ph, pc in (("GAS", "Fe"), ("LIQUID", -1), ("LIQUID", 4), ("Fe(s)", 1)):
        with pytest.raises(KeyError) as missing:
            T.get_index_pc(ph, pc)
        assert missing.value.args == (pc,)


def test_constituent_masses_follow_the_amount_unit(f, T):
    assert T.get_mm_pcs() == [1.0] * 10 and T.get_mm_pc("LIQUID", "FeNi") == 1.0
    f.Units.set_A_unit(AmountUnit.gram)
    assert T.get_mm_pcs_in_ph("GAS") == [FE, NI]
    assert T.get_mm_pc("LIQUID", 3) == pytest.approx(FE + NI, rel=1e-12)
    f.Units.set_A_unit(AmountUnit.kg)
    assert T.get_mm_pc(0, "Ni(g)") == pytest.approx(NI / 1000.0, rel=1e-12)
    assert T.get_y_sc_pc("LIQUID", "FeNi", "Ni") == pytest.approx(NI / (FE + NI), rel=1e-12)


def test_constituent_stoichiometries(T):
    assert T.get_stoich_pcs() == ROWS
    assert T.get_stoich_pc("LIQUID", "FeNi") == [1.0, 1.0, 0.0]
    assert T.get_stoich_pc("LIQUID", "FeNi", scs=["Cr", "Ni"]) == [0.0, 1.0]
    assert T.get_stoich_pc("LIQUID", "FeNi", scs=[1, 1]) == [1.0, 1.0]
    assert T.get_stoich_pc("LIQUID", "FeNi", scs=[]) == []
    assert T.get_stoich_pcs_in_ph("IDEAL_LIQUID", scs=["Cr"]) == [[0.0], [0.0], [1.0]]
    row = T.get_stoich_pc(2, 3)
    row[0] = 99.0
    assert T.get_stoich_pc(2, 3) == [1.0, 1.0, 0.0]
    with pytest.raises(KeyError):
        T.get_stoich_pc(2, 3, scs=["Fe", "Co"])


def test_density_estimates(T):
    estimates = T.get_density_estimate_pcs()
    assert len(estimates) == T.get_count_pcs()
    assert T.get_density_estimate_pcs(scs=["Fe"]) == estimates
    assert T.get_density_estimate_pcs_in_ph("Fe(s)") == [estimates[-1]]
    assert T.get_density_estimate_pc("LIQUID", "FeNi") == estimates[8]
    # Pure iron, wherever it stands, has the estimate of pure iron.
    assert estimates[0] == estimates[2] == estimates[5] == estimates[9] > 0.0


def test_fractions_of_components(f, T):
    assert T.get_y_scs_pcs() == ROWS
    assert T.get_y_sc_pcs("Ni") == [row[1] for row in ROWS]
    assert T.get_y_scs_pc("LIQUID", "FeNi", scs=["Cr", 1, "Cr"]) == [0.0, 1.0, 0.0]
    assert T.get_y_scs_pc(2, 3, scs=[]) == []
    assert T.get_y_sc_pcs_in_ph("IDEAL_LIQUID", 2) == [0.0, 0.0, 1.0]
    assert T.get_y_scs_pcs_in_ph("GAS", scs=["Fe"]) == [[1.0], [0.0]]
    f.Units.set_A_unit(AmountUnit.gram)
    fe = FE / (FE + NI)
    assert T.get_y_scs_pc("LIQUID", "FeNi") == pytest.approx([fe, 1.0 - fe, 0.0], rel=1e-12)
    with pytest.raises(KeyError):
        T.get_y_sc_pc("LIQUID", "FeNi", "Co")


def test_wide_fraction_getters_go_through_the_class(T):
    class Counted(T):
        @classmethod
        def get_y_sc_pc(cls, ph, pc, sc):
            return (ph, pc, sc)

        @classmethod
        def get_count_phs(cls):
            return 2

    assert Counted.get_y_sc_pcs("Fe") == [(0, 0, "Fe"), (0, 1, "Fe"), (1, 0, "Fe"), (1, 1, "Fe"), (1, 2, "Fe")]
    assert Counted.get_y_scs_pcs(scs=["Cr"]) == [[(p, c, "Cr")] for p, c in [(0, 0), (0, 1), (1, 0), (1, 1), (1, 2)]]


# ---- statuses --------------------------------------------------------------------------------


def test_phase_statuses_reach_the_core(f, T):
    assert T.get_status_phs() == [Status.ENTERED] * 4
    T.set_status_ph("Fe(s)", Status.DORMANT)
    assert f.qvb.tqgsp(3) is Status.DORMANT and T.get_status_ph(3) is Status.DORMANT
    f.qvb.tqcsp(0, Status.ELIMINATED)  # nothing is cached: a direct change is seen
    assert T.get_status_ph("GAS") is Status.ELIMINATED
    T.set_status_phs(Status.ENTERED)
    assert T.get_status_phs() == [Status.ENTERED] * 4
    with pytest.raises(TypeError) as refused:
        T.set_status_phs("DORMANT")
    assert str(refused.value) == "Invalid status type. Status expected."
    assert T.get_status_phs() == [Status.ENTERED] * 4
    with pytest.raises(KeyError):
        T.set_status_ph("SLAG", Status.DORMANT)


def test_constituent_statuses_reach_the_core(f, T):
    T.set_status_pc("LIQUID", "Ni", Status.DORMANT)
    assert f.qvb.tqgspc(2, 1) is Status.DORMANT
    T.set_status_pc(2, 1, Status.ENTERED)
    assert T.get_status_pc("LIQUID", "Ni") is Status.ENTERED
    T.set_status_pcs_in_ph("GAS", Status.DORMANT)
    assert T.get_status_pcs_in_ph("GAS") == [Status.DORMANT] * 2 and T.get_status_ph("GAS") is Status.DORMANT
    assert T.get_status_pcs() == [Status.DORMANT] * 2 + [Status.ENTERED] * 8
    T.set_status_pcs(Status.ELIMINATED)
    assert T.get_status_pcs() == [Status.ELIMINATED] * 10
    with pytest.raises(TypeError) as refused:
        T.set_status_pcs("ENTERED")
    assert str(refused.value) == "Invalid status type. Status expected."
    assert T.get_status_pcs() == [Status.ELIMINATED] * 10


def test_a_refused_status_change_stops_the_loop_where_it_is(f):
    T = f.ThermochemicalSystem
    T.load(SUBLATTICES)  # SPINEL, SUBST, NiO; the core refuses changes within SUBST
    with pytest.raises(QuorvinError) as refused:
        T.set_status_pcs(Status.DORMANT)
    assert refused.value.number == 309
    assert T.get_status_pcs_in_ph("SPINEL") == [Status.DORMANT] * 6
    assert T.get_status_pcs_in_ph("SUBST") == [Status.ENTERED] * 4
    assert T.get_status_pc("NiO", 0) is Status.ENTERED
