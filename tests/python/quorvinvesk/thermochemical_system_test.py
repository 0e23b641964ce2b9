"""ThermochemicalSystem: loading a data-file, the caches it builds and the configuration records.

gas_liquid_magnetic.dat: components Fe (55.845 g/mol), Ni (58.6934), Cr (51.9961); phases GAS (Fe(g),
Ni(g)), IDEAL_LIQUID (Fe(l), Ni(l), Cr(l)), LIQUID (Fe, Ni, Cr, FeNi; RKMPM) and the pure Fe(s).
Files that show one fault are written by `write_system` from a small template.
"""

import math
from pathlib import Path

import pytest

from quorvinvesk.core import (
    AmountUnit,
    Composition,
    ConfigurationOption,
    PhaseConfig,
    PhaseConstituentConfig,
    QuorvinError,
    QuorvinPyError,
    SolutionModel,
    SystemComponentConfig,
    ThermochemicalSystemConfig,
)
from quorvinvesk.density import estimate_density_composition

DATA = Path(__file__).resolve().parents[2] / "data"
MAGNETIC = DATA / "gas_liquid_magnetic.dat"
CARBON = DATA / "ideal_gas_pure_solids.dat"
ELECTRONS = Path(__file__).resolve().parents[1] / "data" / "copper_electrons.dat"
FE, NI, CR = 55.845, 58.6934, 51.9961

# Two components, one liquid of three constituents, two pure phases; every name can be replaced.
TEMPLATE = """{title:<80}
2 2 0 3 2
{sc0:<25}{sc1}
63.546 {mm1}
6 1 2 3 4 5 6
0
{ph}
IDMX
{pc0}
1 1 1.0 0.0
3000.0 5194.3 120.9 -24.1 0.0 0.0 0.0
{pc1}
1 1 1.0 0.0
3000.0 5194.3 120.9 -24.1 0.0 0.0 0.0
{pc2}
1 1 0.0 1.0
3000.0 5194.3 120.9 -24.1 0.0 0.0 0.0
{pure0}
1 1 1.0 0.0
3200.0 -7770.5 130.5 -24.1 -0.00266 1.3E-7 52478.0
{pure1}
1 1 1.0 0.0
3200.0 -7770.5 130.5 -24.1 -0.00266 1.3E-7 52478.0
"""
NAMES = dict(
    title="Copper and oxygen",
    sc0="Cu",
    sc1="O",
    mm1="15.9994",
    ph="LIQUID",
    pc0="Cu(l)",
    pc1="Cu2(l)",
    pc2="O(l)",
    pure0="Cu(s)",
    pure1="Cu(s2)",
)


@pytest.fixture
def write_system(tmp_path):
    def write(name="system.dat", **changes):
        path = tmp_path / name
        path.write_text(TEMPLATE.format(**dict(NAMES, **changes)))
        return path

    return write


@pytest.fixture
def f(no_system_loaded, monkeypatch):
    """The friendly module with no data-file loaded, whatever earlier tests left."""
    friendly = no_system_loaded
    monkeypatch.setattr(friendly.ThermochemicalSystem, "ts", None)
    friendly.qvb.tqini()
    return friendly


def snapshot(f):
    T = f.ThermochemicalSystem
    return (T.current_file_path, T.ts, f.base._caches._cache, f.base._caches._scs_cache, f.base._caches._phs_cache)


def assert_no_system(f):
    """After a refused load: the package's caches, its record and the core all hold no system."""
    assert snapshot(f) == (None, None, None, None, None)
    with pytest.raises(QuorvinError) as refused:
        f.qvb.tqnosc()
    assert refused.value.number == 104
    assert f.qvb.tqgio(f.IoOption.ERROR) == 0  # messages are still kept, not printed


# ---- loading ---------------------------------------------------------------------------------


def test_load_reads_the_file_and_resets_the_units(f):
    T = f.ThermochemicalSystem
    f.Units.set()  # atm, m3, C, kWh, kg
    assert T.load(str(MAGNETIC)) is None
    assert T.current_file_path == MAGNETIC and isinstance(T.current_file_path, Path)
    assert f.Units.get_A_unit() is AmountUnit.mol and f.Units.get() == T.ts.units
    assert T.get_name_phs() == ["GAS", "IDEAL_LIQUID", "LIQUID", "Fe(s)"]
    by_text = T.ts
    T.load(MAGNETIC)
    assert isinstance(T.current_file_path, Path) and T.ts == by_text and T.ts is not by_text


def test_a_missing_file_changes_nothing(f, tmp_path):
    f.ThermochemicalSystem.load(MAGNETIC)
    before = snapshot(f)
    missing = tmp_path / "missing.dat"
    with pytest.raises(FileNotFoundError) as raised:
        f.ThermochemicalSystem.load(missing)
    assert isinstance(raised.value, FileExistsError)
    assert str(raised.value) == f"{missing} does not exist"
    assert snapshot(f) == before and all(a is b for a, b in zip(snapshot(f), before))
    assert f.qvb.tqnosc() == 3  # the core still holds the loaded file


@pytest.mark.parametrize("name", ["system.txt", "system.DAT", "system"])
def test_another_suffix_is_refused_before_the_core_is_touched(f, write_system, name):
    f.ThermochemicalSystem.load(MAGNETIC)
    before = snapshot(f)
    with pytest.raises(ValueError) as raised:
        f.ThermochemicalSystem.load(write_system(name))
    assert ".dat" in str(raised.value)
    assert all(a is b for a, b in zip(snapshot(f), before))
    assert f.qvb.tqnosc() == 3 and f.qvb.tqgnp(2) == "LIQUID"


def test_an_unreadable_file_keeps_the_core_error_number(f, tmp_path):
    broken = tmp_path / "broken.dat"
    broken.write_text("This is no data-file\n1 x\n")
    f.qvb.tqopna(broken, 10)
    try:
        with pytest.raises(QuorvinError) as direct:
            f.qvb.tqrfil()
    finally:
        f.qvb.tqclos(10)

    f.ThermochemicalSystem.load(MAGNETIC)
    with pytest.raises(QuorvinError) as raised:
        f.ThermochemicalSystem.load(broken)
    assert raised.value.number == direct.value.number
    assert str(raised.value) == f"Error {direct.value.number}: {direct.value.message}\n{broken}"
    assert_no_system(f)  # neither the old file nor the refused one
    # Unit 10 was closed: the next load opens it again.
    f.ThermochemicalSystem.load(CARBON)
    assert f.ThermochemicalSystem.get_name_scs() == ["C", "O"]


@pytest.mark.parametrize("path, calls", [(ELECTRONS, [(ConfigurationOption.E,)]), (MAGNETIC, [])])
def test_an_electron_component_sets_option_e_once(f, monkeypatch, path, calls):
    made = []
    real = f.qvb.tqconf
    monkeypatch.setattr(f.qvb, "tqconf", lambda *args, **kwargs: made.append(args) or real(*args, **kwargs))
    f.ThermochemicalSystem.load(path)
    assert made == calls


def test_a_duplicate_phase_stops_the_cache_build(f, write_system):
    T = f.ThermochemicalSystem
    T.load(MAGNETIC)
    path = write_system(pure1="Cu(s)")
    with pytest.raises(QuorvinPyError) as raised:
        T.load(path)
    assert str(raised.value) == (
        "A duplicate phase 'Cu(s)' was found in the thermochemical data file. It occurs at index 1 and 2. "
        "This data file cannot be used with Quorvin for Python."
    )
    assert_no_system(f)
    assert f.Units.get_A_unit() is AmountUnit.mol


def test_a_duplicate_component_stops_the_cache_build(f, write_system):
    with pytest.raises(QuorvinPyError) as raised:
        f.ThermochemicalSystem.load(write_system(sc1="Cu"))
    assert str(raised.value) == (
        "A duplicate system component 'Cu' was found in the thermochemical data file. It occurs at index 0 "
        "and 1. This data file cannot be used with Quorvin for Python."
    )
    assert_no_system(f)


def test_repeated_constituent_names_are_numbered(f, write_system):
    f.ThermochemicalSystem.load(write_system(pc1="Cu(l)", pc2="Cu(l)"))
    pcs = f.base._caches._phs_cache["LIQUID"]["pcs"]
    assert list(pcs) == ["count", 0, "Cu(l)", 1, "Cu(l)#2", 2, "Cu(l)#3"]
    assert pcs["Cu(l)#3"] is pcs[2] and pcs[2]["name"] == "Cu(l)#3"
    assert list(f.ThermochemicalSystem.ts.phs["LIQUID"].pcs) == ["Cu(l)", "Cu(l)#2", "Cu(l)#3"]


def test_a_name_repeated_after_numbering_stops_the_record_build(f, write_system):
    T = f.ThermochemicalSystem
    T.load(MAGNETIC)
    path = write_system(pc1="Cu(l)", pc2="Cu(l)#2")
    with pytest.raises(QuorvinPyError) as raised:
        T.load(path)
    assert str(raised.value) == (
        "A duplicate constituent 'Cu(l)#2' was found in phase 'LIQUID' in the thermochemical data file. "
        "It occurs at index 1 and 2. This data file cannot be used with Quorvin for Python."
    )
    assert_no_system(f)


@pytest.mark.parametrize(
    "changes, text",
    [
        ({"sc1": "count"}, "The system component 'count' at index 1 "),
        ({"ph": "names"}, "The phase 'names' at index 0 "),
        ({"pure0": "count"}, "The phase 'count' at index 1 "),
        ({"pc1": "count"}, "The constituent 'count' at index 1 of phase 'LIQUID' "),
    ],
)
def test_a_name_that_is_a_cache_key_is_refused(f, write_system, changes, text):
    with pytest.raises(QuorvinPyError) as raised:
        f.ThermochemicalSystem.load(write_system(**changes))
    assert str(raised.value).startswith(text + "has a name that Quorvin for Python reserves for its own use.")


def test_the_amount_unit_is_set_back_when_the_build_fails_in_grams(f, monkeypatch):
    T = f.ThermochemicalSystem
    T.load(MAGNETIC)
    f.Units.set_A_unit(AmountUnit.kg)
    real = f.qvb.tqstpc

    def failing_in_grams(*args):
        if f.qvb.tqgsu(f.Quantity.Amount) is AmountUnit.gram:
            raise RuntimeError("no masses today")
        return real(*args)

    monkeypatch.setattr(f.qvb, "tqstpc", failing_in_grams)
    with pytest.raises(RuntimeError):
        f.Units.set_A_unit(AmountUnit.lb)
    assert f.Units.get_A_unit() is AmountUnit.lb


# ---- caches ----------------------------------------------------------------------------------


def test_cache_shape_and_key_order(f):
    f.ThermochemicalSystem.load(MAGNETIC)
    cache, scs, phs = f.base._caches._cache, f.base._caches._scs_cache, f.base._caches._phs_cache
    assert list(cache) == ["scs", "phs"] and cache["scs"] is scs and cache["phs"] is phs
    assert list(scs) == ["count", 0, "Fe", 1, "Ni", 2, "Cr"] and scs["Ni"] is scs[1]
    assert list(scs[1]) == ["index", "name", "stoich", "mm", "mm_g"]
    assert scs[1]["stoich"] == [0.0, 1.0, 0.0] and (scs[1]["mm"], scs[1]["mm_g"]) == (1.0, NI)
    assert list(phs) == ["count", "names", 0, "GAS", 1, "IDEAL_LIQUID", 2, "LIQUID", 3, "Fe(s)"]
    assert phs["names"] == ["GAS", "IDEAL_LIQUID", "LIQUID", "Fe(s)"]
    assert [phs[i]["model"] for i in range(4)] == ["IDMX", "IDMX", "RKMPM", "PURE"]
    liquid = phs["LIQUID"]
    assert liquid is phs[2] and list(liquid) == ["index", "name", "model", "pcs"]
    assert list(liquid["pcs"]) == ["count", 0, "Fe", 1, "Ni", 2, "Cr", 3, "FeNi"]
    fe_ni = liquid["pcs"]["FeNi"]
    assert list(fe_ni) == ["index", "name", "stoich", "mm", "mm_g", "y_scs", "rho_estimated"]
    assert list(fe_ni["stoich"]) == [0, "Fe", 1, "Ni", 2, "Cr"]
    assert fe_ni["stoich"] == {0: 1.0, "Fe": 1.0, 1: 1.0, "Ni": 1.0, 2: 0.0, "Cr": 0.0}
    assert fe_ni["mm"] == 1.0 and fe_ni["mm_g"] == pytest.approx(FE + NI, rel=1e-12)
    assert fe_ni["y_scs"] == fe_ni["stoich"]  # under mol the fractions are the coefficients


def test_amount_unit_gram_gives_masses_and_mass_fractions(f):
    T = f.ThermochemicalSystem
    T.load(MAGNETIC)
    f.Units.set_A_unit(AmountUnit.gram)
    fe_ni = f.base._caches._phs_cache["LIQUID"]["pcs"]["FeNi"]
    assert fe_ni["mm"] == fe_ni["mm_g"] == pytest.approx(FE + NI, rel=1e-12)
    assert fe_ni["y_scs"]["Fe"] == pytest.approx(FE / (FE + NI), rel=1e-12)
    assert fe_ni["y_scs"][1] == pytest.approx(NI / (FE + NI), rel=1e-12)
    assert fe_ni["y_scs"]["Cr"] == 0.0
    assert T.get_mm_scs() == pytest.approx([FE, NI, CR], rel=1e-12)


def test_density_estimates_come_from_the_density_module(f, write_system):
    T = f.ThermochemicalSystem
    T.load(MAGNETIC)
    fe_ni = f.base._caches._phs_cache["LIQUID"]["pcs"]["FeNi"]
    assert fe_ni["rho_estimated"] == estimate_density_composition(Composition({"Fe": 1, "Ni": 1}), FE + NI)
    # A component that is no element is no failure: what it alone makes has no estimate.
    T.load(write_system(sc1="Qq"))
    cu = estimate_density_composition(Composition({"Cu": 1}), 63.546)
    assert T.get_density_estimate_pcs() == [cu, cu, 0.0, cu, cu]


def test_electrons_stay_out_of_the_density_composition(f, monkeypatch):
    seen = []
    real = f.estimate_density_composition
    monkeypatch.setattr(
        f.system,
        "estimate_density_composition",
        lambda composition, mm: seen.append(composition.to_dict()) or real(composition, mm),
    )
    f.ThermochemicalSystem.load(ELECTRONS)
    assert seen == [{"Cu": 1.0}, {"Cu": 1.0}, {}, {"Cu": 1.0}]
    estimates = f.ThermochemicalSystem.get_density_estimate_pcs()
    assert estimates[2] == 0.0 and estimates[1] == estimates[0] > 0.0
    assert f.base._caches._phs_cache[0]["pcs"][1]["stoich"]["e(-)"] == -1.0


def test_a_constituent_without_mass_loads(f, write_system):
    # The core refuses mass units while a constituent has no mass; no g/mol masses can be read then.
    T = f.ThermochemicalSystem
    T.load(write_system(sc1="e(-)", mm1="0.0", pc2="e(-)"))
    electron = f.base._caches._phs_cache["LIQUID"]["pcs"]["e(-)"]
    assert math.isnan(electron["mm_g"]) and electron["mm"] == 1.0
    assert T.get_density_estimate_pcs() == [0.0] * 5
    assert T.get_y_scs_pc("LIQUID", "e(-)") == [0.0, 1.0]
    assert f.Units.get_A_unit() is AmountUnit.mol


# ---- records ---------------------------------------------------------------------------------


def test_the_system_record(f):
    T = f.ThermochemicalSystem
    assert T.get_object() is None
    f.Units.set_A_unit(AmountUnit.kg)
    assert T.get_object() is None and f.base._caches._cache is None
    T.load(MAGNETIC)
    record = T.get_object()
    assert record is T.get_object() and isinstance(record, ThermochemicalSystemConfig)
    assert (record.file_path, record.md5, record.units) == (MAGNETIC, None, f.Units.get())
    assert list(record.scs) == ["Fe", "Ni", "Cr"] and record.scs["Ni"] == SystemComponentConfig(1, "Ni", 1.0)
    assert list(record.phs) == ["GAS", "IDEAL_LIQUID", "LIQUID", "Fe(s)"]
    liquid = record.phs["LIQUID"]
    assert (liquid.index, liquid.name, liquid.model) == (2, "LIQUID", SolutionModel.RKMPM)
    assert list(liquid.pcs) == ["Fe", "Ni", "Cr", "FeNi"]
    assert liquid.pcs["Cr"] == PhaseConstituentConfig(
        2, "Cr", 1.0, {"Fe": 0.0, "Ni": 0.0, "Cr": 1.0}, {"Fe": 0.0, "Ni": 0.0, "Cr": 1.0}
    )

    f.Units.set_A_unit(AmountUnit.gram)
    in_grams = T.get_object()
    assert in_grams is not record and in_grams.units["A"] is AmountUnit.gram
    assert in_grams.scs["Ni"].mm == NI and record.scs["Ni"].mm == 1.0
    assert in_grams.phs["LIQUID"].pcs["FeNi"].y_scs["Fe"] == pytest.approx(FE / (FE + NI), rel=1e-12)
    assert record.units["A"] is AmountUnit.mol


def test_records_by_name_and_by_index_agree(f):
    T = f.ThermochemicalSystem
    T.load(MAGNETIC)
    assert T.get_config_ph("LIQUID") == T.get_config_ph(2) == T.ts.phs["LIQUID"]
    assert isinstance(T.get_config_ph(2), PhaseConfig)
    assert T.get_config_pc("LIQUID", "FeNi") == T.get_config_pc(2, 3)
    assert T.get_config_pcs_in_ph(1) == list(T.ts.phs["IDEAL_LIQUID"].pcs.values())
    assert T._build_object_ph_pcs(2, None) == T.ts.phs["LIQUID"].pcs
    assert list(T._build_object_ph_pcs(2, None)) == list(T.ts.phs["LIQUID"].pcs)
    assert T.get_config_phs() == list(T.ts.phs.values())
    assert T.get_config_scs() == [T.get_config_sc(i) for i in range(3)] == list(T.ts.scs.values())
    assert T.get_config_sc("Cr") == SystemComponentConfig(2, "Cr", 1.0)


def test_a_phase_record_keeps_the_later_of_two_equal_names(f, monkeypatch):
    T = f.ThermochemicalSystem
    T.load(MAGNETIC)
    pcs = f.base._caches._phs_cache[2]["pcs"]
    monkeypatch.setitem(pcs[1], "name", "Fe")  # as if two constituents were named alike
    record = T.get_config_ph(2)
    assert list(record.pcs) == ["Fe", "Cr", "FeNi"] and record.pcs["Fe"].index == 1
