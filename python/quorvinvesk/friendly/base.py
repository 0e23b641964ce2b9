"""What every class of the friendly package stands on: the core lock, the static-class metaclass,
the caches of the loaded system, the errors of names it does not hold, and argument checks.

Importing it initialises the core: errors are kept for retrieval, not printed. The public names
here are re-exported by `quorvinvesk.friendly`, which is where they belong (their `__module__`
says so).
"""

import inspect
import numbers
import threading
import warnings
from collections.abc import Callable
from math import isnan
from typing import TYPE_CHECKING, Any, NoReturn, TypeVar, cast

from .. import basic as qvb
from ..core import IoOption, Quantity, QuorvinError, QuorvinPyError, ResultVariable

# A system component, phase or constituent: its name or its zero-based index.
_Key = int | str

# The module every public class of the package names as its own.
FRIENDLY = "quorvinvesk.friendly"

qvb.tqini()
qvb.tqcio(IoOption.ERROR, 0)


class _Caches:
    """The module's name and index caches, rebuilt by ThermochemicalSystem after every load and unit change.

    `_cache`, `_scs_cache` (system components) and `_phs_cache` (phases and their constituents)
    are None until a data-file is loaded; the other classes read them here.
    """

    __slots__ = ("_cache", "_scs_cache", "_phs_cache")

    def __init__(self) -> None:
        self._cache: dict[str, Any] | None = None
        self._scs_cache: Any = None
        self._phs_cache: Any = None


_caches = _Caches()

# The core keeps one system per process, and one friendly call is a sequence of core calls (a
# result record switches units and the LIST unit on the way): every classmethod of the classes
# that reach the core holds this lock for its whole run. Re-entrant, since they call each other.
core_lock = threading.RLock()


class _SerialisedMethod:
    """A classmethod bound to its class that runs under `core_lock`; everything else is the bound method's."""

    __slots__ = ("__wrapped__",)

    def __init__(self, method: Callable[..., Any]) -> None:
        self.__wrapped__ = method

    def __call__(self, /, *args: Any, **kwargs: Any) -> Any:
        with core_lock:
            return self.__wrapped__(*args, **kwargs)

    def __getattr__(self, name: str) -> Any:
        return getattr(self.__wrapped__, name)

    def __get__(self, instance: object, owner: type | None = None) -> "_SerialisedMethod":
        # Marks it as a routine for inspect and pydoc; it is bound already.
        return self

    # Read through to the method's own.
    @property
    def __doc__(self) -> str | None:  # type: ignore[override]
        return self.__wrapped__.__doc__

    def __repr__(self) -> str:
        return repr(self.__wrapped__)

    def __eq__(self, other: object) -> bool:
        if isinstance(other, _SerialisedMethod):
            other = other.__wrapped__
        return bool(self.__wrapped__ == other)

    def __hash__(self) -> int:
        return hash(self.__wrapped__)


class _SerialisedClassMethod(classmethod):  # type: ignore[type-arg]
    """A classmethod whose calls hold `core_lock`; the function itself stays as written."""

    def __get__(self, instance: object, owner: type | None = None) -> _SerialisedMethod:
        return _SerialisedMethod(super().__get__(instance, owner))


class _StaticClass(type):
    """Metaclass of the friendly classes: they are never instantiated, and (unless created with
    serialised=False) every classmethod of their body runs under `core_lock`."""

    def __new__(
        mcs,
        name: str,
        bases: tuple[type, ...],
        namespace: dict[str, Any],
        serialised: bool = True,
        generated: dict[str, Any] | None = None,
    ) -> "_StaticClass":
        # `generated`: further classmethods, made from a table, that join the body as if written there.
        if generated:
            for key, value in generated.items():
                if key in namespace:
                    raise TypeError("%s.%s is written in the class body and generated too" % (name, key))
                namespace[key] = value
        if serialised:
            for key, value in namespace.items():
                if type(value) is classmethod:
                    namespace[key] = _SerialisedClassMethod(value.__func__)
        return super().__new__(mcs, name, bases, namespace)

    def __init__(
        cls,
        name: str,
        bases: tuple[type, ...],
        namespace: dict[str, Any],
        serialised: bool = True,
        generated: dict[str, Any] | None = None,
    ) -> None:
        super().__init__(name, bases, namespace)

    if TYPE_CHECKING:
        # The classmethods made from tables (`generated`) are not in the class bodies the type
        # checker reads: there they are Any.
        def __getattr__(cls, name: str) -> Any: ...

    def __call__(cls, *args: Any, **kwargs: Any) -> Any:
        raise TypeError(
            "%s is a static class and cannot be instantiated: call its classmethods on the class itself" % cls.__name__
        )


def _not_available(qualified_name: str) -> NotImplementedError:
    return NotImplementedError(f"{qualified_name} is not available in this build")


class DataFileNotFoundError(FileExistsError, FileNotFoundError):
    """A data-file that does not exist: caught as FileNotFoundError, and as FileExistsError too."""

    __module__ = FRIENDLY


class NoDataFileLoadedError(QuorvinPyError, TypeError):
    """A query of the loaded system while none is loaded. Still a TypeError, which a query of the
    empty caches raised before."""

    __module__ = FRIENDLY

    def __init__(self) -> None:
        super().__init__("No data-file is loaded: load one with ThermochemicalSystem.load first.")


class UnknownNameError(QuorvinPyError, KeyError):
    """A system component, phase or constituent that the loaded system does not hold.

    A KeyError whose only argument is the key asked for, as a dictionary lookup gives it, with a
    message that says what was not found.
    """

    __module__ = FRIENDLY

    def __init__(self, key: object, message: str) -> None:
        super().__init__(key)
        self.key = key
        self.message = message

    def __str__(self) -> str:
        return self.message


def _unknown_sc(sc: object) -> UnknownNameError:
    return UnknownNameError(sc, "System component '" + str(sc) + "' does not exist.")


def _unknown_ph(ph: object) -> UnknownNameError:
    return UnknownNameError(ph, "Phase '" + str(ph) + "' does not exist.")


def _unknown_pc(ph: object, pc: object) -> UnknownNameError:
    return UnknownNameError(pc, "Phase constituent '" + str(pc) + "' of phase '" + str(ph) + "' does not exist.")


class _ComponentKeys(dict[Any, Any]):
    """A cache dictionary keyed by system component name and index."""

    __slots__ = ()

    def __missing__(self, key: Any) -> NoReturn:
        raise _unknown_sc(key)


class _PhaseKeys(dict[Any, Any]):
    """The phase cache, keyed by phase name and index."""

    __slots__ = ()

    def __missing__(self, key: Any) -> NoReturn:
        raise _unknown_ph(key)


class _ConstituentKeys(dict[Any, Any]):
    """The constituents of one phase, keyed by name and by index within the phase."""

    def __init__(self, phase_name: str) -> None:
        super().__init__()
        self.phase_name = phase_name

    def __missing__(self, key: Any) -> NoReturn:
        raise _unknown_pc(self.phase_name, key)


def _loaded_scs() -> Any:
    """The system-component cache of the loaded system."""
    cache = _caches._scs_cache
    if cache is None:
        raise NoDataFileLoadedError()
    return cache


def _loaded_phs() -> Any:
    """The phase cache of the loaded system."""
    cache = _caches._phs_cache
    if cache is None:
        raise NoDataFileLoadedError()
    return cache


def _real(value: Any) -> float:
    """`value` as a float, as a compiled float parameter takes it: any real number, no text."""
    if isinstance(value, (str, bytes, bytearray)):
        raise TypeError("must be real number, not %s" % type(value).__name__)
    return float(value)


def _int32(value: Any) -> int:
    """`value` as a 32-bit signed integer through its integer conversion (a float is truncated)."""
    if (
        isinstance(value, (str, bytes, bytearray))
        or not hasattr(type(value), "__int__")
        and not hasattr(type(value), "__index__")
    ):
        raise TypeError("'%s' object cannot be interpreted as an integer" % type(value).__name__)
    number = int(value)
    if not -(2**31) <= number < 2**31:
        raise OverflowError(
            "signed integer is greater than maximum" if number > 0 else "signed integer is less than minimum"
        )
    return number


def _current_units() -> dict[str, Any]:
    """The current units as a new dictionary with the keys "P", "V", "T", "E", "A"."""
    return {
        "P": qvb.tqgsu(Quantity.Pressure),
        "V": qvb.tqgsu(Quantity.Volume),
        "T": qvb.tqgsu(Quantity.Temperature),
        "E": qvb.tqgsu(Quantity.Energy),
        "A": qvb.tqgsu(Quantity.Amount),
    }


def _result(variable: ResultVariable, indexp: int = -1, index: int = -1) -> float:
    """One result of the last calculation: of the system (-1, -1), of phase `indexp`, or of its
    constituent or system component `index`, all of which are single numbers."""
    return cast(float, qvb.tqgetr(variable, indexp, index))


def _renamed(new_name: str, old_name: str) -> str:
    """The warning text of a deprecated method name."""
    return "This function is renamed to `%s`. `%s` will be removed in a future version." % (new_name, old_name)


def _deprecated(new_name: str, old_name: str) -> None:
    """Warns that `old_name` is the deprecated name of `new_name`, at the caller of the method
    (past the method and the lock's call)."""
    warnings.warn(_renamed(new_name, old_name), DeprecationWarning, stacklevel=4)


def _check_keywords(method_name: str, kwargs: dict[str, Any], target: Callable[..., Any]) -> None:
    """Refuses keywords that `target`, to which `method_name` passes them on, does not take."""
    if not kwargs:
        return
    parameters = inspect.signature(target).parameters.values()
    if any(parameter.kind is inspect.Parameter.VAR_KEYWORD for parameter in parameters):
        return
    accepted = {
        parameter.name
        for parameter in parameters
        if parameter.kind in (inspect.Parameter.POSITIONAL_OR_KEYWORD, inspect.Parameter.KEYWORD_ONLY)
    }
    for name in kwargs:
        if name not in accepted:
            raise TypeError(
                "%s() got an unexpected keyword argument '%s' (it passes on only %s)"
                % (method_name, name, ", ".join(sorted(accepted)))
            )


_Value = TypeVar("_Value")


def _refuse_nan(value: _Value, name: str) -> _Value:
    """A NaN limit or guess would reach the core as a value that fails every test: refuse it by name."""
    if isinstance(value, numbers.Real) and isnan(value):
        raise ValueError("%s is NaN; a number is required" % name)
    return value


def _check_ia_ranges(IA_ranges: object) -> None:
    """Refuses IA_ranges that are not a list, and NaN ends, before a target search on incoming amounts."""
    if type(IA_ranges) is not list:
        raise TypeError("Argument 'IA_ranges' has incorrect type (expected list, got %s)" % type(IA_ranges).__name__)
    for i, (_ph, _pc, start, end) in enumerate(IA_ranges):
        _refuse_nan(start, "the start of IA_ranges[%d]" % i)
        _refuse_nan(end, "the end of IA_ranges[%d]" % i)


def _check_list(value: object, name: str) -> None:
    """Refuses anything but an exact list or None, as a compiled list parameter does."""
    if value is not None and type(value) is not list:
        raise TypeError("Argument '%s' has incorrect type (expected list, got %s)" % (name, type(value).__name__))


def _check_str(value: object, name: str) -> None:
    """Refuses anything but an exact str or None, as a compiled str parameter does."""
    if value is not None and type(value) is not str:
        raise TypeError("Argument '%s' has incorrect type (expected str, got %s)" % (name, type(value).__name__))


def _set_back(action: Callable[[], object]) -> None:
    """Sets a value back after a failure; a refusal then must not hide the failure itself."""
    try:
        action()
    except QuorvinError:
        pass
