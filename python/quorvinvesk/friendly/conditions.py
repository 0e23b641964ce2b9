"""What every calculation shares: conditions, result getters, listing capture and the result record.

`EquilibriumCalculationBase` holds the conditions on the whole system and on phases, the result
getters (made from a table), the listing capture and the result record; the absolute
calculations add, in `AbsoluteEquilibriumCalculationBase`, the incoming amounts, activities and
chemical potentials of system components and constituents.
"""

import time
from typing import Any, cast

from .. import _notes, _streams
from .. import basic as qvb
from .._capture import _listing_of, _ListingCapture
from .._families import condition_setters
from .._getters import result_getters as _result_getters
from .._results import _amount_in_mol, _ResultStates
from ..core import (
    AmountUnit,
    ChemicalFormulaIncomingAmountState,
    ConditionVariable,
    EquilibriumCalculationResult,
    IoOption,
    PhaseConstituentIncomingAmountState,
    Quantity,
    QuorvinPyError,
    ResultVariable,
    SystemComponentIncomingAmountState,
    VolumeEstimateSetting,
    VolumeUnit,
    calculate_aggregate_Vs_rhos,
    get_error_info_dict,
)
from .base import (
    FRIENDLY,
    UnknownNameError,
    _check_list,
    _current_units,
    _int32,
    _Key,
    _loaded_phs,
    _loaded_scs,
    _real,
    _result,
    _StaticClass,
    _unknown_pc,
    _unknown_ph,
    _unknown_sc,
)
from .system import ThermochemicalSystem


def _stream_amounts_removed() -> None:
    """The core's streams hold no amounts any more: neither their records of what friendly stored
    nor the volume sums of the streams added may still count them."""
    _streams.amounts_removed()
    _streams.sum_volumes()


# Condition number that removes every condition and the target and leaves the interface
# settings alone; the other negative numbers reset those too.
_REMOVE_ALL_AND_TARGET = -2


class EquilibriumCalculationBase(
    _ListingCapture, _ResultStates, metaclass=_StaticClass, generated={**condition_setters(), **_result_getters()}
):
    """What every calculation shares: conditions, result getters, listing capture and the result record.

    A static class, used through its subclasses without instances.
    """

    __module__ = FRIENDLY

    result_type = EquilibriumCalculationResult
    t_start = None
    t_end = None
    dt = None
    _volume_char = "V"
    _density_config = VolumeEstimateSetting.ALWAYS
    _to_cm3 = {
        VolumeUnit.dm3: 1000.0,
        VolumeUnit.cm3: 1.0,
        VolumeUnit.m3: 1000000.0,
        VolumeUnit.ft3: 28316.846592,
        VolumeUnit.in3: 16.387064,
    }
    # Grams per amount unit; every mass unit of the core has its entry (the pound included).
    _to_g = {
        AmountUnit.gram: 1.0,
        AmountUnit.kg: 1000.0,
        AmountUnit.tonne: 1000000.0,
        AmountUnit.lb: 453.59237,
        AmountUnit.mol: None,
    }

    # ---- conditions ------------------------------------------------------------------------

    @classmethod
    def remove_eq_condition(cls, number: int) -> None:
        """EquilibriumCalculationBase.remove_eq_condition(cls, number)

        Remove the condition with the number that its setter returned (system-level conditions,
        number 54, are overwritten, not removed). 0 removes every incoming amount, chemical
        potential and activity, -2 these and the target; any other negative number also resets
        the units of measure and the I/O units to the core's defaults (the caches are rebuilt in
        the new units; the core keeps its messages as before).

        :param number: condition number (int)
        :return: None
        """
        number = _int32(number)
        if number >= 0 or number == _REMOVE_ALL_AND_TARGET:
            qvb.tqremc(number)
            if number <= 0:
                _stream_amounts_removed()
            return
        # Every other negative number also resets the core's units and I/O units to their
        # defaults: the caches and the system record follow the units, and the core keeps its
        # messages as before instead of printing them.
        error_unit = qvb.tqgio(IoOption.ERROR)
        try:
            qvb.tqremc(number)
            _stream_amounts_removed()
        finally:
            qvb.tqcio(IoOption.ERROR, error_unit)
            ThermochemicalSystem._update()

    @classmethod
    def remove_eq_conditions_IA(cls) -> None:
        """EquilibriumCalculationBase.remove_eq_conditions_IA(cls)

        Remove every incoming amount, chemical potential and activity condition; the system-level
        conditions and the target stay.

        :return: None
        """
        qvb.tqremc(0)
        _stream_amounts_removed()

    @classmethod
    def remove_eq_conditions_all(cls) -> None:
        """EquilibriumCalculationBase.remove_eq_conditions_all(cls)

        Remove every condition of the condition list and the target.

        :return: None
        """
        qvb.tqremc(_REMOVE_ALL_AND_TARGET)
        _stream_amounts_removed()

    # The setters of the conditions on the system (set_eq_X) and on a phase (set_eq_X_ph) are
    # made from a table: `condition_setters`.

    @classmethod
    def _set_eq_condition_sys(cls, variable: ConditionVariable, value: float) -> int | None:
        """EquilibriumCalculationBase._set_eq_condition_sys(cls, variable, value)

        Set a condition on the whole system and return the core's condition number.
        """
        value = _real(value)
        number = qvb.tqsetc(variable, -1, -1, value)
        _streams.remember_condition(variable, value)
        return number

    @classmethod
    def _set_eq_condition_ph(cls, variable: ConditionVariable, ph: _Key, value: float) -> int | None:
        """EquilibriumCalculationBase._set_eq_condition_ph(cls, variable, ph, value)

        Set a condition on one phase (as the target of the next calculation) and return the
        core's condition number.
        """
        value = _real(value)
        if type(variable) is not ConditionVariable:
            raise TypeError("Invalid variable type. ConditionVariable expected.")
        index = _loaded_phs()[ph]["index"]
        return qvb.tqsetc(variable, index, -2, value)

    # ---- timing ----------------------------------------------------------------------------

    @classmethod
    def _start_calc(cls) -> None:
        """EquilibriumCalculationBase._start_calc(cls)

        Record the start of a calculation on the class it is called on.
        """
        cls.t_start = time.time()
        cls.t_end = None
        cls.dt = None

    @classmethod
    def _end_calc(cls) -> None:
        """EquilibriumCalculationBase._end_calc(cls)

        Record the end of a calculation and its duration on the class it is called on.
        """
        cls.t_end = time.time()
        cls.dt = cls.t_end - cast(float, cls.t_start)

    # ---- listing capture -------------------------------------------------------------------

    @classmethod
    def get_str_inputs(cls) -> str:
        """EquilibriumCalculationBase.get_str_inputs(cls)

        The core's listing of the present settings: units, conditions, streams, target limits
        and statuses.

        :return: str
        """
        return _listing_of(cls, qvb.tqshow)

    # ---- result records ----------------------------------------------------------------------

    @classmethod
    def get_result_object(
        cls, result_type: type[EquilibriumCalculationResult] = EquilibriumCalculationResult, error: bool = False
    ) -> EquilibriumCalculationResult:
        """EquilibriumCalculationBase.get_result_object(cls, result_type=EquilibriumCalculationResult, error=False)

        The complete record of the last calculation: units, timing, system values, the states of
        every system component and phase, aggregated volume and density, and the settings listing.

        :param result_type: record class, called with the keywords units, ts_md5, t_start, t_end, dt
        :param error: true for an error record (units, timing, error information, settings listing)
        :return: the record
        """
        t_start = time.localtime(cls.t_start) if cls.t_start is not None else None
        t_end = time.localtime(cls.t_end) if cls.t_end is not None else None
        record = result_type(
            units=_current_units(),
            ts_md5=ThermochemicalSystem.current_file_md5,
            t_start=t_start,
            t_end=t_end,
            dt=cls.dt,
        )
        if error:
            record.error = get_error_info_dict()
        else:
            record.P = _result(ResultVariable.P)
            record.T = _result(ResultVariable.T)
            record.A = _result(ResultVariable.A)
            record.CpM = _result(ResultVariable.CPM)
            record.HM = _result(ResultVariable.HM)
            record.SM = _result(ResultVariable.SM)
            record.GM = _result(ResultVariable.GM)
            record.VM = _result(ResultVariable.VM)
            record.Cp = _result(ResultVariable.CP)
            record.H = _result(ResultVariable.H)
            record.S = _result(ResultVariable.S)
            record.G = _result(ResultVariable.G)
            record.V = _result(ResultVariable.V)
            record.scs.update(cls._get_result_scs())
            record.phs.update(cls._get_result_phs())
            if len(record.phs) > 0:
                (record.V, record.V_estimated, record.rho, record.rho_estimated, record.is_rho_estimated) = (
                    calculate_aggregate_Vs_rhos(list(record.phs.values()))
                )
                A_mol = _amount_in_mol(lambda: _result(ResultVariable.A))
                record.VM = record.V / A_mol if A_mol > 0.0 else 0.0
                record.VM_estimated = record.V_estimated / A_mol if A_mol > 0.0 else 0.0
        record.str_inputs = cls.get_str_inputs()
        return record


class AbsoluteEquilibriumCalculationBase(EquilibriumCalculationBase):
    """What absolute calculations share: incoming amounts of constituents, components and formulas.

    Calculations are either absolute (EquilibriumCalculation, PhaseMapCalculation), whose
    results stand on their own, or relative (StreamCalculation), whose input streams give the
    initial state against which the changes of the extensive properties are computed.
    """

    __module__ = FRIENDLY

    @classmethod
    def _set_eq_condition_sc(cls, variable: ConditionVariable, sc: _Key, value: float) -> int:
        """AbsoluteEquilibriumCalculationBase._set_eq_condition_sc(cls, variable, sc, value)

        Set a condition on one system component and return the core's condition number.
        """
        value = _real(value)
        if type(variable) is not ConditionVariable:
            raise TypeError("Invalid variable type. ConditionVariable expected.")
        try:
            index = _loaded_scs()[sc]["index"]
        except KeyError:
            raise _unknown_sc(sc) from None
        with _notes.stream_amount_notes():
            return qvb.tqsetc(variable, -1, index, value)

    @classmethod
    def set_IA_sc(cls, sc: _Key, value: float) -> int:
        """AbsoluteEquilibriumCalculationBase.set_IA_sc(cls, sc, value)

        Set the incoming amount of a system component.

        :param sc: system-component name or zero-based index
        :param value: amount in the current amount unit (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_sc(ConditionVariable.IA, sc, value)

    @classmethod
    def set_IA_cfs(cls, cfs: list[str], values: list[float]) -> list[int]:
        """AbsoluteEquilibriumCalculationBase.set_IA_cfs(cls, cfs, values)

        Set the incoming amounts of all system components from chemical formulas and their
        amounts; a component that no formula contains gets 0.

        :param cfs: list of formulas (str), read as `Composition` reads them: "CuSO4*5H2O" and
            "CuSO4·5H2O" are adducts, "Mg0.97Al0.03" has decimal subscripts, and a formula
            whose "." could be either ("CaCl2.2H2O") raises ValueError showing both readings
        :param values: list of amounts in the current amount unit, one per formula
        :return: list of condition numbers, one per system component in index order
        :raises KeyError: a formula names an element that is not a system component
        """
        _check_list(cfs, "cfs")
        _check_list(values, "values")
        totals: dict[str, float] = {name: 0 for name in ThermochemicalSystem.get_name_scs()}
        result = [0] * len(totals)
        for formula, amount in zip(cfs, values):
            record = ChemicalFormulaIncomingAmountState(formula, amount)
            if amount == 0.0:
                continue
            for element in record.scs_A:
                if element not in totals:
                    raise UnknownNameError(
                        element,
                        "The formula %r names %s, which is not a system "
                        "component (%s)" % (formula, element, ", ".join(totals)),
                    )
            factors = [1.0] * len(record.scs_A)
            if qvb.tqgsu(Quantity.Amount) != AmountUnit.mol:
                M = 0.0
                for sc, A in record.scs_A.items():
                    M = M + (_loaded_scs()[sc]["mm_g"] * A) / amount
                # A formula of massless components only (electrons) has no mass to share out.
                if not M > 0.0:
                    raise QuorvinPyError(
                        "The formula '%s' has no mass; its amount cannot be given in a mass unit." % formula
                    )
                for i, sc in enumerate(record.scs_A):
                    factors[i] = _loaded_scs()[sc]["mm_g"] / M
            for i, (sc, A) in enumerate(record.scs_A.items()):
                totals[sc] = totals[sc] + A * factors[i]
        for i, (sc, total) in enumerate(totals.items()):
            result[i] = cls._set_eq_condition_sc(ConditionVariable.IA, sc, total)
        return result

    @classmethod
    def set_eq_AC_sc(cls, sc: _Key, value: float) -> int:
        """AbsoluteEquilibriumCalculationBase.set_eq_AC_sc(cls, sc, value)

        Set the activity of a system component.

        :param sc: system-component name or zero-based index
        :param value: activity (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_sc(ConditionVariable.AC, sc, value)

    @classmethod
    def _set_eq_condition_pc(cls, variable: ConditionVariable, ph: _Key, pc: _Key, value: float) -> int:
        """AbsoluteEquilibriumCalculationBase._set_eq_condition_pc(cls, variable, ph, pc, value)

        Set a condition on one constituent of one phase and return the core's condition number.
        """
        if type(variable) is not ConditionVariable:
            raise TypeError("Invalid variable type. ConditionVariable expected.")
        try:
            i_ph = _loaded_phs()[ph]["index"]
        except KeyError:
            raise _unknown_ph(ph) from None
        try:
            i_pc = _loaded_phs()[ph]["pcs"][pc]["index"]
        except KeyError:
            raise _unknown_pc(ph, pc) from None
        with _notes.stream_amount_notes():
            return qvb.tqsetc(variable, i_ph, i_pc, value)

    @classmethod
    def set_IA_pc(cls, ph: _Key, pc: _Key, value: float) -> int:
        """AbsoluteEquilibriumCalculationBase.set_IA_pc(cls, ph, pc, value)

        Set the incoming amount of a phase constituent.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :param value: amount in the current amount unit (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_pc(ConditionVariable.IA, ph, pc, value)

    @classmethod
    def set_eq_AC_pc(cls, ph: _Key, pc: _Key, value: float) -> int:
        """AbsoluteEquilibriumCalculationBase.set_eq_AC_pc(cls, ph, pc, value)

        Set the activity of a phase constituent.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :param value: activity (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_pc(ConditionVariable.AC, ph, pc, value)

    @classmethod
    def set_eq_MU_pc(cls, ph: _Key, pc: _Key, value: float) -> int:
        """AbsoluteEquilibriumCalculationBase.set_eq_MU_pc(cls, ph, pc, value)

        Set the chemical potential of a phase constituent.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :param value: chemical potential in the current energy unit per amount (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_pc(ConditionVariable.MU, ph, pc, value)

    @classmethod
    def _get_result_IAs(cls) -> list[Any]:
        """AbsoluteEquilibriumCalculationBase._get_result_IAs(cls)

        The incoming amounts in force that are above 0: those of phase constituents first
        (phases and constituents in index order), then those of system components.
        """
        result: list[PhaseConstituentIncomingAmountState | SystemComponentIncomingAmountState] = []
        for i in range(_loaded_phs()["count"]):
            ph_name = _loaded_phs()[i]["name"]
            for j in range(_loaded_phs()[i]["pcs"]["count"]):
                A = _result(ResultVariable.IA, i, j)
                if A > 0.0:
                    pc_name = _loaded_phs()[i]["pcs"][j]["name"]
                    result.append(PhaseConstituentIncomingAmountState(ph_name, pc_name, A))
        for k in range(_loaded_scs()["count"]):
            sc_name = _loaded_scs()[k]["name"]
            A = _result(ResultVariable.IA, -1, k)
            if A > 0.0:
                result.append(SystemComponentIncomingAmountState(sc_name, A))
        return result

    @classmethod
    def get_result_object(
        cls, result_type: type[EquilibriumCalculationResult] = EquilibriumCalculationResult, error: bool = False
    ) -> EquilibriumCalculationResult:
        """AbsoluteEquilibriumCalculationBase.get_result_object(cls, result_type=EquilibriumCalculationResult, error=False)

        The record of the last calculation with the system volume of the core (unless the density
        is estimated) and the incoming amounts in force.

        :param result_type: record class, called with the keywords units, ts_md5, t_start, t_end, dt
        :param error: true for an error record
        :return: the record
        """
        error = bool(error)
        record = super().get_result_object(result_type=result_type, error=error)
        if error:
            return record
        if not record.is_rho_estimated:
            record.V = _result(ResultVariable.V)
        record.IAs.extend(cls._get_result_IAs())
        return record
