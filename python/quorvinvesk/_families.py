"""The condition setters of EquilibriumCalculationBase and the stream getters of StreamCalculation, made from tables.

Each family is one shape of call (the `_shape_*` factories) applied to the quantities of its
table; the made functions carry the names, signatures and documentation that callers see in
help(), as the result getters of `_getters` do.
"""

import warnings
from collections.abc import Callable
from typing import Any, cast

from . import basic as qvb
from .core import ConditionVariable, ResultVariable, StreamVariable
from .friendly.base import _check_str, _real

# Quantity key in a method's name: (what it is, its unit).
_SYSTEM_CONDITIONS = {
    "P": ("pressure", "in the current pressure unit"),
    "VT": ("total volume", "in the current volume unit"),
    "T": ("temperature", "in the current temperature unit"),
    "Cp": ("heat capacity", "in the current energy unit per kelvin"),
    "H": ("enthalpy", "in the current energy unit"),
    "S": ("entropy", "in the current energy unit per kelvin"),
    "G": ("Gibbs energy", "in the current energy unit"),
    "V": ("volume", "in the current volume unit"),
}
# What a system condition's setter says beyond its quantity and unit.
_SYSTEM_NOTES = {
    "VT": (
        "`calculate_eq` then finds the pressure at which the equilibrium fills that volume\n"
        "(`calculate_eq_V` is a target search, not this).\n\n"
        "Where the volume is met by a whole range of pressures, as with condensed phases only\n"
        "whose volume does not change with pressure (or that have no volume data), the result is\n"
        "the state in which a trace of gas fills the rest of the given volume: at the pressure\n"
        "that gas has over the condensed phases, their vapour or decomposition pressure (often\n"
        "1e-15 bar or far below), with the amount of gas P V / (R T). A volume the condensed\n"
        "phases fill by themselves (within 1e-7 of it) is reported at the first pressure the\n"
        "search finds it at, without gas. The condensed phases are those of any pressure in the\n"
        "range; their volumes below 0.01 bar are those at 0.01 bar. Where no state has the volume\n"
        "within the pressure limits of the search, the core's error is raised instead.\n\n"
    ),
}
_PHASE_CONDITIONS = {
    "A": ("amount", "in the current amount unit"),
    "Cp": ("heat capacity", "in the current energy unit per kelvin"),
    "H": ("enthalpy", "in the current energy unit"),
    "S": ("entropy", "in the current energy unit per kelvin"),
    "G": ("Gibbs energy", "in the current energy unit"),
    "V": ("volume", "in the current volume unit"),
}
# Stream quantities: (ResultVariable per amount, StreamVariable, what the total is, what the
# change is, unit). The totals' warning names them in these words, as it always has.
_STREAM_QUANTITIES = {
    "V": ("VM", "V", "volume", "volume", "in the current volume unit"),
    "G": ("GM", "G", "total gibbs energy", "gibbs energy", "in the current energy unit"),
    "S": ("SM", "S", "total entropy", "entropy", "in the current energy unit per kelvin"),
    "H": ("HM", "H", "total enthalpy", "enthalpy", "in the current energy unit"),
    "Cp": ("CPM", "CP", "total heat capacity", "heat capacity", "in the current energy unit per kelvin"),
}
_NAMES = {"V": "volume", "G": "Gibbs energy", "S": "entropy", "H": "enthalpy", "Cp": "heat capacity"}


def _named(owner: str, name: str, function: Callable[..., Any], parameters: str, doc: str) -> classmethod:
    """`function` as the classmethod `owner.name`, with the documentation `doc` under its call line."""
    function.__name__ = name
    function.__qualname__ = "%s.%s" % (owner, name)
    function.__doc__ = "%s.%s(%s)\n\n%s\n" % (owner, name, parameters, doc)
    return classmethod(function)


def _condition_key(key: str) -> ConditionVariable:
    return ConditionVariable["CP" if key == "Cp" else key]


# ---- condition setters of EquilibriumCalculationBase ---------------------------------------------


def _shape_set_system(variable: ConditionVariable) -> Callable[..., int]:
    # Through the class: StreamCalculation sets its system conditions its own way.
    def setter(cls: Any, value: float) -> int:
        value = _real(value)
        return cls._set_eq_condition_sys(variable, value)

    return setter


def _shape_set_phase(variable: ConditionVariable) -> Callable[..., int]:
    def setter(cls: Any, ph: int | str, value: float) -> int:
        value = _real(value)
        return cls._set_eq_condition_ph(variable, ph, value)

    return setter


def condition_setters() -> dict[str, classmethod]:
    """set_eq_X (system) and set_eq_X_ph (phase) as a new dictionary of name to classmethod."""
    owner = "EquilibriumCalculationBase"
    setters = {}
    for key, (what, unit) in _SYSTEM_CONDITIONS.items():
        name = "set_eq_%s" % key
        doc = (
            "Set the %s of the system for the next calculation, %s.\n\n%s"
            ":param value: the value (float)\n:return: the condition number (int)"
            % (what, unit, _SYSTEM_NOTES.get(key, ""))
        )
        setters[name] = _named(owner, name, _shape_set_system(_condition_key(key)), "cls, value", doc)
    for key, (what, unit) in _PHASE_CONDITIONS.items():
        name = "set_eq_%s_ph" % key
        doc = (
            "Set the %s of one phase as the target of the next calculation.\n\n"
            ":param ph: phase name or zero-based index\n:param value: the value (float), %s\n"
            ":return: the condition number (int)" % (what, unit)
        )
        setters[name] = _named(owner, name, _shape_set_phase(_condition_key(key)), "cls, ph, value", doc)
    return setters


# ---- getters of StreamCalculation ----------------------------------------------------------------


def _scalar(variable: ResultVariable) -> float:
    """A result of the whole system, which is one number."""
    return cast(float, qvb.tqgetr(variable, -1, -1))


def _changed_meaning(total: str, difference: str, getter: str) -> str:
    return (
        "This function will always give the system %s. The previous behavior, the difference in %s, can be "
        "accessed using `%s`." % (total, difference, getter)
    )


def _system_total(per_amount: ResultVariable, message: str) -> float:
    """A total of the equilibrium system: its value per amount times the amount, after the warning
    that the getter's meaning changed (given at the caller, past the getter and the lock's call)."""
    warnings.warn(message, DeprecationWarning, stacklevel=4)
    return _scalar(per_amount) * _scalar(ResultVariable.A)


def _shape_total(per_amount: ResultVariable, message: str) -> Callable[..., float]:
    def getter(cls: Any) -> float:
        return _system_total(per_amount, message)

    return getter


def _shape_change(variable: ResultVariable) -> Callable[..., float]:
    def getter(cls: Any) -> float:
        return _scalar(variable)

    return getter


def _shape_stream(variable: StreamVariable) -> Callable[..., float]:
    def getter(cls: Any, name: str) -> float:
        _check_str(name, "name")
        value: float = qvb.tqstxp(name, variable)
        return value

    return getter


def stream_getters() -> dict[str, classmethod]:
    """get_eq_X and get_eq_dX (the equilibrium system's totals and their changes) and get_st_X
    (a stream's properties) as a new dictionary of name to classmethod."""
    owner = "StreamCalculation"
    getters = {}
    for key, (per_amount, _, total, difference, unit) in _STREAM_QUANTITIES.items():
        name, change = "get_eq_%s" % key, "get_eq_d%s" % key
        doc = (
            "The %s of the equilibrium system from the last stream calculation, %s: its %s per amount\n"
            "times its amount. Warns (DeprecationWarning) that it once gave the change, which `%s` gives.\n\n"
            ":return: float" % (_NAMES[key], unit, _NAMES[key], change)
        )
        message = _changed_meaning(total, difference, change)
        getters[name] = _named(owner, name, _shape_total(ResultVariable[per_amount], message), "cls", doc)
        doc = (
            "The change of the %s from the incoming streams to the equilibrium of the last stream\n"
            "calculation, %s%s.\n\n:return: float"
            % (_NAMES[key], unit, " (the heat of reaction)" if key == "H" else "")
        )
        getters[change] = _named(owner, change, _shape_change(_result_key(key)), "cls", doc)
    for key, (_, member, _, _, unit) in _STREAM_QUANTITIES.items():
        name = "get_st_%s" % key
        doc = (
            "The %s of stream `name` at its own temperature and pressure, %s.\n\n"
            ":param name: stream name (str)\n:return: float" % (_NAMES[key], unit)
        )
        getters[name] = _named(owner, name, _shape_stream(StreamVariable[member]), "cls, name", doc)
    return getters


def _result_key(key: str) -> ResultVariable:
    return ResultVariable["CP" if key == "Cp" else key]
