"""Stream reactions against closed forms: the isothermal reaction's changes, the adiabatic
temperature, the temperature of a given heat, the properties of each stream, and a second reaction
after the first."""

import pytest

from quorvinvesk.core import AmountUnit

from certificate import assert_certified
from stream_support import (  # noqa: F401  (sc is the fixture)
    SPECIES,
    T0,
    core_amounts,
    incoming,
    reference_amounts,
    sc,
    stream,
    streams_totals,
    temperature_of_enthalpy,
    totals,
)

CARBON = {"C(s)": 1.0}
OXYGEN = {"O2": 1.0}
OXYGEN_EXCESS = {"O2": 3.0}


def _feed(f, oxygen, carbon=CARBON):
    units = f.Units.get()
    return [stream("carbon", T0, 1.0, carbon, units), stream("oxygen", T0, 1.0, oxygen, units)]


def _assert_amounts(f, expected):
    found = core_amounts(f)
    for name, n in expected.items():
        assert found[name] == pytest.approx(n, abs=1e-8), name


def test_isothermal_reaction_changes_against_hand_values(sc):
    f = sc
    record = f.StreamCalculation.reaction_isothermal(_feed(f, OXYGEN_EXCESS), T=1500.0, P=1.0)
    assert_certified(incoming({**CARBON, **OXYGEN_EXCESS}), stream_input=True)
    products = reference_amounts(1500.0, 1.0, {**CARBON, **OXYGEN_EXCESS})
    _assert_amounts(f, products)
    out = totals(1500.0, 1.0, products)
    ins = streams_totals((T0, 1.0, CARBON), (T0, 1.0, OXYGEN_EXCESS))
    # The heat of C + O2 = CO2 at 298.15 K, less what takes CO2 + 2 O2 to 1500 K: some -170 kJ.
    assert record.dH == pytest.approx(out["H"] - ins["H"], abs=1e-3)
    assert -200000.0 < record.dH < -150000.0
    assert record.dS == pytest.approx(out["S"] - ins["S"], abs=1e-5)
    assert record.dG == pytest.approx(out["G"] - ins["G"], abs=1e-3)
    assert record.dCp == pytest.approx(out["Cp"] - ins["Cp"], abs=1e-3)
    assert record.dV == pytest.approx(out["V"] - ins["V"], rel=1e-6)
    # The totals of the equilibrium system, and the getters of both meanings.
    assert record.H == pytest.approx(out["H"], abs=1e-3)
    assert record.S == pytest.approx(out["S"], abs=1e-5)
    assert record.G == pytest.approx(out["G"], abs=1e-3)
    assert record.V == pytest.approx(out["V"], rel=1e-6)
    cls = f.StreamCalculation
    assert cls.get_eq_dH() == record.dH and cls.get_eq_dG() == record.dG and cls.get_eq_dS() == record.dS
    assert cls.get_eq_dCp() == record.dCp
    assert cls.get_eq_dV() == pytest.approx(out["V"] - ins["V"], rel=1e-6)
    with pytest.warns(DeprecationWarning, match="always give the system total enthalpy"):
        assert cls.get_eq_H() == pytest.approx(out["H"], abs=1e-3)
    with pytest.warns(DeprecationWarning, match="always give the system total heat capacity"):
        assert cls.get_eq_Cp() == pytest.approx(out["Cp"], abs=1e-3)
    assert record.T == pytest.approx(1500.0) and record.P == pytest.approx(1.0)
    assert list(record.streams) == ["carbon", "oxygen"]


@pytest.mark.parametrize("oxygen", [OXYGEN_EXCESS, {"O2": 0.8}], ids=["oxygen in excess", "carbon left"])
def test_adiabatic_temperature_is_the_closed_form(sc, oxygen):
    f = sc
    feed = {**CARBON, **oxygen}
    record = f.StreamCalculation.reaction_adiabatic(_feed(f, oxygen))
    assert_certified(incoming(feed), stream_input=True)
    H_in = streams_totals((T0, 1.0, CARBON), (T0, 1.0, oxygen))["H"]
    T_ad = temperature_of_enthalpy(1.0, feed, H_in)
    assert record.T == pytest.approx(T_ad, rel=1e-6)
    assert record.dH == pytest.approx(0.0, abs=1e-3)
    _assert_amounts(f, reference_amounts(T_ad, 1.0, feed))


@pytest.mark.parametrize("heat", [-100000.0, 50000.0])
def test_diathermal_reaction_finds_the_temperature_of_the_given_heat(sc, heat):
    f = sc
    feed = {**CARBON, **OXYGEN_EXCESS}
    record = f.StreamCalculation.reaction_diathermal(_feed(f, OXYGEN_EXCESS), dH=heat, P=2.0, T_guess=2000.0)
    assert_certified(incoming(feed), stream_input=True)
    H_in = streams_totals((T0, 1.0, CARBON), (T0, 1.0, OXYGEN_EXCESS))["H"]
    assert record.T == pytest.approx(temperature_of_enthalpy(2.0, feed, H_in + heat), rel=1e-6)
    assert record.P == pytest.approx(2.0)
    assert record.dH == pytest.approx(heat, abs=1e-3)
    assert f.StreamCalculation.get_eq_T() == pytest.approx(record.T)


def test_stream_extensive_properties_are_those_of_each_stream_at_its_own_state(sc):
    f = sc
    units = f.Units.get()
    hot = {"O2": 2.0, "CO2": 0.5, "CO": 0.25}
    feed = [stream("carbon", T0, 1.0, CARBON, units), stream("hot", 900.0, 2.0, hot, units)]
    f.StreamCalculation.reaction_isothermal(feed, T=1200.0, P=1.0)
    record = f.StreamCalculation.get_result_object(stream_extensive_properties=True)
    assert_certified(incoming({**CARBON, **hot}), stream_input=True)
    for name, T, P, amounts in (("carbon", T0, 1.0, CARBON), ("hot", 900.0, 2.0, hot)):
        expected = totals(T, P, amounts)
        held = record.streams[name]
        assert held is f.StreamCalculation.streams[name]
        assert held.H == pytest.approx(expected["H"], abs=1e-3)
        assert held.S == pytest.approx(expected["S"], abs=1e-5)
        assert held.G == pytest.approx(expected["G"], abs=1e-3)
        assert held.Cp == pytest.approx(expected["Cp"], abs=1e-5)
        assert held.V == pytest.approx(expected["V"], rel=1e-6, abs=1e-12)
    # The properties stay on the records; a record without them does not remove them.
    again = f.StreamCalculation.get_result_object()
    assert f.StreamCalculation.streams["hot"].H == pytest.approx(totals(900.0, 2.0, hot)["H"], abs=1e-3)
    # Reading the streams' properties left the results of the calculation as they were.
    assert again.dH == record.dH and again.H == record.H
    products = reference_amounts(1200.0, 1.0, {**CARBON, **hot})
    ins = streams_totals((T0, 1.0, CARBON), (900.0, 2.0, hot))
    assert record.dH == pytest.approx(totals(1200.0, 1.0, products)["H"] - ins["H"], abs=1e-3)


def test_second_reaction_without_removing_streams_uses_its_own_amounts(sc):
    f = sc
    units = f.Units.get()
    f.StreamCalculation.reaction_isothermal(_feed(f, OXYGEN), T=1500.0, P=1.0)
    second = {"C(s)": 2.0, "O2": 0.5}
    record = f.StreamCalculation.reaction_isothermal(
        [stream("more carbon", T0, 1.0, {"C(s)": 2.0}, units), stream("more oxygen", T0, 1.0, {"O2": 0.5}, units)],
        T=1500.0,
        P=1.0,
    )
    assert_certified(incoming(second), stream_input=True)
    products = reference_amounts(1500.0, 1.0, second)
    _assert_amounts(f, products)
    ins = streams_totals((T0, 1.0, {"C(s)": 2.0}), (T0, 1.0, {"O2": 0.5}))
    assert record.dH == pytest.approx(totals(1500.0, 1.0, products)["H"] - ins["H"], abs=1e-3)
    assert list(record.streams) == ["carbon", "oxygen", "more carbon", "more oxygen"]
    # The volume of the streams is that of the second reaction's alone.
    assert f.StreamCalculation.V_ini == pytest.approx(ins["V"], rel=1e-6)


def test_reaction_with_a_target_search_and_an_empty_setter_list(sc):
    f = sc
    cls = f.StreamCalculation
    record = cls.reaction(
        _feed(f, OXYGEN_EXCESS),
        [(cls.set_eq_P, {"value": 1.0}), (cls.set_eq_H, {"value": 0.0})],
        calculate=cls.calculate_eq_T,
        T_guess=1000.0,
    )
    assert record.dH == pytest.approx(0.0, abs=1e-3)
    assert_certified(incoming({**CARBON, **OXYGEN_EXCESS}), stream_input=True)
    cls.set_eq_T(1500.0)
    # No setter: the calculation runs on the streams at the temperature in force.
    record = cls.reaction(_feed(f, OXYGEN_EXCESS), [])
    assert_certified(incoming({**CARBON, **OXYGEN_EXCESS}), stream_input=True)
    assert record.T == pytest.approx(1500.0)


def test_stream_reaction_result_and_the_amount_unit(sc):
    f = sc
    record = f.StreamCalculation.stream_reaction_result(_feed(f, OXYGEN_EXCESS), T=1500.0, P=1.0)
    assert_certified(incoming({**CARBON, **OXYGEN_EXCESS}), stream_input=True)
    out = totals(1500.0, 1.0, reference_amounts(1500.0, 1.0, {**CARBON, **OXYGEN_EXCESS}))
    f.Units.set_A_unit(AmountUnit.gram)
    in_grams = f.StreamCalculation.get_result_object()
    assert f.Units.get_A_unit() == AmountUnit.gram
    # Totals whatever the amount unit: per-gram value times the mass, and the same volume.
    assert in_grams.H == pytest.approx(record.H, rel=1e-9) == pytest.approx(out["H"], abs=1e-3)
    assert in_grams.V == pytest.approx(record.V, rel=1e-9) == pytest.approx(out["V"], rel=1e-6)
    with pytest.warns(DeprecationWarning):
        assert f.StreamCalculation.get_eq_V() == pytest.approx(out["V"], rel=1e-6)
