"""The absolute calculations: equilibria and target searches (EquilibriumCalculation) and one-dimensional phase maps (PhaseMapCalculation)."""

from collections import namedtuple
from typing import Any

from .. import basic as qvb
from .._capture import _listing_of
from ..core import (
    ConditionVariable,
    EquilibriumCalculationResult,
    ErrorStrings,
    PhaseMapVariable,
    QuorvinPyError,
    ResultVariable,
    TargetVariable,
)
from .base import (
    FRIENDLY,
    _check_ia_ranges,
    _check_keywords,
    _deprecated,
    _int32,
    _Key,
    _loaded_phs,
    _loaded_scs,
    _real,
    _refuse_nan,
    _result,
    _unknown_pc,
    _unknown_ph,
    _unknown_sc,
)
from .conditions import AbsoluteEquilibriumCalculationBase


def _target_phase_index(ph: _Key) -> int:
    """Zero-based index of phase `ph` (name or index) for a target; UnknownNameError when unknown."""
    try:
        return _loaded_phs()[ph]["index"]
    except KeyError:
        raise _unknown_ph(ph) from None


def _target_constituent_indexes(ph: _Key, pc: _Key) -> tuple[int, int]:
    """Zero-based phase and constituent indexes of constituent `pc` of phase `ph` for a target."""
    i_ph = _target_phase_index(ph)
    try:
        i_pc = _loaded_phs()[ph]["pcs"][pc]["index"]
    except KeyError:
        raise _unknown_pc(ph, pc) from None
    return i_ph, i_pc


class EquilibriumCalculation(AbsoluteEquilibriumCalculationBase):
    """Equilibrium and target calculations at given conditions: a static class, used without instances."""

    __module__ = FRIENDLY

    @classmethod
    def set_tg_formation_of_ph(cls, ph: _Key) -> None:
        """Deprecated name of set_target_formation_of_ph.

        :return: None
        """
        _deprecated("set_target_formation_of_ph", "set_tg_formation_of_ph")
        cls.set_target_formation_of_ph(ph)

    @classmethod
    def set_tg_precipitation_from_ph(cls, ph: _Key) -> None:
        """Deprecated name of set_target_precipitation_from_ph.

        :return: None
        """
        _deprecated("set_target_precipitation_from_ph", "set_tg_precipitation_from_ph")
        cls.set_target_precipitation_from_ph(ph)

    @classmethod
    def set_tg_AC_pc(cls, ph: _Key, pc: _Key, value: float) -> None:
        """Deprecated name of set_target_AC_pc.

        :return: None
        """
        value = _real(value)
        _deprecated("set_target_AC_pc", "set_tg_AC_pc")
        cls.set_target_AC_pc(ph, pc, value)

    @classmethod
    def set_tg_XT_pc(cls, ph: _Key, pc: _Key, value: float) -> None:
        """Deprecated name of set_target_XT_pc.

        :return: None
        """
        value = _real(value)
        _deprecated("set_target_XT_pc", "set_tg_XT_pc")
        cls.set_target_XT_pc(ph, pc, value)

    @classmethod
    def set_tg_XT_sc_in_ph(cls, sc: _Key, ph: _Key, value: float) -> None:
        """Deprecated name of set_target_XT_sc_in_ph.

        :return: None
        """
        value = _real(value)
        _deprecated("set_target_XT_sc_in_ph", "set_tg_XT_sc_in_ph")
        cls.set_target_XT_sc_in_ph(sc, ph, value)

    @classmethod
    def set_target_formation_of_ph(cls, ph: _Key) -> None:
        """EquilibriumCalculation.set_target_formation_of_ph(cls, ph)

        Target of the next target calculation: phase `ph` (name or zero-based index) forms.

        :return: None
        """
        qvb.tqsetc(ConditionVariable.A, _target_phase_index(ph), -1, 0.0)

    @classmethod
    def set_target_precipitation_from_ph(cls, ph: _Key) -> None:
        """EquilibriumCalculation.set_target_precipitation_from_ph(cls, ph)

        Target of the next target calculation: a further phase precipitates from phase `ph`.

        :return: None
        """
        qvb.tqsetc(ConditionVariable.A, _target_phase_index(ph), -1, -1.0)

    @classmethod
    def set_target_AC_pc(cls, ph: _Key, pc: _Key, value: float) -> None:
        """EquilibriumCalculation.set_target_AC_pc(cls, ph, pc, value)

        Target of the next target calculation: constituent `pc` of phase `ph` reaches activity `value`.

        :return: None
        """
        value = _real(value)
        i_ph, i_pc = _target_constituent_indexes(ph, pc)
        qvb.tqsetc(ConditionVariable.AT, i_ph, i_pc, value)

    @classmethod
    def set_target_XT_pc(cls, ph: _Key, pc: _Key, value: float) -> None:
        """EquilibriumCalculation.set_target_XT_pc(cls, ph, pc, value)

        Target of the next target calculation: constituent `pc` of phase `ph` reaches mole fraction `value`.

        :return: None
        """
        value = _real(value)
        i_ph, i_pc = _target_constituent_indexes(ph, pc)
        qvb.tqsetc(ConditionVariable.XT, i_ph, i_pc, value)

    @classmethod
    def set_target_XT_sc_in_ph(cls, sc: _Key, ph: _Key, value: float) -> None:
        """EquilibriumCalculation.set_target_XT_sc_in_ph(cls, sc, ph, value)

        Target of the next target calculation: system component `sc` reaches mole fraction `value`
        in phase `ph`.

        :return: None
        """
        value = _real(value)
        try:
            i_sc = _loaded_scs()[sc]["index"]
        except KeyError:
            raise _unknown_sc(sc) from None
        i_ph = _target_phase_index(ph)
        # XPT is the core's mole fraction of a system component in a phase; XT would read the
        # component's index as a constituent of the phase.
        qvb.tqsetc(ConditionVariable.XPT, i_ph, i_sc, value)

    @classmethod
    def calculate_eq(
        cls, print_results: bool = False, estimate: bool = False, return_result: bool = False, **kwargs: Any
    ) -> EquilibriumCalculationResult | None:
        """EquilibriumCalculation.calculate_eq(cls, print_results=False, estimate=False, return_result=False, **kwargs)

        Calculate the equilibrium at the conditions set.

        :param print_results: true to print the core's result table
        :param estimate: true to start from the results of the previous calculation
        :param return_result: true to return the result record
        :param kwargs: passed to get_result_object when return_result is true; only the keywords
            it takes (result_type, error): any other raises TypeError before the calculation
        :return: the result record, or None
        """
        # A misspelt keyword (return_results, print_result) would otherwise be dropped in silence.
        _check_keywords("calculate_eq", kwargs, cls.get_result_object)
        if print_results:
            name = "tqcenl" if estimate else "tqcel"
            if not hasattr(qvb, name):
                raise NotImplementedError("Printed result tables (%s) are not available in this build" % name)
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
        if return_result:
            return cls.get_result_object(**kwargs)
        return None

    @classmethod
    def _calculate_eq(cls, variable: TargetVariable, guess: float, print_results: bool | int) -> float:
        """EquilibriumCalculation._calculate_eq(cls, variable, guess, print_results)

        One target calculation that adjusts `variable` (TargetVariable P, V or T) from `guess`, in
        the current unit; returns the value found.
        """
        guess = _real(guess)
        print_results = _int32(print_results)
        if type(variable) is not TargetVariable:
            raise TypeError("Invalid variable type. TargetVariable expected.")
        _refuse_nan(guess, "%s_guess" % variable.name)
        vals = [guess, 0.0]
        if print_results:
            print(_listing_of(cls, qvb.tqcel, variable, -1, -1, vals))
        else:
            qvb.tqce(variable, -1, -1, vals)
        return _result(ResultVariable[variable.name], -1, -1)

    @classmethod
    def calculate_eq_P(cls, P_guess: float, print_results: bool = False) -> float:
        """EquilibriumCalculation.calculate_eq_P(cls, P_guess, print_results=False)

        Find the pressure at which the target holds, starting from `P_guess` (current pressure unit).

        :return: float, the pressure found, in the current pressure unit
        """
        cls._start_calc()
        value = cls._calculate_eq(TargetVariable.P, P_guess, print_results)
        cls._end_calc()
        return value

    @classmethod
    def calculate_eq_V(cls, V_guess: float, print_results: bool = False) -> float:
        """EquilibriumCalculation.calculate_eq_V(cls, V_guess, print_results=False)

        Find the volume at which the target holds, starting from `V_guess` (current volume unit).

        :return: float, the volume found, in the current volume unit
        """
        cls._start_calc()
        value = cls._calculate_eq(TargetVariable.V, V_guess, print_results)
        cls._end_calc()
        return value

    @classmethod
    def calculate_eq_T(cls, T_guess: float, print_results: bool = False) -> float:
        """EquilibriumCalculation.calculate_eq_T(cls, T_guess, print_results=False)

        Find the temperature at which the target holds, starting from `T_guess` (current temperature unit).

        :return: float, the temperature found, in the current temperature unit
        """
        cls._start_calc()
        value = cls._calculate_eq(TargetVariable.T, T_guess, print_results)
        cls._end_calc()
        return value

    @classmethod
    def calculate_eq_IA(cls, IA_ranges: list[Any], print_results: bool = False) -> list[tuple[Any, Any, float]]:
        """EquilibriumCalculation.calculate_eq_IA(cls, IA_ranges, print_results=False)

        Find incoming amounts of phase constituents, each within its (ph, pc, start, end) range, at
        which the target holds; returns a list of (ph, pc, amount) in the current amount unit.
        """
        _check_ia_ranges(IA_ranges)
        cls._start_calc()
        i = 0
        while i < len(IA_ranges):
            ph, pc, start, end = IA_ranges[i]
            i_ph = _loaded_phs()[ph]["index"]
            i_pc = _loaded_phs()[ph]["pcs"][pc]["index"]
            vals = [start, end]
            if i < len(IA_ranges) - 1:
                qvb.tqce(TargetVariable.IA0, i_ph, i_pc, vals)
            elif print_results:
                print(_listing_of(cls, qvb.tqcel, TargetVariable.IA, i_ph, i_pc, vals))
            else:
                qvb.tqce(TargetVariable.IA, i_ph, i_pc, vals)
            i += 1
        found = []
        for ph, pc, _start, _end in IA_ranges:
            i_ph = _loaded_phs()[ph]["index"]
            i_pc = _loaded_phs()[ph]["pcs"][pc]["index"]
            found.append((ph, pc, _result(ResultVariable.IA, i_ph, i_pc)))
        cls._end_calc()
        return found


def _map_range(item: Any, i: int) -> tuple[Any, Any, Any, Any]:
    """(ph, pc, start, end) of an amount range of a map: an object with these four attributes (an
    IA_range), or, as the amount targets take it, any sequence of these four items."""
    try:
        return item.ph, item.pc, item.start, item.end
    except AttributeError:
        pass
    try:
        ph, pc, start, end = item
    except (TypeError, ValueError):
        raise TypeError(
            "IA_ranges[%d] must be an IA_range or a sequence (ph, pc, start, end), not %r" % (i, item)
        ) from None
    return ph, pc, start, end


class PhaseMapCalculation(AbsoluteEquilibriumCalculationBase):
    """One-dimensional phase maps: the phase boundaries along a temperature, pressure or amount range.

    A static class, used without instances. The workflow: load a data-file, set the units and
    the conditions that stay fixed (incoming amounts with `set_IA_sc`, `set_IA_pc` or
    `set_IA_cfs`; the pressure with `set_eq_P` for a map in temperature, and so on), then call
    `calculate_ph_txs_T(T_min, T_max)`, `calculate_ph_txs_P(P_min, P_max)` or
    `calculate_ph_txs_IA(IA_ranges)`. Each returns a list of result records
    (EquilibriumCalculationResult): the start of the range, one record at each phase boundary
    found (where a phase appears or vanishes), and the end. A T-x section is a series of maps
    in temperature, one per composition; an amount map takes `IA_range(ph, pc, start, end)`
    items, the amounts in the current amount unit.
    """

    __module__ = FRIENDLY
    IA_range = namedtuple("IA_range", ["ph", "pc", "start", "end"], module=FRIENDLY)

    @classmethod
    def _calculate_ph_txs(
        cls,
        var_first: PhaseMapVariable,
        var_next: PhaseMapVariable,
        val_min: float,
        val_max: float,
        print_results: bool,
    ) -> list[Any]:
        """PhaseMapCalculation._calculate_ph_txs(cls, var_first, var_next, val_min, val_max, print_results)

        Run a map with `var_first` from `val_min` to `val_max` and `var_next` for its further
        points; returns the result records: the start, the boundaries, then the end point.
        """
        val_min = _real(val_min)
        val_max = _real(val_max)
        print_results = bool(print_results)
        if type(var_first) is not PhaseMapVariable:
            raise TypeError("Invalid var_first type. PhaseMapVariable expected.")
        if type(var_next) is not PhaseMapVariable:
            raise TypeError("Invalid var_next type. PhaseMapVariable expected.")
        _refuse_nan(val_min, "the lower limit of the map")
        _refuse_nan(val_max, "the upper limit of the map")
        step = qvb.tqmapl if print_results else qvb.tqmap
        records = []
        vals = [val_min, val_max]
        step(var_first, -1, -1, vals)
        records.append(cls.get_result_object())
        flag = step(var_next, -1, -1, vals)
        end_record = cls.get_result_object()
        while flag:
            flag = step(var_next, -1, -1, vals)
            records.append(cls.get_result_object())
        records.append(end_record)
        return records

    @classmethod
    def calculate_ph_txs_T(
        cls, T_min: float, T_max: float, print_results: bool = False
    ) -> list[EquilibriumCalculationResult]:
        """PhaseMapCalculation.calculate_ph_txs_T(cls, T_min, T_max, print_results=False)

        Map the phase boundaries between two temperatures (current unit); records sorted by T.

        :return: list of EquilibriumCalculationResult: the start, one record per phase boundary found and the end, sorted by temperature (current unit)
        """
        T_min = _refuse_nan(_real(T_min), "T_min")
        T_max = _refuse_nan(_real(T_max), "T_max")
        cls._start_calc()
        records = cls._calculate_ph_txs(PhaseMapVariable.TF, PhaseMapVariable.TN, T_min, T_max, bool(print_results))
        records.sort(key=lambda record: record.T)
        cls._end_calc()
        return records

    @classmethod
    def calculate_ph_txs_P(
        cls, P_min: float, P_max: float, print_results: bool = False
    ) -> list[EquilibriumCalculationResult]:
        """PhaseMapCalculation.calculate_ph_txs_P(cls, P_min, P_max, print_results=False)

        Map the phase boundaries between two pressures (current unit); records sorted by P.

        :return: list of EquilibriumCalculationResult: the start, one record per phase boundary found and the end, sorted by pressure (current unit)
        """
        P_min = _refuse_nan(_real(P_min), "P_min")
        P_max = _refuse_nan(_real(P_max), "P_max")
        cls._start_calc()
        records = cls._calculate_ph_txs(PhaseMapVariable.PF, PhaseMapVariable.PN, P_min, P_max, bool(print_results))
        records.sort(key=lambda record: record.P)
        cls._end_calc()
        return records

    @classmethod
    def calculate_ph_txs_IA(
        cls, IA_ranges: list[Any], print_results: bool = False
    ) -> list[EquilibriumCalculationResult]:
        """PhaseMapCalculation.calculate_ph_txs_IA(cls, IA_ranges, print_results=False)

        Map the phase boundaries along incoming amounts, each IA_range from its start to its end;
        records in the order calculated, the end point last.

        :return: list of EquilibriumCalculationResult: the start, one record per phase boundary found, the end last
        """
        if type(IA_ranges) is not list:
            raise TypeError(
                "Argument 'IA_ranges' has incorrect type (expected list, got %s)" % type(IA_ranges).__name__
            )
        ranges = [_map_range(item, i) for i, item in enumerate(IA_ranges)]
        for i, (_ph, _pc, start, end) in enumerate(ranges):
            _refuse_nan(start, "IA_ranges[%d].start" % i)
            _refuse_nan(end, "IA_ranges[%d].end" % i)
        step = qvb.tqmapl if print_results else qvb.tqmap
        cls._start_calc()
        records = []
        for i, (ph, pc, start, end) in enumerate(ranges):
            key = ph if pc is None or pc == "" else pc
            i_ph = _loaded_phs()[ph]["index"]
            i_pc = _loaded_phs()[ph]["pcs"][key]["index"]
            if i < len(ranges) - 1:
                step(PhaseMapVariable.IA0, i_ph, i_pc, [start, end])
            else:
                step(PhaseMapVariable.IAF, i_ph, i_pc, [start, end])
                records.append(cls.get_result_object())
        flag = step(PhaseMapVariable.IAN, -1, -1, [0.0, 1.0])
        end_record = cls.get_result_object()
        counter = 0
        while flag:
            if counter > 100:
                raise QuorvinPyError(ErrorStrings.ERROR_PHASE_TRANSITION_LIMIT_EXCEEDED)
            flag = step(PhaseMapVariable.IAN, -1, -1, [0.0, 1.0])
            records.append(cls.get_result_object())
            counter += 1
        records.append(end_record)
        cls._end_calc()
        return records
