"""Streams, their amounts and conditions, the refusals of the reactions, and the faults mended on
the way: the temperature and pressure of the first calculation after a load or a failure, the
volumes of the streams, the restart of their sums, the state after a failure, and a stream
defined again under its name."""

import pytest

from quorvinvesk.core import (
    AmountUnit,
    ConditionVariable,
    PhaseConstituentIncomingAmountState,
    QuorvinError,
    ResultVariable,
    StreamCalculationResult,
    TemperatureUnit,
    VolumeEstimateSetting,
    VolumeUnit,
)

from certificate import assert_certified
from stream_support import (  # noqa: F401  (sc is the fixture)
    SPECIES,
    T0,
    gas_volume_dm3,
    incoming,
    sc,
    stream,
)


def _C_and_O(f):
    """Incoming mol of C and O of the last calculation, as the core reports them."""
    return [f.qvb.tqgetr(ResultVariable.IA, -1, k) for k in (0, 1)]


# ---- streams and their records ---------------------------------------------------------------


def test_create_remove_and_records(sc):
    f = sc
    cls = f.StreamCalculation
    cls.create_st("feed", 1000, 1)
    record = cls.streams["feed"]
    assert (record.name, record.T, record.P) == ("feed", 1000.0, 1.0)
    assert type(record.T) is float and record.A_pcs == []
    cls.set_IA_pc("feed", "GAS", "O2", 1.0)
    cls.set_IA_pc("feed", "GAS", "O2", 2.0)
    cls.set_IA_pc("feed", "C(s)", "-", 0.5)
    assert [(a.ph, a.pc, a.A) for a in cls.streams["feed"].A_pcs] == [("GAS", "O2", 2.0), ("C(s)", "C(s)", 0.5)]
    cls.create_st("feed", 800.0, 2.0)
    assert list(cls.streams) == ["feed"] and cls.streams["feed"].A_pcs == [] and cls.streams["feed"] is not record
    with pytest.raises(QuorvinError) as refused:
        cls.remove_st("never made")
    assert refused.value.number == 202 and list(cls.streams) == ["feed"]
    cls.remove_st("feed")
    assert cls.streams == {}
    cls.remove_sts()
    cls.remove_sts()


def test_set_st_scales_copies_and_leaves_the_record_alone(sc):
    f = sc
    cls = f.StreamCalculation
    given = stream("given", T0, 1.0, {"O2": 1.0, "CO2": 3.0}, f.Units.get())
    for A, factor in ((-1.0, 1.0), (8.0, 2.0), (0.0, 0.0)):
        cls.set_st(given, "copy", A=A)
        assert [(a.pc, a.A) for a in cls.streams["copy"].A_pcs] == [("O2", factor), ("CO2", 3.0 * factor)]
    cls.set_st(given)
    assert cls.streams["given"] is not given and [a.A for a in given.A_pcs] == [1.0, 3.0]
    assert (cls.streams["copy"].T, cls.streams["copy"].P) == (T0, 1.0)


def test_stream_conditions_go_to_the_stream_routine(sc, monkeypatch):
    f = sc
    cls = f.StreamCalculation
    assert cls.set_eq_T(1600.0) is None
    assert cls.set_eq_A_ph("C(s)", 0.0) is None
    assert cls.set_target_formation_of_ph("C(s)") is None
    with pytest.warns(DeprecationWarning, match="renamed to `set_target_precipitation_from_ph`"):
        assert cls.set_tg_precipitation_from_ph("GAS") is None
    calls = []
    with monkeypatch.context() as patched:
        patched.setattr(f.qvb, "tqstec", lambda *args: calls.append(args))
        with pytest.raises(TypeError, match=r"^Invalid variable type. ConditionVariable expected.$"):
            cls._set_eq_condition_sys("T", 1.0)
        cls._set_target_ph("GAS", 5)
    assert calls == [(ConditionVariable.A, 0, 5.0)] and type(calls[0][2]) is float
    for refused in (ConditionVariable.IA, ConditionVariable.MU, ConditionVariable.AC):
        with pytest.raises(QuorvinError) as error:
            cls._set_eq_condition_sys(refused, 1.0)
        assert error.value.number == 504


def test_stream_properties_by_name(sc):
    f = sc
    cls = f.StreamCalculation
    cls.set_st(stream("air", 400.0, 1.0, {"O2": 2.0}, f.Units.get()))
    assert cls.get_st_V("air") == pytest.approx(gas_volume_dm3(2.0, 400.0, 1.0), rel=1e-6)
    assert cls.get_st_Cp("air") == pytest.approx(2.0 * -SPECIES["O2"][2][2], rel=1e-6)
    with pytest.raises(TypeError, match="Argument 'name' has incorrect type \\(expected str, got int\\)"):
        cls.get_st_H(5)
    with pytest.raises(QuorvinError) as unknown:
        cls.get_st_V("nobody")
    assert unknown.value.number == 202


def test_calculate_eq_returns_the_stream_record_when_asked(sc):
    f = sc
    cls = f.StreamCalculation
    cls.set_eq_T(1500.0)
    cls.set_st(stream("mix", T0, 1.0, {"O2": 1.0}, f.Units.get()))
    cls.set_st(stream("carbon", T0, 1.0, {"C(s)": 1.0}, f.Units.get()))
    assert cls.calculate_eq() is None
    record = cls.calculate_eq(return_result=True)
    assert type(record) is StreamCalculationResult and cls.is_calculated
    assert_certified(incoming({"O2": 1.0, "C(s)": 1.0}), stream_input=True)
    with pytest.raises(TypeError, match="return_results"):
        cls.calculate_eq(return_results=True)
    cls.calculate_eq_IA([])
    assert cls.get_result_object(error=True).streams.keys() == {"mix", "carbon"}


# ---- the reactions' refusals -------------------------------------------------------------------


def test_reaction_allow_lists_refuse_to_the_letter(sc):
    f = sc
    cls = f.StreamCalculation
    feed = [stream("oxygen", T0, 1.0, {"O2": 1.0}, f.Units.get())]
    setter = lambda value: None  # noqa: E731
    with pytest.raises(ValueError) as refused:
        cls.reaction(feed, [(setter, {"value": 1.0})])
    assert str(refused.value) == "Invalid setter function: " + str(setter) + ". Must be a member of StreamCalculation."
    calculate = f.EquilibriumCalculation.calculate_eq
    with pytest.raises(ValueError) as refused:
        cls.reaction(feed, [(cls.set_eq_T, {"value": 1500.0})], calculate=calculate)
    assert str(refused.value) == (
        "Invalid calculation function: " + str(calculate) + ". Must be one of:"
        "\n                `StreamCalculation.calculate_eq`,"
        "\n                `StreamCalculation.calculate_eq_IA`,"
        "\n                `StreamCalculation.calculate_eq_P`,"
        "\n                `StreamCalculation.calculate_eq_T`,"
        "\n                `StreamCalculation.calculate_eq_V`."
    )
    # A getter of the class passes the test and is called; with a keyword it does not take, it refuses.
    with pytest.raises(TypeError, match="unexpected keyword argument 'value'"):
        cls.reaction(feed, [(cls.get_eq_T, {"value": 1.0})])
    with pytest.raises(TypeError, match="argument after \\*\\* must be a mapping, not NoneType"):
        cls.reaction(feed, [(cls.set_eq_T, None)])
    with pytest.raises(TypeError, match=r"expected list, got tuple"):
        cls.reaction(tuple(feed), [])
    with pytest.raises(TypeError, match=r"expected list, got NoneType"):
        cls.reaction_adiabatic(None)
    with pytest.raises(TypeError):
        cls.reaction_isothermal(feed, T="hot")
    with pytest.raises(TypeError, match="'NoneType' object is not iterable"):
        cls.reaction_isothermal(None, T=1200.0)


# ---- faults mended -------------------------------------------------------------------------------


def test_first_calculation_after_a_load_runs_at_the_temperature_set(sc):
    f = sc
    cls = f.StreamCalculation
    # No result exists yet: adding the streams must set back the caller's 1500 K, not 1000 K.
    record = cls.stream_reaction_result([stream("oxygen", T0, 1.0, {"O2": 1.0}, f.Units.get())], T=1500.0, P=2.0)
    assert (record.T, record.P) == (pytest.approx(1500.0), pytest.approx(2.0))
    assert_certified(incoming({"O2": 1.0}), stream_input=True)


def test_first_calculation_after_a_failed_one_runs_at_the_temperature_set(sc):
    f = sc
    cls = f.StreamCalculation
    units = f.Units.get()
    # No temperature between the limits gives an enthalpy change of +1 GJ: the search fails.
    with pytest.raises(QuorvinError):
        cls.reaction_diathermal([stream("oxygen", T0, 1.0, {"O2": 1.0}, units)], dH=1e9)
    with pytest.raises(QuorvinError) as no_result:
        f.qvb.tqgetr(ResultVariable.T)
    assert no_result.value.number == 517
    record = cls.reaction_isothermal([stream("oxygen", T0, 1.0, {"O2": 1.0}, units)], T=1700.0, P=1.0)
    assert record.T == pytest.approx(1700.0)
    assert_certified(incoming({"O2": 1.0}), stream_input=True)


def test_with_nothing_set_the_initial_state_is_kept_in_the_current_units(sc):
    f = sc
    cls = f.StreamCalculation
    f.Units.set_T_unit(TemperatureUnit.C)
    cls.set_st(stream("oxygen", 25.0, 1.0, {"O2": 1.0}, f.Units.get()))
    cls.calculate_eq()
    # 1000 K, not 1000 degrees C.
    assert f.qvb.tqgetr(ResultVariable.T) == pytest.approx(726.85)
    assert_certified(incoming({"O2": 1.0}), stream_input=True)


def test_a_stream_volume_is_its_amount_times_the_molar_volume(sc):
    f = sc
    cls = f.StreamCalculation
    cls.set_st(stream("one", T0, 1.0, {"O2": 1.0}, f.Units.get()))
    assert cls.V_ini == pytest.approx(gas_volume_dm3(1.0, T0, 1.0), rel=1e-6)
    cls.set_st(stream("two", 600.0, 2.0, {"O2": 2.0, "CO2": 1.0}, f.Units.get()))
    both = gas_volume_dm3(1.0, T0, 1.0) + gas_volume_dm3(3.0, 600.0, 2.0)
    assert cls.V_ini == pytest.approx(both, rel=1e-6)
    # Graphite has no volume in the data: its estimate stands in where the setting asks for it.
    f.EquilibriumCalculationBase._density_config = VolumeEstimateSetting.IFMISSING
    cls.set_st(stream("carbon", T0, 1.0, {"C(s)": 2.0}, f.Units.get()))
    estimate_cm3 = 2.0 * 12.011 / f.base._caches._phs_cache["C(s)"]["pcs"][0]["rho_estimated"]
    assert cls.V_ini == pytest.approx(both + estimate_cm3 / 1000.0, rel=1e-6)
    assert cls.V_estimated_ini > 0.0


@pytest.mark.parametrize("volume_unit, per_dm3", [(VolumeUnit.cm3, 1000.0), (VolumeUnit.m3, 0.001)])
@pytest.mark.parametrize("amount_unit, amount", [(AmountUnit.mol, 1.0), (AmountUnit.gram, 2 * 15.9994)])
def test_stream_volume_units_are_consistent(sc, volume_unit, per_dm3, amount_unit, amount):
    f = sc
    cls = f.StreamCalculation
    f.Units.set_V_unit(volume_unit)
    f.Units.set_A_unit(amount_unit)
    record = cls.reaction_isothermal([stream("oxygen", 500.0, 1.0, {"O2": amount}, f.Units.get())], T=500.0, P=1.0)
    assert cls.V_ini == pytest.approx(gas_volume_dm3(1.0, 500.0, 1.0) * per_dm3, rel=1e-6)
    # The same gas at the same state: no volume change.
    assert record.dV == pytest.approx(0.0, abs=1e-7 * cls.V_ini)
    f.Units.set_A_unit(AmountUnit.mol)
    assert_certified(incoming({"O2": 1.0}), stream_input=True)


def test_volume_sums_restart_for_each_calculation(sc):
    f = sc
    cls = f.StreamCalculation
    units = f.Units.get()
    big = stream("big", T0, 1.0, {"O2": 5.0}, units)
    small = stream("small", T0, 1.0, {"O2": 1.0}, units)
    cls.reaction_isothermal([big], T=T0, P=1.0)
    assert cls.is_calculated
    record = cls.reaction_isothermal([small], T=T0, P=1.0)
    assert cls.V_ini == pytest.approx(gas_volume_dm3(1.0, T0, 1.0), rel=1e-6)
    assert record.dV == pytest.approx(0.0, abs=1e-6)
    # A failed reaction leaves nothing of its streams' volumes to the next one.
    with pytest.raises(QuorvinError):
        cls.reaction_diathermal([big], dH=1e9)
    record = cls.reaction_isothermal([small], T=T0, P=1.0)
    assert record.dV == pytest.approx(0.0, abs=1e-6)
    # The same stream added twice counts once: it is the same stream.
    cls.remove_eq_conditions_all()
    cls.set_st(small)
    cls.set_st(small)
    cls.calculate_eq()
    assert cls.get_result_object().dV == pytest.approx(0.0, abs=1e-6)
    assert_certified(incoming({"O2": 1.0}), stream_input=True)


def test_defining_a_stream_again_leaves_none_of_its_old_amounts(sc):
    f = sc
    cls = f.StreamCalculation
    cls.set_eq_T(1200.0)
    cls.create_st("feed", T0, 1.0)
    cls.set_IA_pc("feed", "GAS", "O2", 2.0)
    cls.create_st("feed", T0, 1.0)
    cls.set_IA_pc("feed", "C(s)", "-", 1.0)
    cls.calculate_eq()
    assert _C_and_O(f) == [pytest.approx(1.0), 0.0]
    assert_certified([1.0, 0.0], stream_input=True)
    # The same through set_st: a record of other amounts under the name of one already added.
    units = f.Units.get()
    cls.set_st(stream("feed", T0, 1.0, {"O2": 1.0}, units))
    cls.calculate_eq()
    assert _C_and_O(f) == [0.0, pytest.approx(2.0)]
    assert_certified([0.0, 2.0], stream_input=True)


def test_a_failure_in_set_st_leaves_temperature_and_pressure(sc):
    f = sc
    cls = f.StreamCalculation
    cls.reaction_isothermal([stream("oxygen", T0, 1.0, {"O2": 1.0}, f.Units.get())], T=1500.0, P=2.0)
    broken = stream("broken", 400.0, 3.0, {"O2": 1.0}, f.Units.get())
    broken.A_pcs.append(PhaseConstituentIncomingAmountState("GAS", "O3", 1.0))
    with pytest.raises(KeyError):
        cls.set_st(broken)
    cls.calculate_eq()
    assert (f.qvb.tqgetr(ResultVariable.T), f.qvb.tqgetr(ResultVariable.P)) == (
        pytest.approx(1500.0),
        pytest.approx(2.0),
    )
    assert_certified(incoming({"O2": 2.0}), stream_input=True)


def test_a_failure_in_making_a_stream_from_formulas_leaves_state_and_units(sc):
    f = sc
    cls = f.StreamCalculation
    # Made before any stream is defined: once one is, the core refuses the formulas' incoming amounts.
    eq = f.EquilibriumCalculation
    eq.set_eq_T(1500.0)
    eq.set_eq_P(2.0)
    eq.set_IA_cfs(["O2"], [1.0])
    eq.calculate_eq()
    units = f.Units.get()
    with pytest.raises(KeyError):
        cls.create_stream_from_complex_formulas(
            "bad", ["CO2", "Xe"], [1.0, 1.0], T=500.0, P=3.0, units={"T": TemperatureUnit.C}
        )
    assert f.Units.get() == units
    assert (f.qvb.tqgetr(ResultVariable.T), f.qvb.tqgetr(ResultVariable.P)) == (
        pytest.approx(1500.0),
        pytest.approx(2.0),
    )
    # The equilibrium of C + O2 at 500 K, at the temperature asked for, in the units asked for.
    made = cls.create_stream_from_complex_formulas(
        "made", ["C", "O2"], [1.0, 1.0], T=500.0, P=1.0, units={"T": TemperatureUnit.K, "A": AmountUnit.mol}
    )
    assert made.T == 500.0 and made.name == "made" and made.A == pytest.approx(1.0)
    assert_certified([1.0, 2.0])
    assert f.Units.get() == units
    record = cls.reaction_isothermal([made], T=500.0, P=1.0)
    assert record.dH == pytest.approx(0.0, abs=1e-3) and record.dV == pytest.approx(0.0, abs=1e-6)
    assert_certified([1.0, 2.0], stream_input=True)
