"""Stream reactions against closed forms: the isothermal reaction's changes, the adiabatic
temperature, the temperature of a given heat, the properties of each stream, and a second reaction
after the first."""

import pytest

from certificate import assert_certified
from quorvinvesk.core import AmountUnit
from stream_support import (  # noqa: F401  (sc is the fixture)
    G, H, S, SPECIES, T0, Cp, equilibrium, gas_volume_dm3, incoming, sc, stream, stream_totals,
)


CARBON = {"C(graphite)": 1.0}
OXYGEN = {"O2": 1.0}
OXYGEN_EXCESS = {"O2": 3.0}


def _feed(f, oxygen):
    units = f.Units.get()
    return [stream("carbon", T0, 1.0, CARBON, units), stream("oxygen", T0, 1.0, oxygen, units)]


def _inflow_H(oxygen):
    return stream_totals(T0, 1.0, CARBON)["H"] + stream_totals(T0, 1.0, oxygen)["H"]


def test_isothermal_reaction_changes_against_hand_values(sc):
    f = sc
    feed = _feed(f, OXYGEN)
    record = f.StreamCalculation.reaction_isothermal(feed, T=1500.0, P=1.0)
    assert_certified(incoming({**CARBON, **OXYGEN}))
    amounts, out = equilibrium(f, 1500.0)
    assert amounts["CO2"] == pytest.approx(1.0, abs=1e-8)
    ins = {key: stream_totals(T0, 1.0, CARBON)[key] + stream_totals(T0, 1.0, OXYGEN)[key] for key in out}
    # About -393 kJ of reaction heat less the heat that takes the product to 1500 K.
    assert record.dH == pytest.approx(out["H"] - ins["H"], abs=1e-3)
    assert record.dH == pytest.approx(H("CO2", 1500.0) - ins["H"], rel=1e-8)
    assert record.dS == pytest.approx(out["S"] - ins["S"], abs=1e-6)
    assert record.dG == pytest.approx(out["G"] - ins["G"], abs=1e-3)
    assert record.dCp == pytest.approx(out["Cp"] - ins["Cp"], abs=1e-4)
    assert record.dV == pytest.approx(out["V"] - ins["V"], rel=1e-7)
    # The totals of the equilibrium system, and the getters of both meanings.
    assert record.H == pytest.approx(out["H"], abs=1e-3)
    assert record.G == pytest.approx(out["G"], abs=1e-3)
    assert record.V == pytest.approx(out["V"], rel=1e-7)
    assert f.StreamCalculation.get_eq_dH() == pytest.approx(record.dH, abs=1e-6)
    assert f.StreamCalculation.get_eq_dV() == pytest.approx(out["V"] - ins["V"], rel=1e-7)
    with pytest.warns(DeprecationWarning, match="always give the system total enthalpy"):
        assert f.StreamCalculation.get_eq_H() == pytest.approx(out["H"], abs=1e-3)
    assert record.T == pytest.approx(1500.0) and record.P == pytest.approx(1.0)
    assert list(record.streams) == ["carbon", "oxygen"]


def test_adiabatic_temperature_is_the_closed_form(sc):
    f = sc
    record = f.StreamCalculation.reaction_adiabatic(_feed(f, OXYGEN_EXCESS))
    assert_certified(incoming({**CARBON, **OXYGEN_EXCESS}))
    # The products CO2 + 2 O2 hold the enthalpy that came in: H_in = a_CO2 + 2 a_O2 + (Cp_CO2 + 2 Cp_O2) T.
    a = SPECIES["CO2"][2][0] + 2.0 * SPECIES["O2"][2][0]
    heat_capacity = Cp("CO2", 0.0) + 2.0 * Cp("O2", 0.0)
    T_ad = (_inflow_H(OXYGEN_EXCESS) - a) / heat_capacity
    assert record.T == pytest.approx(T_ad, rel=1e-6)
    assert record.dH == pytest.approx(0.0, abs=1e-3)
    amounts, _ = equilibrium(f, record.T)
    assert amounts["CO2"] == pytest.approx(1.0, abs=1e-7) and amounts["C(graphite)"] == pytest.approx(0.0, abs=1e-12)


@pytest.mark.parametrize("heat", [-100000.0, 50000.0])
def test_diathermal_reaction_finds_the_temperature_of_the_given_heat(sc, heat):
    f = sc
    record = f.StreamCalculation.reaction_diathermal(_feed(f, OXYGEN_EXCESS), dH=heat, P=1.0, T_guess=2000.0)
    assert_certified(incoming({**CARBON, **OXYGEN_EXCESS}))
    a = SPECIES["CO2"][2][0] + 2.0 * SPECIES["O2"][2][0]
    heat_capacity = Cp("CO2", 0.0) + 2.0 * Cp("O2", 0.0)
    assert record.T == pytest.approx((_inflow_H(OXYGEN_EXCESS) + heat - a) / heat_capacity, rel=1e-6)
    assert record.dH == pytest.approx(heat, abs=1e-3)
    assert f.StreamCalculation.get_eq_T() == pytest.approx(record.T)


def test_stream_extensive_properties_are_those_of_each_stream_at_its_own_state(sc):
    f = sc
    units = f.Units.get()
    hot_oxygen = {"O2": 2.0, "CO2": 0.5}
    feed = [stream("carbon", T0, 1.0, CARBON, units), stream("hot", 900.0, 2.0, hot_oxygen, units)]
    f.StreamCalculation.reaction_isothermal(feed, T=1200.0, P=1.0)
    record = f.StreamCalculation.get_result_object(stream_extensive_properties=True)
    assert_certified(incoming({"C(graphite)": 1.0, **hot_oxygen}))
    for name, T, P, amounts in (("carbon", T0, 1.0, CARBON), ("hot", 900.0, 2.0, hot_oxygen)):
        expected = stream_totals(T, P, amounts)
        held = record.streams[name]
        assert held is f.StreamCalculation.streams[name]
        assert held.H == pytest.approx(expected["H"], abs=1e-4)
        assert held.S == pytest.approx(expected["S"], abs=1e-7)
        assert held.G == pytest.approx(expected["G"], abs=1e-4)
        assert held.Cp == pytest.approx(expected["Cp"], abs=1e-5)
        assert held.V == pytest.approx(expected["V"], rel=1e-7, abs=1e-12)
    # The properties stay on the records; a record without them does not remove them.
    f.StreamCalculation.get_result_object()
    assert f.StreamCalculation.streams["hot"].H == pytest.approx(stream_totals(900.0, 2.0, hot_oxygen)["H"], abs=1e-4)
    ins = {key: stream_totals(T0, 1.0, CARBON)[key] + stream_totals(900.0, 2.0, hot_oxygen)[key] for key in ("H",)}
    _, out = equilibrium(f, 1200.0)
    assert record.dH == pytest.approx(out["H"] - ins["H"], abs=1e-3)


def test_second_reaction_without_removing_streams_uses_its_own_amounts(sc):
    f = sc
    units = f.Units.get()
    f.StreamCalculation.reaction_isothermal(_feed(f, OXYGEN), T=1500.0, P=1.0)
    second = [stream("more carbon", T0, 1.0, {"C(graphite)": 2.0}, units),
              stream("more oxygen", T0, 1.0, {"O2": 0.5}, units)]
    record = f.StreamCalculation.reaction_isothermal(second, T=1500.0, P=1.0)
    assert_certified(incoming({"C(graphite)": 2.0, "O2": 0.5}))
    amounts, out = equilibrium(f, 1500.0)
    assert amounts["CO2"] == pytest.approx(0.5, abs=1e-8)
    assert amounts["C(graphite)"] == pytest.approx(1.5, abs=1e-8)
    ins_H = stream_totals(T0, 1.0, {"C(graphite)": 2.0})["H"] + stream_totals(T0, 1.0, {"O2": 0.5})["H"]
    assert record.dH == pytest.approx(out["H"] - ins_H, abs=1e-3)
    assert list(record.streams) == ["carbon", "oxygen", "more carbon", "more oxygen"]
    # The volume of the streams is that of the second reaction's alone.
    assert f.StreamCalculation.V_ini == pytest.approx(gas_volume_dm3(0.5, T0, 1.0), rel=1e-9)


def test_reaction_with_a_target_search_and_an_empty_setter_list(sc):
    f = sc
    cls = f.StreamCalculation
    record = cls.reaction(_feed(f, OXYGEN_EXCESS), [(cls.set_eq_P, {"value": 1.0}), (cls.set_eq_H, {"value": 0.0})],
                          calculate=cls.calculate_eq_T, T_guess=1000.0)
    assert record.dH == pytest.approx(0.0, abs=1e-3)
    assert_certified(incoming({**CARBON, **OXYGEN_EXCESS}))
    cls.set_eq_T(1500.0)
    # No setter: the calculation runs on the streams with the temperature in force.
    record = cls.reaction(_feed(f, OXYGEN), [])
    assert_certified(incoming({**CARBON, **OXYGEN}))
    assert record.T == pytest.approx(1500.0)


def test_stream_reaction_result_and_the_amount_unit(sc):
    f = sc
    record = f.StreamCalculation.stream_reaction_result(_feed(f, OXYGEN), T=1500.0, P=1.0)
    assert_certified(incoming({**CARBON, **OXYGEN}))
    _, out = equilibrium(f, 1500.0)
    f.Units.set_A_unit(AmountUnit.gram)
    in_grams = f.StreamCalculation.get_result_object()
    assert f.Units.get_A_unit() == AmountUnit.gram
    # Totals whatever the amount unit: per-gram value times the mass, and the same volume.
    assert in_grams.H == pytest.approx(record.H, rel=1e-9)
    assert in_grams.V == pytest.approx(record.V, rel=1e-9) == pytest.approx(out["V"], rel=1e-7)
    with pytest.warns(DeprecationWarning):
        assert f.StreamCalculation.get_eq_V() == pytest.approx(out["V"], rel=1e-7)
