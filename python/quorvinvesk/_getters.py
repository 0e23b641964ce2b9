"""The result getters of EquilibriumCalculationBase, made from one table.

Each getter reads one result quantity of the last calculation through `qvb.tqgetr`, for the whole
system, a system component, a phase or a phase constituent, singly or as a list. A family is one
shape of reading (the `_shape_*` factories below) applied to the quantities of its table row; the
made functions carry the names, signatures and documentation that callers see in help().
"""

from . import basic as qvb
from .core import QuorvinPyError, ResultVariable
from .friendly.base import _loaded_phs, _loaded_scs

_OWNER = "EquilibriumCalculationBase"

# Quantity key in a getter's name: (ResultVariable member, what it is, its unit).
_QUANTITIES = {
    "P": ("P", "pressure", "in the current pressure unit"),
    "VT": ("VT", "total volume", "in the current volume unit"),
    "T": ("T", "temperature", "in the current temperature unit"),
    "A": ("A", "amount", "in the current amount unit"),
    "IA": ("IA", "incoming amount", "in the current amount unit"),
    "AC": ("AC", "activity", "a pure number"),
    "MU": ("MU", "chemical potential", "in the current energy unit per current amount unit"),
    "X": ("X", "amount fraction", "a mole fraction under the amount unit mol, a mass fraction under a mass unit"),
    "Cp": ("CP", "heat capacity", "in the current energy unit per kelvin"),
    "H": ("H", "enthalpy", "in the current energy unit"),
    "S": ("S", "entropy", "in the current energy unit per kelvin"),
    "G": ("G", "Gibbs energy", "in the current energy unit"),
    "V": ("V", "volume", "in the current volume unit"),
    "CpM": ("CPM", "heat capacity per amount", "in the current energy unit per kelvin and per current amount unit"),
    "HM": ("HM", "enthalpy per amount", "in the current energy unit per current amount unit"),
    "SM": ("SM", "entropy per amount", "in the current energy unit per kelvin and per current amount unit"),
    "GM": ("GM", "Gibbs energy per amount", "in the current energy unit per current amount unit"),
    "VM": ("VM", "volume per amount", "in the current volume unit per current amount unit"),
}

_PH = ":param ph: phase name or zero-based index"
_SC = ":param sc: system-component name or zero-based index"
_PC = ":param pc: constituent name or zero-based index within the phase"


def _pc_result(variable, ph, pc):
    """One result of constituent `pc` (name or index) of phase `ph` (name or index)."""
    i_ph = _loaded_phs()[ph]["index"]
    i_pc = _loaded_phs()[ph]["pcs"][pc]["index"]
    return qvb.tqgetr(variable, i_ph, i_pc)


def _flat_pcs_results(variable):
    """One result of every constituent of every phase, flat and phase-major."""
    result = []
    for i in range(_loaded_phs()["count"]):
        for j in range(_loaded_phs()[i]["pcs"]["count"]):
            result.append(qvb.tqgetr(variable, i, j))
    return result


# ---- shapes: each makes the body of one getter for one ResultVariable member --------------------


def _shape_system(variable):
    def getter(cls):
        return qvb.tqgetr(variable, -1, -1)

    return getter


def _shape_sc(variable):
    def getter(cls, sc):
        index = _loaded_scs()[sc]["index"]
        return qvb.tqgetr(variable, -1, index)

    return getter


def _shape_scs(variable):
    def getter(cls):
        result = []
        n = _loaded_scs()["count"]
        for i in range(n):
            result.append(qvb.tqgetr(variable, -1, i))
        return result

    return getter


def _shape_sc_in_ph(variable):
    def getter(cls, ph, sc):
        # The component is looked up first: with both unknown, the component is the one reported.
        i_sc = _loaded_scs()[sc]["index"]
        i_ph = _loaded_phs()[ph]["index"]
        return qvb.tqgetr(variable, i_ph, i_sc)

    return getter


def _shape_scs_in_ph(variable):
    def getter(cls, ph):
        i_ph = _loaded_phs()[ph]["index"]
        result = []
        n = _loaded_scs()["count"]
        for i in range(n):
            result.append(qvb.tqgetr(variable, i_ph, i))
        return result

    return getter


def _shape_scs_in_ph_or_zero(variable):
    def getter(cls, ph):
        i_ph = _loaded_phs()[ph]["index"]
        result = [0.0] * _loaded_scs()["count"]
        for i in range(_loaded_scs()["count"]):
            try:
                result[i] = qvb.tqgetr(variable, i_ph, i)
            except QuorvinPyError:
                pass
        return result

    return getter


def _shape_scs_in_phs(per_phase_name):
    # Goes through the class, so that a subclass's own per-phase getter is the one used.
    def getter(cls):
        result = {}
        m = _loaded_phs()["count"]
        for i in range(m):
            values = getattr(cls, per_phase_name)(i)
            result[_loaded_phs()[i]["name"]] = values
        return result

    return getter


def _shape_ph(variable):
    def getter(cls, ph):
        i_ph = _loaded_phs()[ph]["index"]
        return qvb.tqgetr(variable, i_ph, -1)

    return getter


def _shape_phs(variable):
    def getter(cls):
        result = []
        n = _loaded_phs()["count"]
        for i in range(n):
            result.append(qvb.tqgetr(variable, i, -1))
        return result

    return getter


def _shape_pc(variable):
    def getter(cls, ph, pc):
        return _pc_result(variable, ph, pc)

    return getter


def _shape_pcs(variable):
    def getter(cls):
        return _flat_pcs_results(variable)

    return getter


def _shape_pcs_in_ph(variable):
    def getter(cls, ph):
        i_ph = _loaded_phs()[ph]["index"]
        n = _loaded_phs()[i_ph]["pcs"]["count"]
        result = []
        for k in range(n):
            result.append(qvb.tqgetr(variable, i_ph, k))
        return result

    return getter


# ---- the table ----------------------------------------------------------------------------------

_SYSTEM_QUANTITIES = ("P", "VT", "T", "A", "Cp", "H", "S", "G", "V", "CpM", "HM", "SM", "GM", "VM")
_SC_QUANTITIES = ("A", "AC", "MU", "X")
_PH_QUANTITIES = ("A", "AC", "MU", "Cp", "H", "S", "G", "V", "CpM", "HM", "SM", "GM", "VM")
_PC_QUANTITIES = ("A", "IA", "AC", "MU", "Cp", "H", "S", "G", "V", "CpM", "HM", "SM", "GM", "VM")

# One row per family, in the order the getters are listed: (name suffix, shape, parameters,
# sentence (filled with what and unit), documentation of the parameters and of the result,
# quantities of the row; a quantity may name the ResultVariable member it reads, as "A:AP").
_FAMILIES = (
    (
        "",
        _shape_system,
        "cls",
        "The {what} of the whole system from the last calculation, {unit}.",
        (),
        ":return: float",
        _SYSTEM_QUANTITIES,
    ),
    (
        "_sc",
        _shape_sc,
        "cls, sc",
        "The {what} of one system component in the whole system, {unit}.",
        (_SC,),
        ":return: float",
        _SC_QUANTITIES,
    ),
    (
        "_scs",
        _shape_scs,
        "cls",
        "The {what} of every system component in the whole system, in index order, {unit}.",
        (),
        ":return: list of float",
        _SC_QUANTITIES,
    ),
    (
        "_sc_in_ph",
        _shape_sc_in_ph,
        "cls, ph, sc",
        "The {what} of one system component within one phase, {unit}.",
        (_PH, _SC),
        ":return: float",
        ("A:AP", "X:XP"),
    ),
    (
        "_scs_in_ph",
        _shape_scs_in_ph,
        "cls, ph",
        "The {what} of every system component within one phase, in component index order, {unit}.",
        (_PH,),
        ":return: list of float",
        ("A:AP",),
    ),
    (
        "_scs_in_ph",
        _shape_scs_in_ph_or_zero,
        "cls, ph",
        "The {what} of every system component within one phase, {unit}; 0.0 where a QuorvinPyError stands in.",
        (_PH,),
        ":return: list of float",
        ("X:XP",),
    ),
    (
        "_scs_in_phs",
        None,
        "cls",
        "The {what} of every system component within every phase, by phase name, {unit}.",
        (),
        ":return: dict of phase name to list of float",
        ("A", "X"),
    ),
    ("_ph", _shape_ph, "cls, ph", "The {what} of one phase, {unit}.", (_PH,), ":return: float", _PH_QUANTITIES),
    (
        "_phs",
        _shape_phs,
        "cls",
        "The {what} of every phase, in phase index order, {unit}.",
        (),
        ":return: list of float",
        _PH_QUANTITIES,
    ),
    (
        "_pc",
        _shape_pc,
        "cls, ph, pc",
        "The {what} of one constituent of one phase, {unit}.",
        (_PH, _PC),
        ":return: float",
        _PC_QUANTITIES,
    ),
    (
        "_pcs",
        _shape_pcs,
        "cls",
        "The {what} of every constituent of every phase, flat and phase-major, {unit}.",
        (),
        ":return: list of float",
        _PC_QUANTITIES,
    ),
    (
        "_pcs_in_ph",
        _shape_pcs_in_ph,
        "cls, ph",
        "The {what} of every constituent of one phase, in constituent index order, {unit}.",
        (_PH,),
        ":return: list of float",
        _PC_QUANTITIES,
    ),
)


def result_getters():
    """The getters of the table as a new dictionary of name to classmethod, in table order."""
    getters = {}
    for suffix, shape, parameters, sentence, parameter_docs, returns, quantities in _FAMILIES:
        for quantity in quantities:
            key, _, member = quantity.partition(":")
            default_member, what, unit = _QUANTITIES[key]
            name = "get_eq_%s%s" % (key, suffix)
            if shape is None:
                function = _shape_scs_in_phs("get_eq_%s_scs_in_ph" % key)
            else:
                function = shape(getattr(ResultVariable, member or default_member))
            function.__name__ = name
            function.__qualname__ = "%s.%s" % (_OWNER, name)
            function.__doc__ = "%s.%s(%s)\n\n%s\n\n%s\n" % (
                _OWNER,
                name,
                parameters,
                sentence.format(what=what, unit=unit),
                "\n".join(parameter_docs + (returns,)),
            )
            getters[name] = classmethod(function)
    return getters
