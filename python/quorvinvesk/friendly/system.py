"""ThermochemicalSystem: the loaded data-file, its system components, phases and phase constituents."""

import os
import stat
from collections.abc import Callable, Iterable
from pathlib import Path
from typing import Any, TypeVar

from .. import _notes, _streams
from .. import basic as qvb
from .._results import _NO_MASS_UNIT_ERROR
from ..core import (
    AmountUnit,
    Composition,
    ConfigurationOption,
    IoOption,
    PhaseConfig,
    PhaseConstituentConfig,
    Quantity,
    QuorvinError,
    QuorvinPyError,
    SolutionModel,
    Status,
    SystemComponentConfig,
    ThermochemicalSystemConfig,
)
from ..density import DensityError, estimate_density_composition
from .base import (
    FRIENDLY,
    DataFileNotFoundError,
    _caches,
    _ComponentKeys,
    _ConstituentKeys,
    _current_units,
    _Key,
    _loaded_phs,
    _loaded_scs,
    _PhaseKeys,
    _StaticClass,
)

_Value = TypeVar("_Value")


def _query_stoich_list(stoich: list[float], scs: Iterable[_Key] | None = None) -> list[float]:
    """_query_stoich_list(stoich, scs=None)

    Query the stoichiometry list and only return those system components
    specified in the list of system components.
    """
    if scs is None:
        return stoich
    cache = _loaded_scs()
    indexes = [cache[sc]["index"] for sc in scs]
    return [stoich[index] for index in indexes]


def _build_stoich_dict(stoich: list[float], scs: Iterable[_Key] | None = None) -> dict[str, float]:
    """_build_stoich_dict(stoich, scs=None)

    Build a stoichiometry dictionary and only return those elements specified
    in the list of system components.
    """
    cache = _loaded_scs()
    result = {}
    for index in range(cache["count"]):
        name = cache[index]["name"]
        if scs is None or index in scs or name in scs:
            result[name] = stoich[index]
    return result


def _is_electron_component(name: Any) -> bool:
    """_is_electron_component(name)

    True if the system component represents electrons.
    Matches legacy 'e(...)' as well as shorthand 'EA'.
    """
    try:
        upper = name.upper()
    except AttributeError:
        return False
    if upper.startswith("E("):
        return True
    if upper == "EA":
        return True
    return upper.startswith("E[")


# Keys that the caches hold beside the entries; an item with such a name would replace them.
_RESERVED_SCS_KEYS = ("count",)
_RESERVED_PHS_KEYS = ("count", "names")
_RESERVED_PCS_KEYS = ("count",)

_UNUSABLE_FILE = ". This data file cannot be used with Quorvin for Python."


def _duplicate_error(what: str, name: str, first: int, second: int, phase_name: str | None = None) -> QuorvinPyError:
    found = (
        "' was found in the thermochemical data file"
        if phase_name is None
        else ("' was found in phase '" + str(phase_name) + "' in the thermochemical data file")
    )
    return QuorvinPyError(
        "A duplicate "
        + what
        + " '"
        + str(name)
        + found
        + ". It occurs at index "
        + str(first)
        + " and "
        + str(second)
        + _UNUSABLE_FILE
    )


def _reserved_name_error(what: str, name: str, index: int, phase_name: str | None = None) -> QuorvinPyError:
    where = "" if phase_name is None else " of phase '%s'" % phase_name
    return QuorvinPyError(
        "The %s '%s' at index %s%s has a name that Quorvin for Python reserves for its own use%s"
        % (what, name, index, where, _UNUSABLE_FILE)
    )


def _in_grams(query: Callable[[], _Value]) -> _Value | None:
    """Runs `query` with the amount unit gram, and sets the previous unit back whatever happens.

    Returns None when the core refuses the gram unit because a constituent has no mass: masses
    in g/mol cannot be read from it then.
    """
    unit = qvb.tqgsu(Quantity.Amount)
    try:
        try:
            qvb.tqcsu(Quantity.Amount, AmountUnit.gram)
        except QuorvinError as error:
            if error.number != _NO_MASS_UNIT_ERROR:
                raise
            return None
        return query()
    finally:
        qvb.tqcsu(Quantity.Amount, unit)


def _gram_masses(pairs_g: list[tuple[list[float], float]] | None, count: int) -> list[float]:
    """The g/mol masses of (stoichiometry, mass) pairs read under gram; NaN for each when none could be read."""
    if pairs_g is None:
        return [float("nan")] * count
    return [mass for _, mass in pairs_g]


def _number_repeated_names(names: list[str]) -> list[str]:
    """Gives the second and later occurrences of a name the suffix "#2", "#3" and so on."""
    if len(set(names)) == len(names):
        return names
    seen = []
    numbered = []
    for name in names:
        seen.append(name)
        occurrence = seen.count(name)
        numbered.append(name if occurrence == 1 else "%s#%d" % (name, occurrence))
    return numbered


def _density_estimate(stoich_by_name: dict[str, float], mm_g: float) -> float:
    """Estimated density (g/cm3) of a constituent, or 0.0 where the density module cannot give one."""
    # An electron constituent weighs nothing and has no atoms: there is no density to estimate.
    # NaN (no mass could be read) fails the test too.
    if not (mm_g > 0.0):
        return 0.0
    composition = {name: c for name, c in stoich_by_name.items() if not _is_electron_component(name)}
    try:
        return estimate_density_composition(Composition(composition), mm_g)
    except DensityError:
        return 0.0


def _forget_system() -> None:
    """After a refused load: the core, the caches and the system record all hold no system."""
    _caches._cache = None
    _caches._scs_cache = None
    _caches._phs_cache = None
    ThermochemicalSystem.current_file_path = None
    ThermochemicalSystem.ts = None
    qvb.tqini()
    qvb.tqcio(IoOption.ERROR, 0)
    _streams.system_reset()


class ThermochemicalSystem(metaclass=_StaticClass):
    """The loaded thermochemical system: a static class, used without instances.

    It loads a data-file and answers queries on its system components, phases and phase
    constituents by zero-based index or by name, from caches rebuilt after every load and
    every change of units.
    """

    __module__ = FRIENDLY

    current_file_path = None
    current_file_md5 = None
    ts = None

    # ---- loading -------------------------------------------------------------------------

    @classmethod
    def load(cls, file_path: str | os.PathLike[str]) -> None:
        """ThermochemicalSystem.load(cls, file_path)

        Load an ASCII data-file (suffix ".dat") into the core and rebuild the caches and the
        system record. The core is initialised first: units and settings return to their defaults.

        :param file_path: path of the data-file, as text or path object
        :return: None
        """
        path = Path(file_path)
        if not path.exists():
            raise DataFileNotFoundError(str(path) + " does not exist")
        # Checked before the core is initialised, so a wrongly named file leaves the loaded system in place.
        if path.suffix != ".dat":
            raise ValueError(
                'Only ASCII data-files (suffix ".dat") can be read; %s has the suffix %r' % (path, path.suffix)
            )
        # A FIFO would block the read for ever, and a folder or device holds no data-file.
        if not stat.S_ISREG(os.stat(path).st_mode):
            raise ValueError("%s is not a regular file; only a data-file can be loaded" % path)
        # The core opens ASCII paths only; refused here, the loaded system stays.
        text = str(path)
        if not text.isascii():
            start = next(i for i, char in enumerate(text) if not char.isascii())
            raise _notes.note_ascii_path(
                UnicodeEncodeError("ascii", text, start, start + 1, "the core opens data-files by ASCII paths only")
            )
        qvb.tqini()
        qvb.tqcio(IoOption.ERROR, 0)
        _streams.system_reset()
        try:
            try:
                qvb.tqopna(path, 10)
                qvb.tqrfil()
            except QuorvinError as error:
                raised = QuorvinError(str(error) + "\n" + str(path))
                raised.number = error.number
                raise _notes.note_load_failure(raised) from error
            finally:
                qvb.tqclos(10)
            cls.current_file_path = path
            cls._update()
            electrons = [_is_electron_component(key) for key in _caches._scs_cache]
            if any(electrons):
                qvb.tqconf(ConfigurationOption.E)
        except BaseException:
            # The earlier system is gone from the core: nothing may still describe it, nor the refused one.
            _forget_system()
            raise
        return None

    @classmethod
    def _build_cache(cls) -> None:
        """ThermochemicalSystem._build_cache(cls)

        Rebuild the caches of system components, phases and phase constituents from the core.
        Nothing happens while no data-file has been loaded.
        """
        if cls.current_file_path is None:
            return None
        _caches._scs_cache = None
        _caches._phs_cache = None
        _caches._cache = None
        cache = _caches._cache = {}
        scs_cache = _caches._scs_cache = _ComponentKeys()
        cache["scs"] = scs_cache

        n = qvb.tqnosc()
        scs_cache["count"] = n
        names = [qvb.tqgnsc(i) for i in range(n)]
        pairs = [qvb.tqstsc(i) for i in range(n)]
        masses_g = _gram_masses(_in_grams(lambda: [qvb.tqstsc(i) for i in range(n)]), n)
        for i in range(n):
            entry: dict[str, Any] = {
                "index": i,
                "name": names[i],
                "stoich": pairs[i][0],
                "mm": pairs[i][1],
                "mm_g": masses_g[i],
            }
            scs_cache[i] = entry
            name = names[i]
            if name in _RESERVED_SCS_KEYS:
                raise _reserved_name_error("system component", name, i)
            if name in scs_cache:
                raise _duplicate_error("system component", name, scs_cache[name]["index"], i)
            scs_cache[name] = entry

        phs_cache = _caches._phs_cache = _PhaseKeys()
        cache["phs"] = phs_cache
        m = qvb.tqnop()
        phs_cache["count"] = m
        phase_names = [qvb.tqgnp(i) for i in range(m)]
        phs_cache["names"] = phase_names
        models = [qvb.tqmodl(i).name for i in range(m)]
        for i in range(m):
            name = phase_names[i]
            entry = {"index": i, "name": name, "model": models[i], "pcs": _ConstituentKeys(name)}
            phs_cache[i] = entry
            if name in _RESERVED_PHS_KEYS:
                raise _reserved_name_error("phase", name, i)
            if name in phs_cache:
                raise _duplicate_error("phase", name, phs_cache[name]["index"], i)
            phs_cache[name] = entry

        for p in range(m):
            pcs = phs_cache[p]["pcs"]
            k = qvb.tqnopc(p)
            pcs["count"] = k
            pc_names = _number_repeated_names([qvb.tqgnpc(p, i) for i in range(k)])
            pc_pairs = [qvb.tqstpc(p, i) for i in range(k)]
            # Called at once, within this iteration.
            pc_masses_g = _gram_masses(_in_grams(lambda: [qvb.tqstpc(p, i) for i in range(k)]), k)  # noqa: B023
            for i in range(k):
                stoichiometry, mm = pc_pairs[i]
                entry = {
                    "index": i,
                    "name": pc_names[i],
                    "stoich": _ComponentKeys(),
                    "mm": mm,
                    "mm_g": pc_masses_g[i],
                    "y_scs": _ComponentKeys(),
                }
                by_name: dict[str, float] = {}
                for j in range(scs_cache["count"]):
                    c = stoichiometry[j]
                    s = scs_cache[j]["name"]
                    y = scs_cache[j]["mm"] * c / mm if mm > 0.0 else 0.0
                    entry["stoich"][j] = c
                    entry["stoich"][s] = c
                    entry["y_scs"][j] = y
                    entry["y_scs"][s] = y
                    by_name[s] = c
                entry["rho_estimated"] = _density_estimate(by_name, entry["mm_g"])
                pcs[i] = entry
                if pc_names[i] in _RESERVED_PCS_KEYS:
                    raise _reserved_name_error("constituent", pc_names[i], i, phs_cache[p]["name"])
                pcs[pc_names[i]] = entry
        return None

    # ---- system components ---------------------------------------------------------------

    @classmethod
    def get_str_scs(cls) -> str:
        """ThermochemicalSystem.get_str_scs(cls)

        A listing of the system components.

        :return: text: a title line, a heading line and one line "%5i %s" of index and name per component
        """
        scs_cache = _loaded_scs()
        text = "SYSTEM COMPONENTS\n" + "INDEX NAME\n"
        for i in range(scs_cache["count"]):
            text += "%5i %s\n" % (i, scs_cache[i]["name"])
        return text

    @classmethod
    def get_count_scs(cls) -> int:
        """ThermochemicalSystem.get_count_scs(cls)

        The number of system components.

        :return: int
        """
        return _loaded_scs()["count"]

    @classmethod
    def get_index_sc(cls, sc: _Key) -> int:
        """ThermochemicalSystem.get_index_sc(cls, sc)

        The zero-based index of a system component.

        :param sc: system component name or zero-based index
        :return: int
        """
        return _loaded_scs()[sc]["index"]

    @classmethod
    def get_name_sc(cls, sc: _Key) -> str:
        """ThermochemicalSystem.get_name_sc(cls, sc)

        The name of a system component.

        :param sc: system component name or zero-based index
        :return: str
        """
        return _loaded_scs()[sc]["name"]

    @classmethod
    def get_name_scs(cls, include_electrons: bool = True) -> list[str]:
        """ThermochemicalSystem.get_name_scs(cls, include_electrons=True)

        The names of all system components in index order.

        :param include_electrons: false to leave electron components (E(...), E[...], EA) out
        :return: list of str
        """
        scs_cache = _loaded_scs()
        names = [scs_cache[i]["name"] for i in range(scs_cache["count"])]
        if include_electrons:
            return names
        return [name for name in names if not _is_electron_component(name)]

    @classmethod
    def get_mm_sc(cls, sc: _Key) -> float:
        """ThermochemicalSystem.get_mm_sc(cls, sc)

        The molar mass of a system component: the amount, in the amount unit current at the last
        cache build, of one mole (1.0 under mol, g/mol under gram).

        :param sc: system component name or zero-based index
        :return: float
        """
        return _loaded_scs()[sc]["mm"]

    @classmethod
    def get_mm_scs(cls) -> list[float]:
        """ThermochemicalSystem.get_mm_scs(cls)

        The molar masses of all system components in index order (see get_mm_sc).

        :return: list of float
        """
        scs_cache = _loaded_scs()
        return [scs_cache[i]["mm"] for i in range(scs_cache["count"])]

    @classmethod
    def get_stoich_sc(cls, sc: _Key, scs: Iterable[_Key] | None = None) -> list[float]:
        """ThermochemicalSystem.get_stoich_sc(cls, sc, scs=None)

        The stoichiometry of a system component in the system components. Without `scs` the cached
        list itself is returned.

        :param sc: system component name or zero-based index
        :param scs: None for all components, or an iterable of component names or indexes
        :return: list of float
        """
        return _query_stoich_list(_loaded_scs()[sc]["stoich"], scs)

    @classmethod
    def get_stoich_scs(cls, scs: Iterable[_Key] | None = None) -> list[list[float]]:
        """ThermochemicalSystem.get_stoich_scs(cls, scs=None)

        The stoichiometry of every system component (rows), restricted to `scs` (columns).

        :param scs: None for all components, or an iterable of component names or indexes
        :return: list of lists of float
        """
        scs_cache = _loaded_scs()
        return [_query_stoich_list(scs_cache[i]["stoich"], scs) for i in range(scs_cache["count"])]

    @classmethod
    def get_config_sc(cls, sc: _Key) -> SystemComponentConfig:
        """ThermochemicalSystem.get_config_sc(cls, sc)

        The record of a system component.

        :param sc: system component name or zero-based index
        :return: SystemComponentConfig
        """
        return SystemComponentConfig(cls.get_index_sc(sc), cls.get_name_sc(sc), cls.get_mm_sc(sc))

    @classmethod
    def get_config_scs(cls) -> list[SystemComponentConfig]:
        """ThermochemicalSystem.get_config_scs(cls)

        The records of all system components in index order.

        :return: list of SystemComponentConfig
        """
        return [cls.get_config_sc(i) for i in range(_loaded_scs()["count"])]

    # ---- phases ----------------------------------------------------------------------------

    @classmethod
    def get_str_phs(cls) -> str:
        """ThermochemicalSystem.get_str_phs(cls)

        A listing of the phases.

        :return: text: a title line, a heading line and one line "%5i %s" of index and name per phase
        """
        phs_cache = _loaded_phs()
        text = "PHASES\n" + "INDEX NAME\n"
        for i in range(phs_cache["count"]):
            text += "%5i %s\n" % (i, phs_cache[i]["name"])
        return text

    @classmethod
    def get_count_phs(cls) -> int:
        """ThermochemicalSystem.get_count_phs(cls)

        The number of phases, pure condensed phases included.

        :return: int
        """
        return _loaded_phs()["count"]

    @classmethod
    def get_index_ph(cls, ph: _Key) -> int:
        """ThermochemicalSystem.get_index_ph(cls, ph)

        The zero-based index of a phase.

        :param ph: phase name or zero-based index
        :return: int
        """
        return _loaded_phs()[ph]["index"]

    @classmethod
    def get_name_ph(cls, ph: _Key) -> str:
        """ThermochemicalSystem.get_name_ph(cls, ph)

        The name of a phase.

        :param ph: phase name or zero-based index
        :return: str
        """
        return _loaded_phs()[ph]["name"]

    @classmethod
    def get_name_phs(cls) -> list[str]:
        """ThermochemicalSystem.get_name_phs(cls)

        The names of all phases in index order.

        :return: list of str
        """
        phs_cache = _loaded_phs()
        return [phs_cache[i]["name"] for i in range(phs_cache["count"])]

    @classmethod
    def get_status_ph(cls, ph: _Key) -> Status:
        """ThermochemicalSystem.get_status_ph(cls, ph)

        The current status of a phase, read from the core.

        :param ph: phase name or zero-based index
        :return: Status
        """
        return qvb.tqgsp(_loaded_phs()[ph]["index"])

    @classmethod
    def get_status_phs(cls) -> list[Status]:
        """ThermochemicalSystem.get_status_phs(cls)

        The current statuses of all phases in index order, read from the core.

        :return: list of Status
        """
        return [qvb.tqgsp(i) for i in range(_loaded_phs()["count"])]

    @classmethod
    def set_status_ph(cls, ph: _Key, status: Status) -> None:
        """ThermochemicalSystem.set_status_ph(cls, ph, status)

        Set the status of a phase in the core.

        :param ph: phase name or zero-based index
        :param status: Status member
        :return: None
        """
        qvb.tqcsp(_loaded_phs()[ph]["index"], status)

    @classmethod
    def set_status_phs(cls, status: Status) -> None:
        """ThermochemicalSystem.set_status_phs(cls, status)

        Set the status of every phase in the core, in index order; a refusal stops at that phase.

        :param status: Status member
        :return: None
        """
        for i in range(_loaded_phs()["count"]):
            qvb.tqcsp(i, status)

    @classmethod
    def get_model_ph(cls, ph: _Key) -> SolutionModel:
        """ThermochemicalSystem.get_model_ph(cls, ph)

        The solution model of a phase (PURE for a pure condensed phase).

        :param ph: phase name or zero-based index
        :return: SolutionModel
        """
        return SolutionModel[_loaded_phs()[ph]["model"]]

    @classmethod
    def get_model_phs(cls) -> list[SolutionModel]:
        """ThermochemicalSystem.get_model_phs(cls)

        The solution models of all phases in index order.

        :return: list of SolutionModel
        """
        phs_cache = _loaded_phs()
        return [SolutionModel[phs_cache[i]["model"]] for i in range(phs_cache["count"])]

    @classmethod
    def get_config_ph(cls, ph: _Key) -> PhaseConfig:
        """ThermochemicalSystem.get_config_ph(cls, ph)

        The record of a phase with the records of its constituents.

        :param ph: phase name or zero-based index
        :return: PhaseConfig
        """
        record = PhaseConfig(cls.get_index_ph(ph), cls.get_name_ph(ph), cls.get_model_ph(ph))
        record.pcs.update({pc.name: pc for pc in cls.get_config_pcs_in_ph(ph)})
        return record

    @classmethod
    def get_config_phs(cls) -> list[PhaseConfig]:
        """ThermochemicalSystem.get_config_phs(cls)

        The records of all phases in index order.

        :return: list of PhaseConfig
        """
        return [cls.get_config_ph(i) for i in range(_loaded_phs()["count"])]

    # ---- phase constituents ----------------------------------------------------------------

    @classmethod
    def get_str_phs_pcs(cls) -> str:
        """ThermochemicalSystem.get_str_phs_pcs(cls)

        A report of all phases and their constituents with their current statuses (read from the core).

        :return: text
        """
        phs_cache = _loaded_phs()
        text = "PHASES AND CONSTITUENTS\n"
        text += "%5s %-25s %-10s %5s %-25s STATUS\n" % ("INDEX", "PHASE NAME", "STATUS", "INDEX", "CONSTITUENT NAME")
        for i_ph in range(phs_cache["count"]):
            phase = phs_cache[i_ph]
            text += "%5i %-25s %-10s" % (i_ph, phase["name"], qvb.tqgsp(i_ph).name)
            if phase["model"] == "PURE":
                text += "\n"
                continue
            lead_in = " " * 6
            pcs = phase["pcs"]
            for i_pc in range(pcs["count"]):
                text += "%s %5i %-25s %s\n" % (lead_in, i_pc, pcs[i_pc]["name"], qvb.tqgspc(i_ph, i_pc).name)
                lead_in = " " * 48
        return text

    @classmethod
    def get_count_pcs_in_ph(cls, ph: _Key) -> int:
        """ThermochemicalSystem.get_count_pcs_in_ph(cls, ph)

        The number of constituents of a phase.

        :param ph: phase name or zero-based index
        :return: int
        """
        return _loaded_phs()[ph]["pcs"]["count"]

    @classmethod
    def get_count_pcs(cls) -> int:
        """ThermochemicalSystem.get_count_pcs(cls)

        The number of constituents of all phases together.

        :return: int
        """
        phs_cache = _loaded_phs()
        return sum(phs_cache[i]["pcs"]["count"] for i in range(phs_cache["count"]))

    @classmethod
    def get_index_pc(cls, ph: _Key, pc: _Key) -> int:
        """ThermochemicalSystem.get_index_pc(cls, ph, pc)

        The zero-based index of a constituent within its phase.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :return: int
        """
        return _loaded_phs()[ph]["pcs"][pc]["index"]

    @classmethod
    def get_name_pc(cls, ph: _Key, pc: _Key) -> str:
        """ThermochemicalSystem.get_name_pc(cls, ph, pc)

        The name of a constituent; a name repeated within its phase carries a suffix "#2", "#3", ...

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :return: str
        """
        return _loaded_phs()[ph]["pcs"][pc]["name"]

    @classmethod
    def get_name_pcs_in_ph(cls, ph: _Key) -> list[str]:
        """ThermochemicalSystem.get_name_pcs_in_ph(cls, ph)

        The names of the constituents of a phase in index order.

        :param ph: phase name or zero-based index
        :return: list of str
        """
        pcs = _loaded_phs()[ph]["pcs"]
        return [pcs[i]["name"] for i in range(pcs["count"])]

    @classmethod
    def get_name_pcs(cls) -> list[str]:
        """ThermochemicalSystem.get_name_pcs(cls)

        The names of the constituents of all phases: one flat list, phase by phase.

        :return: list of str
        """
        return [entry["name"] for _, entry in _all_constituents()]

    @classmethod
    def get_name_ph_pcs(cls) -> list[tuple[str, str]]:
        """ThermochemicalSystem.get_name_ph_pcs(cls)

        The pairs (phase name, constituent name) of all constituents, phase by phase.

        :return: list of tuples of two str
        """
        return [(phase["name"], entry["name"]) for phase, entry in _all_constituents()]

    @classmethod
    def get_mm_pc(cls, ph: _Key, pc: _Key) -> float:
        """ThermochemicalSystem.get_mm_pc(cls, ph, pc)

        The molar mass of a constituent: the amount, in the amount unit current at the last cache
        build, of one mole (1.0 under mol, g/mol under gram).

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :return: float
        """
        return _loaded_phs()[ph]["pcs"][pc]["mm"]

    @classmethod
    def get_mm_pcs_in_ph(cls, ph: _Key) -> list[float]:
        """ThermochemicalSystem.get_mm_pcs_in_ph(cls, ph)

        The molar masses of the constituents of a phase in index order (see get_mm_pc).

        :param ph: phase name or zero-based index
        :return: list of float
        """
        pcs = _loaded_phs()[ph]["pcs"]
        return [pcs[i]["mm"] for i in range(pcs["count"])]

    @classmethod
    def get_mm_pcs(cls) -> list[float]:
        """ThermochemicalSystem.get_mm_pcs(cls)

        The molar masses of the constituents of all phases, phase by phase (see get_mm_pc).

        :return: list of float
        """
        return [entry["mm"] for _, entry in _all_constituents()]

    @classmethod
    def get_stoich_pc(cls, ph: _Key, pc: _Key, scs: Iterable[_Key] | None = None) -> list[float]:
        """ThermochemicalSystem.get_stoich_pc(cls, ph, pc, scs=None)

        The stoichiometry of a constituent in the system components.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :param scs: None for all components in index order, or an iterable of component names or indexes
        :return: list of float
        """
        return _query_stoich_list(_stoichiometry_row(_loaded_phs()[ph]["pcs"][pc]), scs)

    @classmethod
    def get_stoich_pcs_in_ph(cls, ph: _Key, scs: Iterable[_Key] | None = None) -> list[list[float]]:
        """ThermochemicalSystem.get_stoich_pcs_in_ph(cls, ph, scs=None)

        The stoichiometries of the constituents of a phase, one row per constituent.

        :param ph: phase name or zero-based index
        :param scs: None for all components in index order, or an iterable of component names or indexes
        :return: list of lists of float
        """
        pcs = _loaded_phs()[ph]["pcs"]
        return [_query_stoich_list(_stoichiometry_row(pcs[i]), scs) for i in range(pcs["count"])]

    @classmethod
    def get_stoich_pcs(cls, scs: Iterable[_Key] | None = None) -> list[list[float]]:
        """ThermochemicalSystem.get_stoich_pcs(cls, scs=None)

        The stoichiometries of the constituents of all phases, one row per constituent, phase by phase.

        :param scs: None for all components in index order, or an iterable of component names or indexes
        :return: list of lists of float
        """
        return [_query_stoich_list(_stoichiometry_row(entry), scs) for _, entry in _all_constituents()]

    @classmethod
    def get_density_estimate_pc(cls, ph: _Key, pc: _Key) -> float:
        """ThermochemicalSystem.get_density_estimate_pc(cls, ph, pc)

        The estimated density of a constituent, 0.0 where no estimate can be made.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :return: float, g/cm3
        """
        return _loaded_phs()[ph]["pcs"][pc]["rho_estimated"]

    @classmethod
    def get_density_estimate_pcs_in_ph(cls, ph: _Key) -> list[float]:
        """ThermochemicalSystem.get_density_estimate_pcs_in_ph(cls, ph)

        The estimated densities of the constituents of a phase in index order.

        :param ph: phase name or zero-based index
        :return: list of float, g/cm3
        """
        pcs = _loaded_phs()[ph]["pcs"]
        return [pcs[i]["rho_estimated"] for i in range(pcs["count"])]

    @classmethod
    def get_density_estimate_pcs(cls, scs: Iterable[_Key] | None = None) -> list[float]:
        """ThermochemicalSystem.get_density_estimate_pcs(cls, scs=None)

        The estimated densities of the constituents of all phases, phase by phase.

        :param scs: accepted and not used
        :return: list of float, g/cm3
        """
        return [entry["rho_estimated"] for _, entry in _all_constituents()]

    @classmethod
    def get_y_sc_pc(cls, ph: _Key, pc: _Key, sc: _Key) -> float:
        """ThermochemicalSystem.get_y_sc_pc(cls, ph, pc, sc)

        The fraction of a system component in a constituent: its amount in one amount of the
        constituent, in the amount unit of the last cache build (the coefficient under mol, the
        mass fraction under a mass unit).

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :param sc: system component name or zero-based index
        :return: float
        """
        return _loaded_phs()[ph]["pcs"][pc]["y_scs"][sc]

    @classmethod
    def get_y_scs_pc(cls, ph: _Key, pc: _Key, scs: Iterable[_Key] | None = None) -> list[float]:
        """ThermochemicalSystem.get_y_scs_pc(cls, ph, pc, scs=None)

        The fractions of system components in a constituent (see get_y_sc_pc).

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :param scs: None for all components in index order, or an iterable of component names or indexes
        :return: list of float
        """
        if scs is None:
            scs = range(_loaded_scs()["count"])
        return [cls.get_y_sc_pc(ph, pc, sc) for sc in scs]

    @classmethod
    def get_y_sc_pcs_in_ph(cls, ph: _Key, sc: _Key) -> list[float]:
        """ThermochemicalSystem.get_y_sc_pcs_in_ph(cls, ph, sc)

        The fraction of a system component in each constituent of a phase (see get_y_sc_pc).

        :param ph: phase name or zero-based index
        :param sc: system component name or zero-based index
        :return: list of float
        """
        count = _loaded_phs()[ph]["pcs"]["count"]
        return [cls.get_y_sc_pc(ph, i, sc) for i in range(count)]

    @classmethod
    def get_y_scs_pcs_in_ph(cls, ph: _Key, scs: Iterable[_Key] | None = None) -> list[list[float]]:
        """ThermochemicalSystem.get_y_scs_pcs_in_ph(cls, ph, scs=None)

        The fractions of system components in each constituent of a phase, one row per constituent.

        :param ph: phase name or zero-based index
        :param scs: None for all components in index order, or an iterable of component names or indexes
        :return: list of lists of float
        """
        count = _loaded_phs()[ph]["pcs"]["count"]
        return [cls.get_y_scs_pc(ph, i, scs) for i in range(count)]

    @classmethod
    def get_y_sc_pcs(cls, sc: _Key) -> list[float]:
        """ThermochemicalSystem.get_y_sc_pcs(cls, sc)

        The fraction of a system component in every constituent of every phase, phase by phase.

        :param sc: system component name or zero-based index
        :return: list of float
        """
        values = []
        for i_ph in range(cls.get_count_phs()):
            values.extend(cls.get_y_sc_pcs_in_ph(i_ph, sc))
        return values

    @classmethod
    def get_y_scs_pcs(cls, scs: Iterable[_Key] | None = None) -> list[list[float]]:
        """ThermochemicalSystem.get_y_scs_pcs(cls, scs=None)

        The fractions of system components in every constituent of every phase, one row per
        constituent, phase by phase.

        :param scs: None for all components in index order, or an iterable of component names or indexes
        :return: list of lists of float
        """
        rows = []
        for i_ph in range(cls.get_count_phs()):
            rows.extend(cls.get_y_scs_pcs_in_ph(i_ph, scs))
        return rows

    @classmethod
    def get_config_pc(cls, ph: _Key, pc: _Key) -> PhaseConstituentConfig:
        """ThermochemicalSystem.get_config_pc(cls, ph, pc)

        The record of a constituent, with its coefficients and fractions keyed by system component name.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :return: PhaseConstituentConfig
        """
        entry = _loaded_phs()[ph]["pcs"][pc]
        record_class = PhaseConstituentConfig
        index, name, mm = entry["index"], entry["name"], entry["mm"]
        scs_cache = _loaded_scs()
        stoich = {scs_cache[j]["name"]: entry["stoich"][j] for j in range(scs_cache["count"])}
        y_scs = {scs_cache[j]["name"]: entry["y_scs"][j] for j in range(scs_cache["count"])}
        return record_class(index, name, mm, stoich, y_scs)

    @classmethod
    def get_config_pcs_in_ph(cls, ph: _Key) -> list[PhaseConstituentConfig]:
        """ThermochemicalSystem.get_config_pcs_in_ph(cls, ph)

        The records of the constituents of a phase in index order.

        :param ph: phase name or zero-based index
        :return: list of PhaseConstituentConfig
        """
        count = _loaded_phs()[ph]["pcs"]["count"]
        return [cls.get_config_pc(ph, i) for i in range(count)]

    @classmethod
    def get_status_pc(cls, ph: _Key, pc: _Key) -> Status:
        """ThermochemicalSystem.get_status_pc(cls, ph, pc)

        The current status of a constituent, read from the core.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :return: Status
        """
        phase = _loaded_phs()[ph]
        return qvb.tqgspc(phase["index"], phase["pcs"][pc]["index"])

    @classmethod
    def get_status_pcs_in_ph(cls, ph: _Key) -> list[Status]:
        """ThermochemicalSystem.get_status_pcs_in_ph(cls, ph)

        The current statuses of the constituents of a phase in index order, read from the core.

        :param ph: phase name or zero-based index
        :return: list of Status
        """
        phase = _loaded_phs()[ph]
        i_ph = phase["index"]
        return [qvb.tqgspc(i_ph, i) for i in range(phase["pcs"]["count"])]

    @classmethod
    def get_status_pcs(cls) -> list[Status]:
        """ThermochemicalSystem.get_status_pcs(cls)

        The current statuses of the constituents of all phases, phase by phase, read from the core.

        :return: list of Status
        """
        phs_cache = _loaded_phs()
        return [
            qvb.tqgspc(i_ph, i_pc)
            for i_ph in range(phs_cache["count"])
            for i_pc in range(phs_cache[i_ph]["pcs"]["count"])
        ]

    @classmethod
    def set_status_pc(cls, ph: _Key, pc: _Key, status: Status) -> None:
        """ThermochemicalSystem.set_status_pc(cls, ph, pc, status)

        Set the status of a constituent in the core.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :param status: Status member
        :return: None
        """
        phase = _loaded_phs()[ph]
        qvb.tqcspc(phase["index"], phase["pcs"][pc]["index"], status)

    @classmethod
    def set_status_pcs_in_ph(cls, ph: _Key, status: Status) -> None:
        """ThermochemicalSystem.set_status_pcs_in_ph(cls, ph, status)

        Set the status of every constituent of a phase in the core, in index order; a refusal
        stops at that constituent.

        :param ph: phase name or zero-based index
        :param status: Status member
        :return: None
        """
        phase = _loaded_phs()[ph]
        i_ph = phase["index"]
        for i_pc in range(phase["pcs"]["count"]):
            qvb.tqcspc(i_ph, i_pc, status)

    @classmethod
    def set_status_pcs(cls, status: Status) -> None:
        """ThermochemicalSystem.set_status_pcs(cls, status)

        Set the status of every constituent of every phase in the core, phase by phase; a refusal
        stops at that constituent.

        :param status: Status member
        :return: None
        """
        phs_cache = _loaded_phs()
        for i_ph in range(phs_cache["count"]):
            for i_pc in range(phs_cache[i_ph]["pcs"]["count"]):
                qvb.tqcspc(i_ph, i_pc, status)

    # ---- records ---------------------------------------------------------------------------

    @classmethod
    def _build_object_ph_pcs(cls, i_ph: int, ts: Any) -> dict[str, PhaseConstituentConfig]:
        """ThermochemicalSystem._build_object_ph_pcs(cls, i_ph, ts)

        The constituent records of phase `i_ph` by name; a repeated name refuses the data-file.
        """
        phase = _loaded_phs()[i_ph]
        mapping: dict[str, PhaseConstituentConfig] = {}
        for j in range(phase["pcs"]["count"]):
            record = ThermochemicalSystem.get_config_pc(i_ph, j)
            if record.name in mapping:
                raise _duplicate_error(
                    "constituent", record.name, mapping[record.name].index, record.index, phase["name"]
                )
            mapping[record.name] = record
        return mapping

    @classmethod
    def _build_object_phs(cls, ts: Any) -> dict[str, PhaseConfig]:
        """ThermochemicalSystem._build_object_phs(cls, ts)

        The phase records by name, each with its constituents; a repeated name refuses the data-file.
        """
        phs_cache = _loaded_phs()
        mapping: dict[str, PhaseConfig] = {}
        for i in range(phs_cache["count"]):
            record = PhaseConfig(i, phs_cache[i]["name"], SolutionModel[phs_cache[i]["model"]])
            record.pcs.update(cls._build_object_ph_pcs(i, ts))
            if record.name in mapping:
                raise _duplicate_error("phase", record.name, mapping[record.name].index, i)
            mapping[record.name] = record
        return mapping

    @classmethod
    def _build_object_scs(cls, ts: Any) -> dict[str, SystemComponentConfig]:
        """ThermochemicalSystem._build_object_scs(cls, ts)

        The system component records by name; a repeated name refuses the data-file.
        """
        scs_cache = _loaded_scs()
        mapping: dict[str, SystemComponentConfig] = {}
        for i in range(scs_cache["count"]):
            record = SystemComponentConfig(i, scs_cache[i]["name"], scs_cache[i]["mm"])
            if record.name in mapping:
                raise _duplicate_error("system component", record.name, mapping[record.name].index, i)
            mapping[record.name] = record
        return mapping

    @classmethod
    def _build_object(cls) -> ThermochemicalSystemConfig | None:
        """ThermochemicalSystem._build_object(cls)

        A new record of the loaded system from the caches, or None while no data-file is loaded.
        """
        if cls.current_file_path is None:
            return None
        record = ThermochemicalSystemConfig(cls.current_file_path, None, _current_units())
        record.scs.update(cls._build_object_scs(record))
        record.phs.update(cls._build_object_phs(record))
        return record

    @classmethod
    def _update(cls) -> None:
        """ThermochemicalSystem._update(cls)

        Rebuild the caches and the system record after a load or a change of units.
        """
        cls._build_cache()
        cls.ts = cls._build_object()

    @classmethod
    def get_object(cls) -> ThermochemicalSystemConfig | None:
        """ThermochemicalSystem.get_object(cls)

        The record of the loaded system as the last rebuild made it (not a copy), or None.

        :return: ThermochemicalSystemConfig or None
        """
        return cls.ts


def _all_constituents() -> list[tuple[Any, Any]]:
    """(phase entry, constituent entry) of every constituent, phases and constituents in index order."""
    phs_cache = _loaded_phs()
    pairs: list[tuple[Any, Any]] = []
    for i_ph in range(phs_cache["count"]):
        phase = phs_cache[i_ph]
        pcs = phase["pcs"]
        pairs.extend((phase, pcs[i_pc]) for i_pc in range(pcs["count"]))
    return pairs


def _stoichiometry_row(entry: Any) -> list[float]:
    """A constituent's coefficients in the system components, in component index order, as a new list."""
    return [entry["stoich"][j] for j in range(_loaded_scs()["count"])]
