"""What the stream calculations keep beside the core: the temperature and pressure last set, the
amounts friendly has stored in the core's streams, and the volumes of the streams added.

The core gives its temperature and pressure back only through a readable result, which does not
exist after a load or a failed calculation; a stream evaluation that moves them to a stream's own
values must still find the caller's values to set back. The core keeps a stream's amounts when
the stream is defined again under its name; the stream class clears them from what it sent.

Private: `quorvinvesk.friendly` uses these through its classes.
"""

from . import basic as qvb
from .core import ConditionVariable, PressureUnit, Quantity, QuorvinError, ResultVariable, TemperatureUnit

# J/(mol K): the core's, with which its molar volumes are divided by RT.
GAS_CONSTANT = 8.31451

# The core's initial temperature (K) and pressure (bar), in force after every load.
INITIAL_T_K = 1000.0
INITIAL_P_BAR = 1.0

# Bar per pressure unit, as the core converts them.
_BAR_PER_UNIT = {
    PressureUnit.bar: 1.0,
    PressureUnit.atm: 1.01325,
    PressureUnit.Pa: 1e-05,
    PressureUnit.kPa: 0.01,
    PressureUnit.psi: 0.06895,
    PressureUnit.torr: 0.0013332236842105263,
}


def kelvin(value, unit):
    """A temperature in `unit` (a TemperatureUnit member) in K."""
    if unit == TemperatureUnit.C:
        return value + 273.15
    if unit == TemperatureUnit.F:
        return value * 0.5555555555555556 + 255.3722222222222
    return value


def from_kelvin(value, unit):
    """A temperature in K in `unit`."""
    if unit == TemperatureUnit.C:
        return value - 273.15
    if unit == TemperatureUnit.F:
        return value * 1.8 - 459.66999999999996
    return value


def bar(value, unit):
    """A pressure in `unit` (a PressureUnit member) in bar."""
    return value * _BAR_PER_UNIT[unit]


def from_bar(value, unit):
    """A pressure in bar in `unit`."""
    return value / _BAR_PER_UNIT[unit]


class _SetConditions:
    """The temperature (K) and pressure (bar) last set as conditions since the last load; None
    where none was set."""

    __slots__ = ("T_K", "P_bar")

    def __init__(self):
        self.T_K = None
        self.P_bar = None


set_conditions = _SetConditions()


def remember_condition(variable, value):
    """Records a temperature or pressure condition the core has just accepted, in K or bar."""
    if variable is ConditionVariable.T:
        set_conditions.T_K = kelvin(value, qvb.tqgsu(Quantity.Temperature))
    elif variable is ConditionVariable.P:
        set_conditions.P_bar = bar(value, qvb.tqgsu(Quantity.Pressure))


def saved_conditions():
    """What `restore_conditions` takes back."""
    return set_conditions.T_K, set_conditions.P_bar


def restore_conditions(saved):
    set_conditions.T_K, set_conditions.P_bar = saved


def conditions_in_force():
    """(T, P) in force in the core, in the current units.

    Read from the core while it holds a readable result; otherwise the values last set as
    conditions; otherwise the core's initial 1000 K and 1 bar.
    """
    try:
        return qvb.tqgetr(ResultVariable.T, -1, -1), qvb.tqgetr(ResultVariable.P, -1, -1)
    except QuorvinError:
        pass
    T_K = set_conditions.T_K if set_conditions.T_K is not None else INITIAL_T_K
    P_bar = set_conditions.P_bar if set_conditions.P_bar is not None else INITIAL_P_BAR
    return from_kelvin(T_K, qvb.tqgsu(Quantity.Temperature)), from_bar(P_bar, qvb.tqgsu(Quantity.Pressure))


class _CoreStreams:
    """Per stream name, the constituents (zero-based phase and constituent index) whose amounts
    friendly stored in the core, and the volumes (V, V_estimated) that `set_st` added."""

    __slots__ = ("amounts", "volumes")

    def __init__(self):
        self.amounts = {}
        self.volumes = {}


core_streams = _CoreStreams()


def amounts_removed():
    """The core has dropped every stream amount (its conditions were removed)."""
    core_streams.amounts.clear()
    core_streams.volumes.clear()


def system_reset():
    """A data-file was loaded (or none is): no stream, no amount, no condition set."""
    amounts_removed()
    set_conditions.T_K = None
    set_conditions.P_bar = None


def clear_stream_amounts(name):
    """Sets to 0 every amount friendly stored in the core for stream `name`, which the core keeps
    when the stream is defined again; afterwards the stream holds none of them."""
    held = core_streams.amounts.get(name)
    if held:
        for i_ph, i_pc in list(held):
            qvb.tqstca(name, i_ph, i_pc, 0.0)
            held.discard((i_ph, i_pc))
    core_streams.amounts.pop(name, None)
    core_streams.volumes.pop(name, None)


# The classes whose `V_ini` and `V_estimated_ini` show the volume sums of the streams added:
# StreamCalculation puts itself here when it is made.
volume_holders: list[type] = []


def sum_volumes(holder=None):
    """Sets `V_ini` and `V_estimated_ini` of `holder` (default: every class of `volume_holders`) to the
    volumes of the streams added since the sums last started afresh, each stream once."""
    volumes = core_streams.volumes.values()
    V = sum(V for V, V_estimated in volumes)
    V_estimated = sum(V_estimated for V, V_estimated in volumes)
    for cls in volume_holders if holder is None else [holder]:
        cls.V_ini = V
        cls.V_estimated_ini = V_estimated
