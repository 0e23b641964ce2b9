"""EquilibriumCalculation end to end against the core: conditions, getters, result records, listing capture."""

import math
import os
from importlib.resources import files

import pytest

from quorvinvesk import _capture
from quorvinvesk.core import (
    AmountUnit,
    ConditionVariable,
    EnergyUnit,
    IoOption,
    QuorvinError,
    QuorvinPyError,
    ResultVariable,
    TemperatureUnit,
    VolumeEstimateSetting,
    VolumeUnit,
)

import certificate

DATA_FILE = files("quorvinvesk") / "data" / "carbon_hydrogen_oxygen.dat"
R = 8.31451  # J/(mol K), the gas constant of the core
R_DM3_BAR = 0.0831451  # dm3 bar/(mol K)


def gibbs_from_file(name, T):
    """G(T) of a species worked out from the coefficient line of the bundled data-file."""
    lines = DATA_FILE.read_text().splitlines()
    k = [line.strip() for line in lines].index(name)
    _, a, b, c, d, e, f = (float(v) for v in lines[k + 2].split())
    return a + b * T + c * T * math.log(T) + d * T**2 + e * T**3 + f / T


@pytest.fixture
def eq(system_state_restored):
    friendly = system_state_restored
    friendly.ThermochemicalSystem.load(str(DATA_FILE))
    return friendly.EquilibriumCalculation


@pytest.fixture
def boudouard(eq):
    """2 mol C and 2 mol O at 1000 K and 1 bar: graphite in excess, CO and CO2 in the gas."""
    eq.set_eq_T(1000.0)
    eq.set_eq_P(1.0)
    eq.set_IA_sc("C", 2.0)
    eq.set_IA_sc("O", 2.0)
    eq.calculate_eq()
    return eq


SYSTEM_GETTERS = ["P", "VT", "T", "A", "Cp", "H", "S", "G", "V", "CpM", "HM", "SM", "GM", "VM"]


# ---- refusals before a load and before a calculation ---------------------------------------


def test_system_getters_refuse_with_104_before_a_load(friendly):
    friendly.qvb.tqini()
    for name in SYSTEM_GETTERS:
        with pytest.raises(QuorvinError) as caught:
            getattr(friendly.EquilibriumCalculation, "get_eq_" + name)()
        assert caught.value.number == 104, name


def test_cache_getters_raise_type_error_while_no_cache_exists(friendly, monkeypatch):
    monkeypatch.setattr(friendly.base._caches, "_phs_cache", None)
    monkeypatch.setattr(friendly.base._caches, "_scs_cache", None)
    calc = friendly.EquilibriumCalculation
    for call in (
        lambda: calc.get_eq_A_ph(0),
        lambda: calc.get_eq_A_pcs(),
        lambda: calc.get_eq_A_sc(0),
        lambda: calc.set_eq_A_ph(0, 1.0),
        lambda: calc.set_IA_sc("C", 1.0),
    ):
        with pytest.raises(TypeError):
            call()


ONE_VALUE_CALLS = [
    ("system T", lambda c: c.get_eq_T()),
    ("component", lambda c: c.get_eq_MU_sc("O")),
    ("component list", lambda c: c.get_eq_A_scs()),
    ("component in phase", lambda c: c.get_eq_X_sc_in_ph("GAS", "C")),
    ("fractions in phases", lambda c: c.get_eq_X_scs_in_phs()),
    ("phase", lambda c: c.get_eq_G_ph("GAS")),
    ("phase list", lambda c: c.get_eq_A_phs()),
    ("constituent", lambda c: c.get_eq_IA_pc("GAS", "CO")),
    ("constituents of a phase", lambda c: c.get_eq_AC_pcs_in_ph(0)),
    ("all constituents", lambda c: c.get_eq_VM_pcs()),
    ("result record", lambda c: c.get_result_object()),
]


@pytest.mark.parametrize("label, call", ONE_VALUE_CALLS, ids=[c[0] for c in ONE_VALUE_CALLS])
def test_results_refused_with_517_before_a_calculation(eq, label, call):
    with pytest.raises(QuorvinError) as caught:
        call(eq)
    assert caught.value.number == 517


@pytest.mark.parametrize("label, call", ONE_VALUE_CALLS, ids=[c[0] for c in ONE_VALUE_CALLS])
def test_results_refused_with_517_after_a_failed_calculation(boudouard, label, call):
    boudouard.remove_eq_conditions_IA()
    with pytest.raises(QuorvinError) as caught:
        boudouard.calculate_eq()
    assert caught.value.number == 508  # no incoming amounts
    with pytest.raises(QuorvinError) as caught:
        call(boudouard)
    assert caught.value.number == 517


def test_failed_calculation_leaves_the_timing_running_and_gives_an_error_record(boudouard):
    boudouard.remove_eq_conditions_IA()
    with pytest.raises(QuorvinError):
        boudouard.calculate_eq(return_result=True)
    assert boudouard.t_start is not None and boudouard.t_end is None and boudouard.dt is None
    with pytest.raises(QuorvinError):
        boudouard.get_eq_T()
    record = boudouard.get_result_object(error=True)
    assert record.error == {"number": 517, "message": record.error["message"]}
    assert "TQGETR" in record.error["message"]
    assert record.P is None and record.phs == {} and record.IAs == []
    assert "T = 1000" in record.str_inputs
    assert record.t_start is not None and record.t_end is None and record.dt is None


# ---- the equilibrium against a closed form -----------------------------------------------------


def test_boudouard_equilibrium_matches_the_closed_form(boudouard):
    T = 1000.0
    dG = 2 * gibbs_from_file("CO", T) - gibbs_from_file("CO2", T) - gibbs_from_file("C(graphite)", T)
    K = math.exp(-dG / (R * T))
    # x_CO^2 / x_CO2 = K at 1 bar with x_CO + x_CO2 = 1 (O2 is below 1e-20).
    x_co = (-K + math.sqrt(K * K + 4 * K)) / 2
    calc = boudouard
    assert calc.get_eq_A_pc("GAS", "CO") / calc.get_eq_A_ph("GAS") == pytest.approx(x_co, rel=1e-7)
    assert calc.get_eq_AC_pc("GAS", "CO2") == pytest.approx(1 - x_co, rel=1e-6)
    # Mass balance: 2 O in CO and CO2, 2 C in them and in graphite.
    n_co, n_co2 = calc.get_eq_A_pc("GAS", "CO"), calc.get_eq_A_pc("GAS", "CO2")
    assert n_co + 2 * n_co2 == pytest.approx(2.0, rel=1e-9)
    assert n_co + n_co2 + calc.get_eq_A_ph("C(graphite)") == pytest.approx(2.0, rel=1e-9)
    assert calc.get_eq_AC_ph("C(graphite)") == pytest.approx(1.0, rel=1e-9)
    certificate.assert_certified([2.0, 0.0, 2.0])  # C, H, O
    # The file's data against the tabulated constants: log Kf(CO) 10.459, log Kf(CO2) 20.677 at 1000 K.
    assert K == pytest.approx(10 ** (2 * 10.459 - 20.677), rel=0.05)


def test_gas_volume_and_densities_follow_the_ideal_gas_law(boudouard, friendly, monkeypatch):
    monkeypatch.setattr(boudouard, "_density_config", VolumeEstimateSetting.NEVER)
    calc = boudouard
    n_gas = calc.get_eq_A_ph("GAS")
    # The core's volumes are pressure derivatives by finite difference: agreement to 1e-6.
    assert calc.get_eq_V_ph("GAS") == pytest.approx(n_gas * R_DM3_BAR * 1000.0, rel=1e-6)
    co = calc.get_result_object().phs["GAS"].pcs["CO"]
    mass_per_mol = 12.011 + 15.999
    assert co.rho == pytest.approx(mass_per_mol / (R_DM3_BAR * 1000.0 * 1000.0), rel=1e-6)  # g/cm3


# ---- getters against each other --------------------------------------------------------------


def test_list_getters_equal_the_single_getters(boudouard, friendly):
    calc = boudouard
    ts = friendly.ThermochemicalSystem
    names_ph = ts.get_name_phs()
    names_sc = ts.get_name_scs()
    for q in ["A", "AC", "MU", "Cp", "H", "S", "G", "V", "CpM", "HM", "SM", "GM", "VM"]:
        values = getattr(calc, "get_eq_%s_phs" % q)()
        assert len(values) == len(names_ph)
        for i, name in enumerate(names_ph):
            assert values[i] == getattr(calc, "get_eq_%s_ph" % q)(i) == getattr(calc, "get_eq_%s_ph" % q)(name)
    for q in ["A", "IA", "AC", "MU", "Cp", "H", "S", "G", "V", "CpM", "HM", "SM", "GM", "VM"]:
        flat = getattr(calc, "get_eq_%s_pcs" % q)()
        assert len(flat) == ts.get_count_pcs()
        expected = []
        for ph in names_ph:
            in_ph = getattr(calc, "get_eq_%s_pcs_in_ph" % q)(ph)
            assert in_ph == [getattr(calc, "get_eq_%s_pc" % q)(ph, pc) for pc in ts.get_name_pcs_in_ph(ph)]
            expected += in_ph
        assert flat == expected
    for q in ["A", "AC", "MU", "X"]:
        values = getattr(calc, "get_eq_%s_scs" % q)()
        assert values == [getattr(calc, "get_eq_%s_sc" % q)(name) for name in names_sc]
        assert values == [getattr(calc, "get_eq_%s_sc" % q)(i) for i in range(len(names_sc))]
    for q in ["A", "X"]:
        by_phase = getattr(calc, "get_eq_%s_scs_in_phs" % q)()
        assert list(by_phase) == names_ph
        for ph in names_ph:
            assert by_phase[ph] == [getattr(calc, "get_eq_%s_sc_in_ph" % q)(ph, sc) for sc in names_sc]
    assert calc.get_eq_A() == pytest.approx(sum(calc.get_eq_A_phs()), rel=1e-12)


def test_minus_one_selects_nothing_at_this_level(boudouard):
    for call in (
        lambda: boudouard.get_eq_A_ph(-1),
        lambda: boudouard.get_eq_A_sc(-1),
        lambda: boudouard.get_eq_A_pc("GAS", -2),
    ):
        with pytest.raises(KeyError):
            call()


# ---- units -----------------------------------------------------------------------------------


def test_unit_changes_convert_the_results_of_the_same_calculation(boudouard, friendly):
    calc, units = boudouard, friendly.Units
    T = calc.get_eq_T()
    n_co = calc.get_eq_A_pc("GAS", "CO")
    V = calc.get_eq_V_ph("GAS")
    G = calc.get_eq_G()
    units.set_T_unit(TemperatureUnit.C)
    units.set_A_unit(AmountUnit.gram)
    units.set_V_unit(VolumeUnit.cm3)
    units.set_E_unit(EnergyUnit.cal)
    assert calc.get_eq_T() == pytest.approx(T - 273.15, rel=1e-12)
    assert calc.get_eq_A_pc("GAS", "CO") == pytest.approx(n_co * (12.011 + 15.999), rel=1e-9)
    assert calc.get_eq_V_ph("GAS") == pytest.approx(V * 1000.0, rel=1e-9)
    assert calc.get_eq_G() == pytest.approx(G / 4.184, rel=1e-9)


def test_result_record_in_gram_keeps_molar_volumes_per_mol_and_restores_units(boudouard, friendly):
    friendly.Units.set_A_unit(AmountUnit.gram)
    before = friendly.Units.get()
    record = boudouard.get_result_object()
    assert friendly.Units.get() == before
    assert record.VM == pytest.approx(record.V / _total_mol(boudouard, friendly), rel=1e-12)
    graphite = record.phs["C(graphite)"]
    assert graphite.X == pytest.approx(graphite.A / record.A, rel=1e-12)  # a mass fraction under gram


def _total_mol(calc, friendly):
    unit = friendly.qvb.tqgsu(friendly.Quantity.Amount)
    friendly.qvb.tqcsu(friendly.Quantity.Amount, AmountUnit.mol)
    try:
        return calc.get_eq_A()
    finally:
        friendly.qvb.tqcsu(friendly.Quantity.Amount, unit)


# ---- the result record under each density setting ---------------------------------------------


@pytest.mark.parametrize("setting", list(VolumeEstimateSetting), ids=lambda s: s.name)
def test_result_record_under_each_density_setting(boudouard, monkeypatch, setting):
    monkeypatch.setattr(boudouard, "_density_config", setting)
    calc = boudouard
    record = calc.get_result_object()
    gas, graphite = record.phs["GAS"], record.phs["C(graphite)"]
    core_gas_V = calc.get_eq_V_ph("GAS")
    # Graphite has no molar volume in the data-file: the core reports 0 and only the estimate has one.
    assert calc.get_eq_V_ph("C(graphite)") == 0.0
    rho_graphite = graphite.pcs["C(graphite)"].rho_estimated
    assert rho_graphite > 0.0
    V_graphite_estimated = graphite.A * 12.011 / rho_graphite / 1000.0  # dm3
    assert graphite.V_estimated == pytest.approx(V_graphite_estimated, rel=1e-9)
    assert graphite.VM_estimated == pytest.approx(12.011 / rho_graphite / 1000.0, rel=1e-9)
    if setting == VolumeEstimateSetting.ALWAYS:
        assert gas.is_rho_estimated and graphite.is_rho_estimated
        assert gas.V == gas.V_estimated and gas.rho == gas.rho_estimated
        assert record.is_rho_estimated
        assert record.V == pytest.approx(gas.V_estimated + graphite.V_estimated, rel=1e-12)
    elif setting == VolumeEstimateSetting.IFMISSING:
        # CO and CO2 keep the core's volumes; the trace of O2 has none after re-equilibration at
        # fixed element amounts (its fraction goes as 1/P), so it is estimated, and the gas with it.
        assert graphite.is_rho_estimated
        assert not gas.pcs["CO"].is_rho_estimated and not gas.pcs["CO2"].is_rho_estimated
        assert gas.is_rho_estimated == any(pc.is_rho_estimated for pc in gas.pcs.values())
        assert gas.V == core_gas_V
        assert graphite.V == graphite.V_estimated and graphite.rho == rho_graphite
        assert record.is_rho_estimated
        assert record.V == pytest.approx(core_gas_V + V_graphite_estimated, rel=1e-12)
    else:
        assert not gas.is_rho_estimated and not graphite.is_rho_estimated
        assert gas.V == core_gas_V and graphite.V == 0.0 and graphite.rho == 0.0
        assert not record.is_rho_estimated
        assert record.V == calc.get_eq_V()  # the core's volume when nothing is estimated
    assert record.VM == pytest.approx(record.V / record.A, rel=1e-12)  # amounts in mol here


def test_result_record_system_values_and_states(boudouard):
    calc = boudouard
    record = calc.get_result_object()
    assert (record.T, record.P, record.A, record.G) == (
        calc.get_eq_T(),
        calc.get_eq_P(),
        calc.get_eq_A(),
        calc.get_eq_G(),
    )
    assert list(record.scs) == ["C", "H", "O"]
    assert list(record.phs) == ["GAS", "C(graphite)"]
    assert [p.name for p in record.get_stable_phases()] == ["GAS", "C(graphite)"]
    # X of a component is relative to the elements' total: 2 C and 2 O of 4 mol.
    assert record.scs["C"].X == pytest.approx(0.5) and record.scs["H"].X == 0.0
    assert math.isnan(record.scs["H"].AC) and math.isnan(record.scs["H"].MU)
    h2 = record.phs["GAS"].pcs["H2"]
    assert h2.A == 0.0 and h2.Cp == 0.0 and h2.V_estimated == 0.0
    assert record.phs["GAS"].scs["O"].A == pytest.approx(2.0, rel=1e-9)
    assert record.units["T"] == TemperatureUnit.K
    assert record.dt == pytest.approx(calc.dt) and record.t_end is not None


# ---- incoming amounts -----------------------------------------------------------------------


def test_incoming_amount_list_order_and_filter(boudouard, friendly, monkeypatch):
    amounts = {(0, 3): 1.5, (0, 1): 0.5, (1, 0): 2.0, (-1, 2): 4.0, (-1, 0): 0.0, (0, 2): float("nan")}
    real = friendly.qvb.tqgetr

    def tqgetr(option, indexp=-1, index=-1):
        if option is ResultVariable.IA:
            return amounts.get((indexp, index), 0.0)
        return real(option, indexp, index)

    monkeypatch.setattr(friendly.qvb, "tqgetr", tqgetr)
    entries = boudouard.get_result_object().IAs
    described = [(e.ph, e.pc, e.A) if hasattr(e, "pc") else (e.sc, e.A) for e in entries]
    assert described == [("GAS", "O2", 0.5), ("GAS", "CO", 1.5), ("C(graphite)", "C(graphite)", 2.0), ("O", 4.0)]


def test_incoming_amount_list_from_the_core(eq):
    eq.set_eq_T(1000.0)
    eq.set_IA_sc("C", 2.0)
    eq.set_IA_pc("GAS", "O2", 1.0)
    entries = eq.calculate_eq(return_result=True).IAs
    assert [(e.ph, e.pc, e.A) for e in entries[:1]] == [("GAS", "O2", 1.0)]
    assert [(e.sc, e.A) for e in entries[1:]] == [("C", 2.0), ("O", 2.0)]


def test_error_record_of_the_absolute_class_is_returned_unchanged(boudouard):
    record = boudouard.calculate_eq(return_result=True, error=True)
    assert set(record.error) == {"number", "message"}
    assert record.IAs == [] and record.V is None and record.str_inputs


# ---- conditions ---------------------------------------------------------------------------------


def _recording_class(friendly):
    calls = []

    class Recording(friendly.EquilibriumCalculation):
        @classmethod
        def _set_eq_condition_sc(cls, variable, sc, value):
            calls.append((variable, sc, value))
            return len(calls)

    return Recording, calls


def test_set_IA_cfs_in_mol_and_in_gram(eq, friendly):
    Recording, calls = _recording_class(friendly)
    assert Recording.set_IA_cfs(["CH4", "H2O", "CO"], [2.0, 1.0]) == [1, 2, 3]
    assert calls == [
        (ConditionVariable.IA, "C", 2.0),
        (ConditionVariable.IA, "H", 10.0),
        (ConditionVariable.IA, "O", 1.0),
    ]
    calls.clear()
    friendly.Units.set_A_unit(AmountUnit.gram)
    Recording.set_IA_cfs(["CO2"], [44.0])
    M = 12.011 + 2 * 15.999
    assert [c[1] for c in calls] == ["C", "H", "O"]
    assert calls[0][2] == pytest.approx(44.0 * 12.011 / M, rel=1e-12)
    assert calls[1][2] == 0
    assert calls[2][2] == pytest.approx(44.0 * 2 * 15.999 / M, rel=1e-12)


def test_set_IA_cfs_refuses_other_types_and_unknown_elements(eq):
    with pytest.raises(TypeError, match="Argument 'cfs' has incorrect type \\(expected list, got tuple\\)"):
        eq.set_IA_cfs(("CO",), [1.0])
    with pytest.raises(KeyError):
        eq.set_IA_cfs(["FeO"], [1.0])


# Formulas as chemists write them, in the C-H-O system: component amounts (C, H, O) per formula
# amount 1, or the error expected.
@pytest.mark.parametrize(
    "formula, expected",
    [
        ("C2H2O4*2H2O", (2, 6, 6)),
        ("C2H2O4\u00b72H2O", (2, 6, 6)),
        ("C2H2O4.2H2O", (2, 6, 6)),  # the two sides share H and O: an adduct
        ("CH4.2H2O", (1, 8, 2)),
        ("CO.H2O", (1, 2, 2)),
        ("C1.5O2", (1.5, 0, 2)),  # after a subscript of 1 the dot is a decimal point
        ("C0.5H2O", (0.5, 2, 1)),
        ("C2.5O3", ValueError("C 2.5, O 3.*C 2, O 15")),  # either reading: refused with both
        ("Fe2O3", KeyError("'Fe2O3' names Fe, which is not a system component")),
        ("CuSO4*5H2O", KeyError("names Cu, which is not a system component")),
    ],
)
def test_set_IA_cfs_reads_adducts_and_decimal_subscripts(eq, friendly, formula, expected):
    Recording, calls = _recording_class(friendly)
    if isinstance(expected, Exception):
        with pytest.raises(type(expected), match=str(expected.args[0])):
            Recording.set_IA_cfs([formula], [1.0])
        assert calls == []
        return
    Recording.set_IA_cfs([formula], [1.0])
    assert [(c[1], c[2]) for c in calls] == list(zip(("C", "H", "O"), expected))


def test_condition_setters_by_name_and_index_and_their_errors(eq):
    assert eq.set_IA_sc("O", 1.0) == eq.set_IA_sc(2, 3.0)
    assert eq.set_IA_pc("GAS", "CO", 1.0) == eq.set_IA_pc(0, 3, 2.0)
    assert eq.set_eq_T(1000) == 54
    with pytest.raises(QuorvinPyError, match="^System component '99' does not exist.$"):
        eq.set_IA_sc(99, 1.0)
    with pytest.raises(QuorvinPyError, match="^Phase 'LIQUID' does not exist.$"):
        eq.set_IA_pc("LIQUID", "CO", 1.0)
    with pytest.raises(QuorvinPyError, match="^Phase constituent 'C\\(graphite\\)' of phase 'GAS' does not exist.$"):
        eq.set_eq_AC_pc("GAS", "C(graphite)", 1.0)
    with pytest.raises(TypeError, match="Invalid variable type. ConditionVariable expected."):
        eq._set_eq_condition_sc("IA", "C", 1.0)
    with pytest.raises(TypeError, match="Invalid variable type. ConditionVariable expected."):
        eq._set_eq_condition_ph("A", "GAS", 1.0)
    with pytest.raises(TypeError):
        eq.set_eq_T("1000")
    with pytest.raises(TypeError):
        eq.set_IA_sc("C", "1.0")


def test_removers_work_before_a_load(friendly):
    friendly.qvb.tqini()
    assert friendly.EquilibriumCalculation.remove_eq_conditions_IA() is None
    assert friendly.EquilibriumCalculation.remove_eq_conditions_all() is None


def test_removing_a_condition_changes_the_next_equilibrium(boudouard):
    number = boudouard.set_IA_sc("H", 1.0)
    boudouard.calculate_eq()
    assert boudouard.get_eq_A_sc("H") == pytest.approx(1.0, rel=1e-9)
    boudouard.remove_eq_condition(float(number) + 0.5)  # truncated to the number
    boudouard.calculate_eq()
    assert boudouard.get_eq_A_sc("H") == 0.0


# ---- timing ---------------------------------------------------------------------------------


def test_calculate_eq_times_on_its_own_class(eq, friendly):
    base = friendly.EquilibriumCalculationBase
    before = (base.t_start, base.t_end, base.dt)
    eq.set_IA_sc("C", 1.0)
    assert eq.calculate_eq() is None
    assert eq.dt == eq.t_end - eq.t_start
    assert (base.t_start, base.t_end, base.dt) == before


# ---- listing capture and restoring after failures ----------------------------------------------


def test_settings_listing_is_captured_and_its_file_removed(boudouard, friendly, monkeypatch):
    names = []
    real = _capture.NamedTemporaryFile

    def recording(*args, **kwargs):
        handle = real(*args, **kwargs)
        names.append(handle.name)
        return handle

    monkeypatch.setattr(_capture, "NamedTemporaryFile", recording)
    text = boudouard.get_str_inputs()
    assert " T = 1000.00000000 K\n" in text and "\r" not in text
    assert friendly.qvb.tqgio(IoOption.LIST) == 6
    assert len(names) == 1 and not os.path.exists(names[0])


def test_capture_text_that_is_not_utf8_is_read(friendly, tmp_path):
    path = tmp_path / "capture"
    path.write_bytes(b"Gleichgewichtsberechnung f\xfcr\r\nPhase\rB\n")
    assert _capture._read_capture(str(path)) == "Gleichgewichtsberechnung f\u00fcr\nPhase\nB\n"


def test_list_unit_and_file_restored_when_the_listing_call_fails(boudouard, friendly, monkeypatch):
    names = []
    real = _capture.NamedTemporaryFile

    def recording(*args, **kwargs):
        handle = real(*args, **kwargs)
        names.append(handle.name)
        return handle

    def failing_show():
        raise QuorvinError(999, "injected")

    monkeypatch.setattr(_capture, "NamedTemporaryFile", recording)
    monkeypatch.setattr(friendly.qvb, "tqshow", failing_show)
    with pytest.raises(QuorvinError, match="injected"):
        boudouard.get_result_object()
    assert friendly.qvb.tqgio(IoOption.LIST) == 6
    assert names and not os.path.exists(names[0])


@pytest.mark.parametrize("failing_unit", [AmountUnit.gram, AmountUnit.mol], ids=["in gram", "in mol"])
def test_units_restored_when_a_query_fails_inside_a_unit_switch(boudouard, friendly, monkeypatch, failing_unit):
    qvb = friendly.qvb
    friendly.Units.set(A=AmountUnit.kg, V=VolumeUnit.m3)
    before = friendly.Units.get()
    real = qvb.tqgetr

    def tqgetr(option, indexp=-1, index=-1):
        if option is ResultVariable.A and qvb.tqgsu(friendly.Quantity.Amount) == failing_unit:
            raise QuorvinError(999, "injected")
        return real(option, indexp, index)

    monkeypatch.setattr(qvb, "tqgetr", tqgetr)
    with pytest.raises(QuorvinError, match="injected"):
        boudouard.get_result_object()
    assert friendly.Units.get() == before
    assert qvb.tqgio(IoOption.LIST) == 6


def test_printed_result_table(boudouard, friendly, capsys):
    if not hasattr(friendly.qvb, "tqcel"):
        with pytest.raises(NotImplementedError):
            boudouard.calculate_eq(print_results=True)
        return
    boudouard.calculate_eq(print_results=True)
    assert "C(graphite)" in capsys.readouterr().out
    assert friendly.qvb.tqgio(IoOption.LIST) == 6


def test_zero_mass_constituent_gets_no_estimated_molar_volume(eq, friendly, monkeypatch):
    # As an electron constituent would be: positive amount, no mass, no density estimate.
    calc = eq
    calc.set_IA_sc("C", 1.0)
    calc.calculate_eq()
    monkeypatch.setitem(friendly.base._caches._phs_cache[1]["pcs"][0], "mm_g", 0.0)
    monkeypatch.setitem(friendly.base._caches._phs_cache[1]["pcs"][0], "rho_estimated", 0.0)
    real = friendly.qvb.tqgetr

    def tqgetr(option, indexp=-1, index=-1):
        value = real(option, indexp, index)
        if (
            option is ResultVariable.A
            and (indexp, index) == (1, 0)
            and friendly.qvb.tqgsu(friendly.Quantity.Amount) == AmountUnit.gram
        ):
            return 0.0
        return value

    monkeypatch.setattr(friendly.qvb, "tqgetr", tqgetr)
    states = calc._get_result_ph_pcs(1, 1.0)
    assert states["C(graphite)"].VM_estimated == 0.0 and states["C(graphite)"].V_estimated == 0.0


# ---- the demonstration job ------------------------------------------------------------------------


def test_demo_prints_the_table_and_an_equilibrium_summary(eq, friendly, capsys):
    from quorvinvesk import demo

    demo.main()
    out = capsys.readouterr().out
    assert "Stable phases at 1000.00 K and 1 bar:" in out
    assert "  C(graphite) " in out
    # With graphite stable: CH4 = C + 2 H2 and CO2 + C = 2 CO hold in the gas at 1 bar.
    T = 1000.0
    x = dict(zip(friendly.ThermochemicalSystem.get_name_pcs_in_ph("GAS"), eq.get_eq_AC_pcs_in_ph("GAS")))
    G = {name: gibbs_from_file(name, T) for name in ("CH4", "H2", "CO", "CO2", "C(graphite)")}
    K_methane = math.exp(-(G["C(graphite)"] + 2 * G["H2"] - G["CH4"]) / (R * T))
    K_boudouard = math.exp(-(2 * G["CO"] - G["CO2"] - G["C(graphite)"]) / (R * T))
    assert x["H2"] ** 2 / x["CH4"] == pytest.approx(K_methane, rel=1e-5)
    assert x["CO"] ** 2 / x["CO2"] == pytest.approx(K_boudouard, rel=1e-5)
    # 1 mol CH4 + 1 mol H2O: 1 C, 6 H, 1 O.
    assert eq.get_eq_A_scs() == pytest.approx([1.0, 6.0, 1.0], rel=1e-9)
