"""StreamCalculation: calculations from streams (reactions), with the changes from the incoming streams."""

from collections.abc import Callable, Iterable
from math import isnan
from typing import Any, cast

from .. import _streams
from .. import basic as qvb
from .._capture import _listing_of
from .._families import stream_getters
from .._results import _amount_in_mol
from ..core import (
    AmountUnit,
    ConditionVariable,
    PhaseConstituentIncomingAmountState,
    PhaseConstituentVariable,
    Quantity,
    ResultVariable,
    StreamCalculationResult,
    StreamState,
    TargetVariable,
    VolumeEstimateSetting,
    VolumeUnit,
)
from .base import (
    FRIENDLY,
    _check_ia_ranges,
    _check_keywords,
    _check_list,
    _check_str,
    _current_units,
    _deprecated,
    _Key,
    _loaded_phs,
    _real,
    _result,
    _set_back,
)
from .calculations import EquilibriumCalculation
from .conditions import EquilibriumCalculationBase
from .system import ThermochemicalSystem
from .units import Units

_INVALID_CALCULATION = (
    ". Must be one of:"
    "\n                `StreamCalculation.calculate_eq`,"
    "\n                `StreamCalculation.calculate_eq_IA`,"
    "\n                `StreamCalculation.calculate_eq_P`,"
    "\n                `StreamCalculation.calculate_eq_T`,"
    "\n                `StreamCalculation.calculate_eq_V`."
)


class StreamCalculation(EquilibriumCalculationBase, generated=stream_getters()):
    """Calculations from streams: reactions of given inputs, with the changes from the inputs to the equilibrium.

    A static class, used without instances. A stream is an input at its own temperature and
    pressure (current units) with amounts of phase constituents. The workflow:

    1. Make the stream records. `create_st(name, T, P)` defines an empty stream whose amounts
       `set_IA_pc(name, ph, pc, value)` sets, constituent by constituent, as given. A stream made
       from formulas (`create_stream_from_complex_formulas`, `create_st_cfs`) is the equilibrium
       of those formulas at the stream's T and P, calculated first: a "CO" stream at 298 K is
       graphite and CO2 before any reaction. Give a metastable input with `create_st` and
       `set_IA_pc` instead.
    2. Run a reaction: `reaction_isothermal(streams, T, P)`, `reaction_diathermal(streams, dH, P)`
       (the temperature at which the heat of reaction is `dH`), `reaction_adiabatic(streams, P)`
       (the adiabatic temperature), or `reaction(streams, setters, calculate)` for any other
       conditions. Each removes the conditions in force, adds the streams with `set_st` and
       returns a StreamCalculationResult.
    3. Read the result: the equilibrium's values as totals (T in the current unit, H, S, G, Cp,
       V), and the changes from the input streams (dH is the heat of reaction, current energy
       unit; dS, dG, dCp, dV). `get_eq_dH()` and the other get_eq_dX give the changes of the
       last calculation; `get_st_H(name)` and the other get_st_X a stream's own values.

    `streams` holds the stream records added since the last removal; `V_ini` and
    `V_estimated_ini` the sums of their volumes.
    """

    __module__ = FRIENDLY
    result_type = StreamCalculationResult
    streams: dict[str, StreamState] = {}
    V_ini = 0.0
    V_estimated_ini = 0.0
    is_calculated = False

    # The totals of the equilibrium system and their changes (get_eq_X, get_eq_dX) and the
    # properties of the streams (get_st_X) are made from a table: `stream_getters`.

    # ---- the life of a stream -------------------------------------------------------------------

    @classmethod
    def create_st(cls, name: str, T: float, P: float) -> None:
        """StreamCalculation.create_st(cls, name, T, P)

        Define stream `name` in the core at temperature `T` and pressure `P` (current units), with
        no amounts, and keep a fresh record of it in `streams`. A stream of that name defined
        before is replaced: its earlier amounts are gone from the core too.

        :param name: stream name (str)
        :param T: temperature (float)
        :param P: pressure (float)
        :return: None
        """
        _check_str(name, "name")
        T = _real(T)
        P = _real(P)
        qvb.tqsttp(name, T, P)
        # The core keeps the amounts of a name it holds; they would join the new stream's.
        added = name in _streams.core_streams.volumes
        _streams.clear_stream_amounts(name)
        if added:
            _streams.sum_volumes(cls)
        cls.streams[name] = StreamState(name, T, P, _current_units())

    @classmethod
    def create_stream_from_complex_formulas(
        cls,
        name: str,
        cfs: list[str],
        amounts: list[float],
        T: float = 800.0,
        P: float = 1.0,
        units: dict[str, Any] = {},  # noqa: B006 (only read; the default callers know)
    ) -> StreamState:
        """StreamCalculation.create_stream_from_complex_formulas(cls, name, cfs, amounts, T=800.0, P=1.0, units={})

        A stream record made from the equilibrium of the formula amounts at `T` and `P`, by an
        ordinary calculation that removes the conditions in force (the stream amounts among them).
        The record is not defined in the core: hand it to `set_st` or to a reaction.

        :param name: stream name (str)
        :param cfs: chemical formulas (list of str)
        :param amounts: their amounts (list), in the amount unit of the calculation
        :param T: temperature (float)
        :param P: pressure (float)
        :param units: units of the calculation, by the keys "P", "V", "T", "E", "A"; the ones not
            given take the defaults of `Units.set`. Empty: the current units
        :return: the new StreamState
        """
        _check_str(name, "name")
        _check_list(cfs, "cfs")
        _check_list(amounts, "amounts")
        T = _real(T)
        P = _real(P)
        units_bkp = Units.get()
        # A failure leaves temperature, pressure and units as they were.
        T_bkp, P_bkp = _streams.conditions_in_force()
        set_bkp = _streams.saved_conditions()
        try:
            EquilibriumCalculation.remove_eq_conditions_all()
            if units:
                Units.set(**units)
            EquilibriumCalculation.set_eq_P(P)
            EquilibriumCalculation.set_eq_T(T)
            EquilibriumCalculation.set_IA_cfs(cfs, amounts)
            EquilibriumCalculation.calculate_eq()
            result = EquilibriumCalculation.get_result_object()
            stream = result.create_stream(name=name)
            stream.T = T
        except BaseException:
            _set_back(lambda: Units.set(**units_bkp))
            _set_back(lambda: qvb.tqsetc(ConditionVariable.T, -1, -1, T_bkp))
            _set_back(lambda: qvb.tqsetc(ConditionVariable.P, -1, -1, P_bkp))
            _streams.restore_conditions(set_bkp)
            raise
        Units.set(**units_bkp)
        return stream

    @classmethod
    def create_st_cfs(
        cls,
        name: str,
        cfs: list[str],
        amounts: list[float],
        T: float = 800.0,
        P: float = 1.0,
        units: dict[str, Any] = {},  # noqa: B006 (only read; the default callers know)
    ) -> StreamState:
        """StreamCalculation.create_st_cfs(cls, name, cfs, amounts, T=800.0, P=1.0, units={})

        Short form of `create_stream_from_complex_formulas`.

        :return: the new StreamState
        """
        return cls.create_stream_from_complex_formulas(name, cfs, amounts, T, P, units)

    @classmethod
    def remove_st(cls, st: str) -> None:
        """StreamCalculation.remove_st(cls, st)

        Remove stream `st` and its amounts from the core and its record from `streams`.

        :return: None
        """
        _check_str(st, "st")
        qvb.tqstrm(st)
        _streams.core_streams.amounts.pop(st, None)
        if _streams.core_streams.volumes.pop(st, None) is not None:
            _streams.sum_volumes(cls)
        del cls.streams[st]

    @classmethod
    def remove_sts(cls) -> None:
        """StreamCalculation.remove_sts(cls)

        Remove every stream and every condition from the core, and every record from `streams`.

        :return: None
        """
        qvb.tqstrm("")
        _streams.amounts_removed()
        _streams.sum_volumes(cls)
        cls.streams.clear()

    # ---- amounts and conditions --------------------------------------------------------------

    @classmethod
    def _set_eq_condition_sys(cls, variable: ConditionVariable, value: float) -> None:
        """StreamCalculation._set_eq_condition_sys(cls, variable, value)

        Set a condition on the whole system for the next stream calculation.
        """
        value = _real(value)
        if type(variable) is not ConditionVariable:
            raise TypeError("Invalid variable type. ConditionVariable expected.")
        qvb.tqstec(variable, -1, value)
        _streams.remember_condition(variable, value)
        return None

    @classmethod
    def _set_eq_condition_ph(cls, variable: ConditionVariable, ph: _Key, value: float) -> None:
        """StreamCalculation._set_eq_condition_ph(cls, variable, ph, value)

        Set a condition on phase `ph` (name or zero-based index) for the next stream calculation.
        """
        value = _real(value)
        if type(variable) is not ConditionVariable:
            raise TypeError("Invalid variable type. ConditionVariable expected.")
        i_ph = _loaded_phs()[ph]["index"]
        qvb.tqstec(variable, i_ph, value)
        return None

    @classmethod
    def set_IA_pc(cls, name: str, ph: _Key, pc: _Key, value: float) -> None:
        """StreamCalculation.set_IA_pc(cls, name, ph, pc, value)

        Set the amount of constituent `pc` of phase `ph` in stream `name`; a `pc` of "-" or ""
        is the constituent that bears the phase's name (a pure condensed phase).

        :param name: stream name (str)
        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :param value: amount in the current amount unit (float)
        :return: None
        """
        value = _real(value)
        if pc == "-" or pc == "":
            pc = ph
        phase = _loaded_phs()[ph]
        constituent = phase["pcs"][pc]
        i_ph = phase["index"]
        i_pc = constituent["index"]
        qvb.tqstca(name, i_ph, i_pc, value)
        _streams.core_streams.amounts.setdefault(name, set()).add((i_ph, i_pc))
        name_ph = phase["name"]
        name_pc = constituent["name"]
        A_pcs = cls.streams[name].A_pcs
        for record in A_pcs:
            if record.ph == name_ph and record.pc == name_pc:
                record._A = value
                return
        A_pcs.append(PhaseConstituentIncomingAmountState(name_ph, name_pc, value))

    @classmethod
    def set_st(cls, stream: StreamState, name: str | None = None, A: float = -1.0) -> None:
        """StreamCalculation.set_st(cls, stream, name=None, A=-1.0)

        Add the stream record `stream` as calculation input under `name` (default: its own
        name), scaled to the total amount `A` (current amount unit; -1.0 keeps its amounts), and
        add its volume to `V_ini` and its estimated volume to `V_estimated_ini`. The record is
        only read. The temperature and pressure in force are the same afterwards.

        :return: None
        """
        _check_str(name, "name")
        A = _real(A)
        if name is None:
            name = cast(str, stream.name)
        multiplier = 1.0 if A == -1.0 else A / stream.A
        cls.create_st(name, stream.T, stream.P)
        V = 0.0
        V_estimated = 0.0
        A_unit = qvb.tqgsu(Quantity.Amount)
        V_unit = qvb.tqgsu(Quantity.Volume)
        T_unit = qvb.tqgsu(Quantity.Temperature)
        V_conversion = cls._to_cm3[cast(VolumeUnit, V_unit)]
        A_conversion = cls._to_g[cast(AmountUnit, A_unit)]
        T_sys, P_sys = _streams.conditions_in_force()
        # The molar volumes belong to the stream's own temperature and pressure; in RT units.
        RT = _streams.GAS_CONSTANT * _streams.kelvin(stream.T, T_unit)
        try:
            qvb.tqstec(ConditionVariable.T, -1, stream.T)
            qvb.tqstec(ConditionVariable.P, -1, stream.P)
            for record in stream.A_pcs:
                amount = record.A * multiplier
                cls.set_IA_pc(name, record.ph, record.pc, amount)
                i_ph = ThermochemicalSystem.get_index_ph(record.ph)
                i_pc = ThermochemicalSystem.get_index_pc(i_ph, record.pc)
                V_pc = qvb.tqgdpc(PhaseConstituentVariable.V, i_ph, i_pc)
                constituent = _loaded_phs()[i_ph]["pcs"][i_pc]
                rho_estimated = constituent["rho_estimated"]
                if A_unit == AmountUnit.mol:
                    A_g = amount * constituent["mm_g"]
                    A_mol = amount
                else:
                    A_g = amount * cast(float, A_conversion)
                    A_mol = A_g / constituent["mm_g"] if constituent["mm_g"] > 0.0 else 0.0
                V_pc_estimated_cm3 = A_g / rho_estimated if rho_estimated != 0.0 else 0.0
                V_pc_estimated = V_pc_estimated_cm3 / V_conversion
                V_estimated += V_pc_estimated
                # The data volume of the constituent's amount: dm3 per mol from V/RT.
                V_pc_data = A_mol * V_pc * RT * 1000.0 / V_conversion
                if cls._density_config == VolumeEstimateSetting.IFMISSING:
                    V += V_pc_estimated if (isnan(V_pc) or V_pc == 0.0) else V_pc_data
                elif cls._density_config == VolumeEstimateSetting.ALWAYS:
                    V += V_pc_estimated
                else:
                    V += V_pc_data
        finally:
            qvb.tqstec(ConditionVariable.T, -1, T_sys)
            qvb.tqstec(ConditionVariable.P, -1, P_sys)
        if cls.is_calculated:
            # The sums belong to the calculation made: this stream starts those of the next.
            _streams.core_streams.volumes.clear()
            cls.is_calculated = False
        _streams.core_streams.volumes[name] = (V, V_estimated)
        _streams.sum_volumes(cls)

    # ---- targets and runs ---------------------------------------------------------------------

    @classmethod
    def _set_target_ph(cls, ph: _Key, value: float) -> None:
        """StreamCalculation._set_target_ph(cls, ph, value)

        Set the target of phase `ph` for the next stream target calculation: 0.0 its formation,
        -1.0 precipitation from it.
        """
        value = _real(value)
        i_ph = _loaded_phs()[ph]["index"]
        qvb.tqstec(ConditionVariable.A, i_ph, value)

    @classmethod
    def set_tg_formation_of_ph(cls, ph: _Key) -> None:
        """Deprecated name of set_target_formation_of_ph.

        :return: None
        """
        _deprecated("set_target_formation_of_ph", "set_tg_formation_of_ph")
        return cls.set_target_formation_of_ph(ph)

    @classmethod
    def set_tg_precipitation_from_ph(cls, ph: _Key) -> None:
        """Deprecated name of set_target_precipitation_from_ph.

        :return: None
        """
        _deprecated("set_target_precipitation_from_ph", "set_tg_precipitation_from_ph")
        return cls.set_target_precipitation_from_ph(ph)

    @classmethod
    def set_target_formation_of_ph(cls, ph: _Key) -> None:
        """StreamCalculation.set_target_formation_of_ph(cls, ph)

        Target of the next stream target calculation: phase `ph` (name or zero-based index) forms.

        :return: None
        """
        return cls._set_target_ph(ph, 0.0)

    @classmethod
    def set_target_precipitation_from_ph(cls, ph: _Key) -> None:
        """StreamCalculation.set_target_precipitation_from_ph(cls, ph)

        Target of the next stream target calculation: a further phase precipitates from phase `ph`.

        :return: None
        """
        return cls._set_target_ph(ph, -1.0)

    @classmethod
    def calculate_eq(
        cls, print_results: bool = False, estimate: bool = False, return_result: bool = False, **kwargs: Any
    ) -> StreamCalculationResult | None:
        """StreamCalculation.calculate_eq(cls, print_results=False, estimate=False, return_result=False, **kwargs)

        Calculate the equilibrium of the streams at the conditions set.

        :param print_results: true to print the core's result table
        :param estimate: true to start from the results of the previous calculation
        :param return_result: true to return the result record
        :param kwargs: passed to get_result_object when return_result is true
            (stream_extensive_properties, error); any other raises TypeError before the calculation
        :return: the stream result record, or None
        """
        _check_keywords("calculate_eq", kwargs, cls.get_result_object)
        cls._start_calc()
        vals = [0.0, 0.0]
        if print_results:
            routine = qvb.tqcenl if estimate else qvb.tqcel
            print(_listing_of(cls, routine, TargetVariable.NoTarget, -1, -1, vals))
        elif estimate:
            qvb.tqcen(TargetVariable.NoTarget, -1, -1, vals)
        else:
            qvb.tqce(TargetVariable.NoTarget, -1, -1, vals)
        cls._end_calc()
        cls.is_calculated = True
        if return_result:
            return cls.get_result_object(**kwargs)
        return None

    @classmethod
    def _calculate_eq(cls, variable: TargetVariable, guess: float, print_results: bool) -> float:
        """StreamCalculation._calculate_eq(cls, variable, guess, print_results)

        One target calculation that adjusts `variable` (TargetVariable P, V or T) from `guess`;
        returns the value found.
        """
        return EquilibriumCalculation._calculate_eq(variable, guess, print_results)

    @classmethod
    def calculate_eq_P(cls, P_guess: float, print_results: bool = False) -> None:
        """StreamCalculation.calculate_eq_P(cls, P_guess, print_results=False)

        Find the pressure at which the target holds, starting from `P_guess` (current unit).

        :return: None, unlike EquilibriumCalculation.calculate_eq_P: the pressure found is the P of the result record (get_result_object) and get_eq_P()
        """
        cls._start_calc()
        EquilibriumCalculation._calculate_eq(TargetVariable.P, P_guess, print_results)
        cls._end_calc()
        cls.is_calculated = True

    @classmethod
    def calculate_eq_V(cls, V_guess: float, print_results: bool = False) -> None:
        """StreamCalculation.calculate_eq_V(cls, V_guess, print_results=False)

        Find the volume at which the target holds, starting from `V_guess` (current unit).

        :return: None, unlike EquilibriumCalculation.calculate_eq_V: the volume found is in the result record (get_result_object)
        """
        cls._start_calc()
        EquilibriumCalculation._calculate_eq(TargetVariable.V, V_guess, print_results)
        cls._end_calc()
        cls.is_calculated = True

    @classmethod
    def calculate_eq_T(cls, T_guess: float, print_results: bool = False) -> None:
        """StreamCalculation.calculate_eq_T(cls, T_guess, print_results=False)

        Find the temperature at which the target holds, starting from `T_guess` (current unit);
        the diathermal and adiabatic reactions search their temperature with it.

        :return: None, unlike EquilibriumCalculation.calculate_eq_T: the temperature found is the T of the result record (get_result_object) and get_eq_T()
        """
        cls._start_calc()
        EquilibriumCalculation._calculate_eq(TargetVariable.T, T_guess, print_results)
        cls._end_calc()
        cls.is_calculated = True

    @classmethod
    def calculate_eq_IA(cls, IA_ranges: list[Any], print_results: bool = False) -> None:
        """StreamCalculation.calculate_eq_IA(cls, IA_ranges, print_results=False)

        Find incoming amounts of phase constituents, each within its (ph, pc, start, end) range,
        at which the target holds; read them afterwards from the results.

        :return: None, unlike EquilibriumCalculation.calculate_eq_IA: the amounts found are read from the results
        """
        _check_ia_ranges(IA_ranges)
        cls._start_calc()
        i = 0
        while i < len(IA_ranges):
            ph, pc, start, end = IA_ranges[i]
            i_ph = _loaded_phs()[ph]["index"]
            i_pc = _loaded_phs()[ph]["pcs"][pc]["index"]
            vals = [start, end]
            option = TargetVariable.IA0 if i < len(IA_ranges) - 1 else TargetVariable.IA
            if print_results:
                print(_listing_of(cls, qvb.tqcel, option, i_ph, i_pc, vals))
            else:
                qvb.tqce(option, i_ph, i_pc, vals)
            i += 1
        cls._end_calc()
        if IA_ranges:
            cls.is_calculated = True

    # ---- the result record ------------------------------------------------------------------

    # The stream record takes other arguments than the record of the base class.
    @classmethod
    def get_result_object(  # type: ignore[override]
        cls, stream_extensive_properties: bool = False, error: bool = False
    ) -> StreamCalculationResult:
        """StreamCalculation.get_result_object(cls, stream_extensive_properties=False, error=False)

        The record of the last stream calculation: the equilibrium record with the system's
        extensive properties as totals, the changes from the incoming streams (dCp, dH, dS, dG,
        dV, dV_estimated) and the stream records.

        :param stream_extensive_properties: true to write Cp, H, S, G, V onto every stream record
        :param error: true for an error record
        :return: the StreamCalculationResult
        """
        error = bool(error)
        record = cast(
            StreamCalculationResult, super().get_result_object(result_type=StreamCalculationResult, error=error)
        )
        if not error:
            A_mol = _amount_in_mol(lambda: _result(ResultVariable.A))
            # The record of a calculation holds every value per amount and the amount.
            A = cast(float, record.A)
            record.Cp = cast(float, record.CpM) * A
            record.H = cast(float, record.HM) * A
            record.S = cast(float, record.SM) * A
            record.G = cast(float, record.GM) * A
            record.V = cast(float, record.VM) * A_mol
            if record.VM_estimated is not None:
                record.V_estimated = record.VM_estimated * A_mol
            record.dCp = _result(ResultVariable.CP)
            record.dH = _result(ResultVariable.H)
            record.dS = _result(ResultVariable.S)
            record.dG = _result(ResultVariable.G)
            record.dV = record.V - cls.V_ini
            if record.V_estimated is not None:
                record.dV_estimated = record.V_estimated - cls.V_estimated_ini
            if stream_extensive_properties:
                for stream in cls.streams.values():
                    stream.Cp = cls.get_st_Cp(stream.name)
                    stream.H = cls.get_st_H(stream.name)
                    stream.S = cls.get_st_S(stream.name)
                    stream.G = cls.get_st_G(stream.name)
                    stream.V = cls.get_st_V(stream.name)
        record.streams.update(cls.streams)
        return record

    @classmethod
    def stream_reaction_result(
        cls, streams: Iterable[StreamState], T: float = 800.0, P: float = 1.0
    ) -> StreamCalculationResult:
        """StreamCalculation.stream_reaction_result(cls, streams, T=800.0, P=1.0)

        Remove the conditions, set `T` and `P` (current units), add every stream record of
        `streams`, calculate, and return the stream result record.
        """
        cls.remove_eq_conditions_all()
        cls.set_eq_P(P)
        cls.set_eq_T(T)
        for stream in streams:
            cls.set_st(stream, stream.name)
        cls.calculate_eq()
        return cls.get_result_object()

    # ---- reactions --------------------------------------------------------------------------

    @classmethod
    def reaction(
        cls,
        streams: list[StreamState],
        setters: list[tuple[Callable[..., Any], dict[str, Any]]],
        calculate: Callable[..., Any] | None = None,
        **kwargs: Any,
    ) -> StreamCalculationResult:
        """StreamCalculation.reaction(cls, streams, setters, calculate=None, **kwargs)

        Remove the conditions, apply the setters, add the streams, run the calculation and return
        the stream result record.

        :param streams: stream records (list)
        :param setters: (method, keyword mapping) pairs (list); each method must be one of the class
        :param calculate: a calculation method of the class (calculate_eq, calculate_eq_IA,
            calculate_eq_P, calculate_eq_T, calculate_eq_V); None for calculate_eq
        :param kwargs: keyword arguments of the calculation method
        :return: the StreamCalculationResult
        """
        _check_list(streams, "streams")
        _check_list(setters, "setters")
        cls.remove_eq_conditions_all()
        for setter, values in setters:
            if _unwrap_callable(setter) not in ALLOWED_REACTION_SETTERS:
                raise ValueError(
                    "Invalid setter function: " + format(setter, "") + ". Must be a member of StreamCalculation."
                )
            setter(**values)
        for stream in streams:
            cls.set_st(stream, stream.name)
        if calculate is None:
            calculate = cls.calculate_eq
        elif _unwrap_callable(calculate) not in ALLOWED_REACTION_CALC:
            raise ValueError("Invalid calculation function: " + format(calculate, "") + _INVALID_CALCULATION)
        calculate(**dict(kwargs))
        return cls.get_result_object()

    @classmethod
    def reaction_isothermal(
        cls, streams: list[StreamState], T: float = 800.0, P: float = 1.0, print_results: bool = False
    ) -> StreamCalculationResult:
        """StreamCalculation.reaction_isothermal(cls, streams, T=800.0, P=1.0, print_results=False)

        The reaction of the streams at temperature `T` and pressure `P` (current units).

        :return: the StreamCalculationResult of the reaction
        """
        T = _real(T)
        P = _real(P)
        _check_list(streams, "streams")
        return cls.reaction(
            streams=streams,
            setters=[(cls.set_eq_T, {"value": T}), (cls.set_eq_P, {"value": P})],
            calculate=cls.calculate_eq,
            print_results=print_results,
        )

    @classmethod
    def reaction_diathermal(
        cls,
        streams: "list[StreamState]",
        dH: float = 0,
        P: float = 1.0,
        T_guess: float = 800.0,
        print_results: bool = False,
    ) -> StreamCalculationResult:
        """StreamCalculation.reaction_diathermal(cls, streams, dH=0, P=1.0, T_guess=800.0, print_results=False)

        The reaction of the streams at pressure `P` with the heat of reaction `dH` (current
        units): the temperature at which the enthalpy change is `dH`, searched from `T_guess`.

        :return: the StreamCalculationResult of the reaction; its T is the temperature found (current unit)
        """
        if type(streams) is not list:
            raise TypeError("Argument 'streams' has incorrect type (expected list, got %s)" % type(streams).__name__)
        return cls.reaction(
            streams=streams,
            setters=[(cls.set_eq_P, {"value": P}), (cls.set_eq_H, {"value": dH})],
            calculate=cls.calculate_eq_T,
            T_guess=T_guess,
            print_results=print_results,
        )

    @classmethod
    def reaction_adiabatic(
        cls, streams: "list[StreamState]", P: float = 1.0, print_results: bool = False
    ) -> StreamCalculationResult:
        """StreamCalculation.reaction_adiabatic(cls, streams, P=1.0, print_results=False)

        The reaction of the streams at pressure `P` without heat exchange: the diathermal reaction
        with the heat of reaction 0.

        :return: the StreamCalculationResult of the reaction; its T is the adiabatic temperature (current unit)
        """
        if type(streams) is not list:
            raise TypeError("Argument 'streams' has incorrect type (expected list, got %s)" % type(streams).__name__)
        return cls.reaction_diathermal(streams=streams, dH=0, P=P, print_results=print_results)


_streams.volume_holders.append(StreamCalculation)


def _unwrap_callable(fn: Any) -> Any:
    try:
        return fn.__func__
    except AttributeError:
        return fn


ALLOWED_REACTION_SETTERS = set()
for _klass in StreamCalculation.__mro__:
    for _value in _klass.__dict__.values():
        if callable(_value) or isinstance(_value, (staticmethod, classmethod)):
            ALLOWED_REACTION_SETTERS.add(_unwrap_callable(_value))

_ALLOWED_REACTION_CALC_NAMES = ("calculate_eq", "calculate_eq_IA", "calculate_eq_P", "calculate_eq_T", "calculate_eq_V")

ALLOWED_REACTION_CALC = set()
for _klass in StreamCalculation.__mro__:
    for _name in _ALLOWED_REACTION_CALC_NAMES:
        if _name in _klass.__dict__:
            ALLOWED_REACTION_CALC.add(_unwrap_callable(getattr(_klass, _name)))
del _klass, _value, _name
