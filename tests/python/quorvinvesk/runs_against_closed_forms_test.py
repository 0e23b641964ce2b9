"""Pressure and volume targets, the pressure map, printed targets and maps, amount targets and maps
over several ranges, the step limit of amount maps, reversed map limits, the mole-fraction target
in a phase listed out of component order, and the fourteen system getters, all against values
worked out by hand.

vapour.dat: an ideal GAS of A(g) and B(g), each with G = -20.8 T ln T (J/mol: H = 20.8 T, Cp =
20.8), over the pure solids A(s) (G = -190000 + 20 T) and B(s) (G = -160000 + 20 T). With 1 mol A
and 1 mol B at 1000 K, A(s) forms when x_A P reaches the vapour pressure of A,
P_A = exp((G_A(s) - G_A(g)) / RT); B(s) only above P_A + P_B, about 1.6 bar.

ideal_eutectic.dat and reversed_liquid.dat (the same system, its LIQUID listing B(l) before A(l)):
an ideal LIQUID of A(l) and B(l) beside A(s) (Tm 1000 K, dH 10000 J) and B(s) (Tm 1200 K, dH 12000
J); the liquidus of each solid is ln x = -dH/R (1/T - 1/Tm).
"""

import math
from pathlib import Path

import pytest

from quorvinvesk.core import QuorvinPyError, TemperatureUnit

import certificate

DATA = Path(__file__).resolve().parents[1] / "data"
R = 8.31451  # J/(mol K), the gas constant of the core
R_DM3_BAR = 0.0831451  # dm3 bar/(mol K)
T0 = 1000.0
CP_GAS = 20.8


def g_gas(T):
    return -CP_GAS * T * math.log(T)


def vapour_pressure_of_A(T=T0):
    return math.exp((-190000.0 + 20.0 * T - g_gas(T)) / (R * T))


def liquidus_fraction(T, dH, Tm):
    return math.exp(-dH / R * (1.0 / T - 1.0 / Tm))


@pytest.fixture
def load(system_state_restored):
    """Loads a fixture by name; the loaded-system state is put back afterwards."""
    friendly = system_state_restored
    T = friendly.ThermochemicalSystem

    def loader(name):
        T.load(DATA / name)
        return friendly.EquilibriumCalculation

    return loader


@pytest.fixture
def vapour(load):
    eq = load("vapour.dat")
    eq.set_eq_T(T0)
    eq.set_eq_P(0.01)
    eq.set_IA_sc("A", 1.0)
    eq.set_IA_sc("B", 1.0)
    return eq


# ---- the fourteen system getters ---------------------------------------------------------------


def test_each_system_getter_returns_its_own_quantity(vapour):
    # 2 mol of ideal gas at x = 0.5 and 0.01 bar: every quantity has a closed form.
    P, n = 0.01, 2.0
    G = n * g_gas(T0) + n * R * T0 * math.log(0.5 * P)
    H = n * CP_GAS * T0
    S = (H - G) / T0
    V = n * R_DM3_BAR * T0 / P
    expected = {
        "P": P,
        "VT": V,
        "T": T0,
        "A": n,
        "Cp": n * CP_GAS,
        "H": H,
        "S": S,
        "G": G,
        "V": V,
        "CpM": CP_GAS,
        "HM": H / n,
        "SM": S / n,
        "GM": G / n,
        "VM": V / n,
    }
    vapour.calculate_eq()
    certificate.assert_certified([1.0, 1.0])
    # Cp, H and V come from finite differences in the core.
    for name, value in expected.items():
        assert getattr(vapour, "get_eq_" + name)() == pytest.approx(value, rel=1e-6), name


def test_system_getters_convert_to_the_units_in_force(vapour, friendly):
    vapour.calculate_eq()
    friendly.Units.set(
        P=friendly.PressureUnit.Pa,
        V=friendly.VolumeUnit.m3,
        T=TemperatureUnit.C,
        E=friendly.EnergyUnit.cal,
        A=friendly.AmountUnit.gram,
    )
    assert vapour.get_eq_P() == pytest.approx(1000.0, rel=1e-12)
    assert vapour.get_eq_T() == pytest.approx(726.85, rel=1e-12)
    assert vapour.get_eq_A() == pytest.approx(30.0, rel=1e-12)  # 10 g A and 20 g B
    assert vapour.get_eq_H() == pytest.approx(2 * CP_GAS * T0 / 4.184, rel=1e-6)
    assert vapour.get_eq_VT() == pytest.approx(2 * R_DM3_BAR * T0 / 0.01 / 1000.0, rel=1e-6)


# ---- pressure and volume targets, the pressure map --------------------------------------------


@pytest.mark.parametrize("print_results", [False, True], ids=["quiet", "printed"])
def test_pressure_target_finds_where_the_solid_forms(vapour, friendly, capsys, print_results):
    vapour.set_target_formation_of_ph("A(s)")
    found = vapour.calculate_eq_P(0.5, print_results=print_results)
    assert found == pytest.approx(2.0 * vapour_pressure_of_A(), rel=1e-9)
    assert vapour.get_eq_P() == found and vapour.dt is not None
    certificate.assert_certified([1.0, 1.0])
    out = capsys.readouterr().out
    assert ("A(s)" in out and "P = " in out) == print_results
    assert friendly.qvb.tqgio(friendly.IoOption.LIST) == 6


def test_volume_target_finds_the_gas_volume_where_the_solid_forms(vapour):
    vapour.set_target_formation_of_ph("A(s)")
    found = vapour.calculate_eq_V(1000.0)
    P = 2.0 * vapour_pressure_of_A()
    assert found == pytest.approx(2.0 * R_DM3_BAR * T0 / P, rel=1e-6)
    assert vapour.get_eq_P() == pytest.approx(P, rel=1e-6)
    certificate.assert_certified([1.0, 1.0])


@pytest.mark.parametrize("limits", [(0.01, 0.5), (0.5, 0.01)], ids=["rising", "reversed"])
def test_pressure_map_finds_the_boundary_and_sorts_by_pressure(vapour, friendly, capfd, limits):
    records = friendly.PhaseMapCalculation.calculate_ph_txs_P(*limits, print_results=True)
    assert [r.P for r in records] == pytest.approx([0.01, 2.0 * vapour_pressure_of_A(), 0.5], rel=1e-9)
    assert records[0].phs["A(s)"].A == 0.0 and records[-1].phs["A(s)"].A > 0.0
    # At 0.5 bar the gas holds A at its vapour pressure: n_A / (n_A + 1) = P_A / P.
    x_a = vapour_pressure_of_A() / 0.5
    assert records[-1].phs["GAS"].pcs["A(g)"].A == pytest.approx(x_a / (1.0 - x_a), rel=1e-6)
    # A map prints on the LIST unit itself (the console), one table per point.
    assert capfd.readouterr().out.count("STREAM CONSTITUENTS") == 3
    assert friendly.qvb.tqgio(friendly.IoOption.LIST) == 6


# ---- temperature map with reversed limits, printed temperature target -----------------------------


@pytest.fixture
def eutectic(load):
    eq = load("ideal_eutectic.dat")
    eq.set_eq_P(1.0)
    eq.set_IA_sc("A", 0.9)
    eq.set_IA_sc("B", 0.1)
    return eq


def test_temperature_map_with_reversed_limits_still_ascends(eutectic, friendly):
    liquidus = 1.0 / (1.0 / 1000.0 - R * math.log(0.9) / 10000.0)
    records = friendly.PhaseMapCalculation.calculate_ph_txs_T(1100.0, 600.0)
    temperatures = [r.T for r in records]
    assert temperatures == sorted(temperatures)
    assert temperatures[0] == pytest.approx(600.0) and temperatures[-1] == pytest.approx(1100.0)
    assert liquidus == pytest.approx(next(t for t in temperatures if 900.0 < t < 1000.0), abs=1e-3)


def test_printed_temperature_target(eutectic, friendly, capsys):
    liquidus = 1.0 / (1.0 / 1000.0 - R * math.log(0.9) / 10000.0)
    eutectic.set_target_precipitation_from_ph("LIQUID")
    assert eutectic.calculate_eq_T(1100.0, print_results=True) == pytest.approx(liquidus, abs=1e-3)
    out = capsys.readouterr().out
    assert "LIQUID" in out and "A(s)" in out
    certificate.assert_certified([0.9, 0.1])


# ---- amount targets and maps over several ranges -----------------------------------------------

# At 950 K, A(l) from 1 to 2 mol and B(l) from 0.5 to 10 mol move together with one parameter t:
# B(s) forms where B / (A + B) reaches the liquidus fraction of B.
X_B = liquidus_fraction(950.0, 12000.0, 1200.0)
T_JOINT = (1.5 * X_B - 0.5) / (9.5 - 10.5 * X_B)
A_JOINT, B_JOINT = 1.0 + T_JOINT, 0.5 + 9.5 * T_JOINT
RANGES = [("LIQUID", "A(l)", 1.0, 2.0), ("LIQUID", 1, 0.5, 10.0)]


@pytest.fixture
def joint(load):
    eq = load("ideal_eutectic.dat")
    eq.set_eq_P(1.0)
    eq.set_eq_T(950.0)
    eq.set_IA_sc("A", 0.0)
    eq.set_IA_sc("B", 0.0)
    eq.set_target_formation_of_ph("B(s)")
    return eq


@pytest.mark.parametrize("print_results", [False, True], ids=["quiet", "printed"])
def test_amount_target_over_two_ranges(joint, capsys, print_results):
    found = joint.calculate_eq_IA(RANGES, print_results=print_results)
    assert [item[:2] for item in found] == [("LIQUID", "A(l)"), ("LIQUID", 1)]
    assert [item[2] for item in found] == pytest.approx([A_JOINT, B_JOINT], rel=1e-6)
    certificate.assert_certified([A_JOINT, B_JOINT])
    assert ("B(s)" in capsys.readouterr().out) == print_results


@pytest.mark.parametrize("print_results", [False, True], ids=["quiet", "printed"])
def test_amount_map_over_two_ranges(joint, friendly, capfd, print_results):
    ranges = [friendly.PhaseMapCalculation.IA_range(*RANGES[0]), friendly.PhaseMapCalculation.IA_range(*RANGES[1])]
    records = friendly.PhaseMapCalculation.calculate_ph_txs_IA(ranges, print_results=print_results)

    def incoming(record):
        return {state.pc: state.A for state in record.IAs if getattr(state, "pc", None) in ("A(l)", "B(l)")}

    amounts = [incoming(record) for record in records]
    assert [a["A(l)"] for a in amounts] == pytest.approx([1.0, A_JOINT, 2.0], rel=1e-6)
    assert [a["B(l)"] for a in amounts] == pytest.approx([0.5, B_JOINT, 10.0], rel=1e-6)
    assert [r.phs["B(s)"].A > 0.0 for r in records] == [False, False, True]
    assert ("B(s)" in capfd.readouterr().out) == print_results


# ---- the step limit of amount maps --------------------------------------------------------------


@pytest.mark.parametrize(
    "calls_before_false, raises", [(101, False), (102, True)], ids=["last allowed step ends", "one step too many"]
)
def test_amount_map_stops_after_its_step_limit(friendly, monkeypatch, calls_before_false, raises):
    calls = []

    def step(option, indexp, indexc, vals):
        calls.append(option)
        # The first continuation call and then the loop's calls: the flag falls on call n + 1.
        return len(calls) <= calls_before_false

    monkeypatch.setattr(friendly.qvb, "tqmap", step)
    monkeypatch.setattr(friendly.PhaseMapCalculation, "get_result_object", classmethod(lambda cls: object()))
    if raises:
        with pytest.raises(QuorvinPyError) as refused:
            friendly.PhaseMapCalculation.calculate_ph_txs_IA([])
        assert str(refused.value) == friendly.ErrorStrings.ERROR_PHASE_TRANSITION_LIMIT_EXCEEDED
        assert len(calls) == 102  # the first continuation call and 101 in the loop
    else:
        records = friendly.PhaseMapCalculation.calculate_ph_txs_IA([])
        assert len(calls) == 102 and len(records) == 102


# ---- the mole-fraction target in a phase listed out of component order ----------------------------


@pytest.mark.parametrize(
    "set_target",
    [
        lambda eq: eq.set_target_XT_sc_in_ph("A", "LIQUID", 0.85),
        lambda eq: eq.set_target_XT_sc_in_ph(0, 0, 0.85),
        lambda eq: eq.set_target_XT_pc("LIQUID", "A(l)", 0.85),
    ],
    ids=["component by name", "component by index", "constituent"],
)
def test_mole_fraction_target_reads_the_component_not_the_constituent_slot(load, friendly, set_target):
    eq = load("reversed_liquid.dat")
    assert friendly.ThermochemicalSystem.get_name_pcs_in_ph("LIQUID") == ["B(l)", "A(l)"]
    eq.set_eq_P(1.0)
    eq.set_IA_sc("A", 0.9)
    eq.set_IA_sc("B", 0.1)
    set_target(eq)
    # A's liquidus passes x_A = 0.85 at this temperature, between the eutectic and 919 K.
    expected = 1.0 / (1.0 / 1000.0 - R * math.log(0.85) / 10000.0)
    assert eq.calculate_eq_T(900.0) == pytest.approx(expected, abs=1e-3)
    assert eq.get_eq_X_sc_in_ph("LIQUID", "A") == pytest.approx(0.85, abs=1e-7)
    certificate.assert_certified([0.9, 0.1])
