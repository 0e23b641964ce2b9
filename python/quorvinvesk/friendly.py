"""The friendly interface to the Quorvin core: static classes that load data, set conditions and calculate.

Importing this module initialises the core (errors are kept for retrieval, not printed), starts
the background update check, reads the density setting of the user configuration file and
creates the classes. The classes are used without instances: `Units.set(...)`,
`ThermochemicalSystem.load(...)`; calling a class to make an instance raises TypeError.

The core holds one thermochemical system per process, with one set of conditions, units and
results. Several threads share that one system: every call of these classes holds the
re-entrant lock `core_lock` for its whole run, so a calculation with its result record, a
printed run or a phase map is never mixed with another thread's calls. A thread whose own
sequence of calls (set conditions, calculate, read) must stay together holds `core_lock` around
it. Work in parallel takes processes, each with its own core.

Errors: every error the package raises itself is a `QuorvinBaseError`: `QuorvinError` (the core's,
with its number), `QuorvinPyError` (found on the Python side; `NoDataFileLoadedError` and
`UnknownNameError` are its kinds) and `DensityError`. `DataFileNotFoundError` is a
FileNotFoundError (and a FileExistsError) instead.
"""

import atexit
import inspect
import numbers
import stat
import time
import warnings
import os
import threading

from collections import namedtuple
from pathlib import Path
# Looked up here by the listing capture at each call.
from tempfile import NamedTemporaryFile
from math import isnan

from .core import (
    get_error_info_dict,
    calculate_aggregate_Vs_rhos,
    QuorvinBaseError,
    QuorvinPyError,
    QuorvinError,
    ErrorStrings,
    QuorvinInfo,
    ThermochemicalSystemConfig,
    Status,
    SolutionModel,
    switch_components,
    Composition,
    PhaseConfig,
    PhaseConstituentConfig,
    SystemComponentConfig,
    EquilibriumCalculationResult,
    StreamCalculationResult,
    PhaseConstituentIncomingAmountState,
    ChemicalFormulaIncomingAmountState,
    SystemComponentIncomingAmountState,
    StreamState,
    PhaseState,
    PhaseConstituentState,
    SystemComponentState,
    ConfigurationOption,
    IoOption,
    Quantity,
    PressureUnit,
    VolumeUnit,
    TemperatureUnit,
    EnergyUnit,
    AmountUnit,
    ConditionVariable,
    TargetVariable,
    PhaseMapVariable,
    ResultVariable,
    PhaseConstituentVariable,
    StreamVariable,
    PhaseConstituentData,
    InteractionVariable,
    VolumeEstimateSetting,
    Object,
    _capture_folder,
)
from . import __version__ as _package_version
from . import basic as qvb
from .density import DensityError, estimate_density_composition
from ._frame import (
    DataFileNotFoundError,
    NoDataFileLoadedError,
    UnknownNameError,
    _Caches,
    _ComponentKeys,
    _ConstituentKeys,
    _PhaseKeys,
    _SerialisedClassMethod,
    _SerialisedMethod,
    _StaticClass,
    _caches,
    _int32,
    _loaded_phs,
    _loaded_scs,
    _not_available,
    _real,
    _unknown_pc,
    _unknown_ph,
    _unknown_sc,
    core_lock,
)
from ._getters import result_getters as _result_getters
from ._capture import (
    _listing_of,
    ERROR_FILE_NUMBER,
    LIST_FILE_NUMBER,
    LIST_SPARE_FILE_NUMBER,
    LIST_STDOUT_NUMBER,
    _CAPTURE_PREFIX,
    _capture_folders,
    _capture_unit,
    _live_captures,
    _process_is_gone,
    _read_capture,
    _remove_captures,
    _remove_live_captures,
    _remove_quietly,
    _remove_stale_captures,
)
from ._config import (
    _CONFIG_TEMP_PREFIX,
    _config_file_lines,
    _config_lines_to_write,
    _config_lock,
    _config_text,
    _remove_stale_config_temps,
    _volume_char_of,
    _volume_setting_of,
    _warn_settings_not_stored,
)
from ._update_check import _CheckedRedirects, _RefusedServiceAddress, _check_service_address, _is_loopback
from ._results import _ELEMENT_SYMBOLS, _NO_MASS_UNIT_ERROR, _amount_in_mol, _mass_and_volume
from . import _capture, _config, _results, _streams, _update_check

# Set back to False to have the warning that the user settings could not be stored given again.
_settings_warning_given = False

qvb.tqini()
qvb.tqcio(IoOption.ERROR, 0)


def _query_stoich_list(stoich, scs=None):
    """_query_stoich_list(stoich, scs=None)

    Query the stoichiometry list and only return those system components
    specified in the list of system components.
    """
    if scs is None:
        return stoich
    cache = _loaded_scs()
    indexes = [cache[sc]["index"] for sc in scs]
    return [stoich[index] for index in indexes]


def _build_stoich_dict(stoich, scs=None):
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


def _is_electron_component(name):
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


_ARRAY_SIZE_KEYS = ("na", "nb", "nc", "nd", "ne", "nf", "ng", "nh", "ni", "nj", "nk")
_ARRAY_SIZE_ROWS = (
    "a %5i Constituents.\n",
    "b %5i System components.\n",
    "c %5i Mixture phases.\n",
    "d %5i Excess Gibbs energy coefficients for a mixture phase.\n",
    "e %5i Excess magnetic coefficients for a mixture phase.\n",
    "f %5i Sublattices for a mixture phase.\n",
    "g %5i Constituents of a sublattice.\n",
    "h %5i Oxide constituents of a phase described by the Gaye-Kapoor-Frohberg or modified quasichemical formalisms.\n",
    "i %5i Gibbs energy/heat capacity equations for a constituent.\n",
    "j %5i Gibbs energy/heat capacity equations.\n",
    "k %5i Constituents with P,T-dependent molar volumes.\n",
)


def _array_size_report(title, sizes):
    text = title + "\n" + "=" * len(title) + "\n"
    for row, size in zip(_ARRAY_SIZE_ROWS, sizes):
        text += row % size
    return text


class Info(metaclass=_StaticClass, serialised=False):
    """Information about the library and the user's settings: a static class, used without instances.

    It reports the core's copyright banner, the package version and the core's array sizes,
    keeps the user configuration file (update-check preferences and the density setting) and
    runs the update check.
    """

    _CONFIG_FILENAME = ".quorvin_python.cfg"
    # No update service is configured by default: the check is then skipped without any
    # network traffic. Set this (or the configuration key "update_server_url") to the full
    # address of the service's "/INFO" endpoint.
    _UPDATE_SERVER_URL = None
    _PACKAGE_URL = None          # None: "/packages" on the update service's host
    _RELEASE_NOTES_URL = None    # None: "/doc/quorvin/release-notes.html" on that host
    _DEFAULT_COOLDOWN_DAYS = 30
    _FAILED_CHECK_RETRY_DAYS = 1
    _DEFAULT_NOTIFY_LEVEL = "patch"
    _CONFIG_DEFAULTS = {
        "last_check": 0,
        "last_result": "",
        "cooldown_days": _DEFAULT_COOLDOWN_DAYS,
        "notify_level": _DEFAULT_NOTIFY_LEVEL,
        "disable_update_check": False,
        "use_estimate_volume": "IfMissing",
    }
    _UPDATE_SERVER_CONFIG_KEY = "update_server_url"
    _MAX_RESPONSE_BYTES = 1 << 20   # the version list is small; refuse anything larger

    @classmethod
    def get_copyright_message(cls):
        """Info.get_copyright_message(cls)

        Get the Quorvin copyright message.
        """
        return qvb.tqcprt()

    _get_config_path = _config._get_config_path
    _read_config = _config._read_config
    _write_config = _config._write_config

    @classmethod
    def set_density_config(cls, *, new_setting: "object"):
        """Info.set_density_config(cls, *, new_setting: object)

        Set persistent density configuration.
        """
        if not isinstance(new_setting, VolumeEstimateSetting):
            raise TypeError("Invalid option type. VolumeEstimateSetting expected.")
        with _config_lock:
            config = cls._read_config()
            config["use_estimate_volume"] = new_setting.name.lower()
            Object._density_config = new_setting
            EquilibriumCalculationBase._density_config = new_setting
            volume_char = _volume_char_of(new_setting)
            EquilibriumCalculationBase._volume_char = volume_char
            Object._volume_char = volume_char
            cls._write_config(config)
        return None

    read_density_config = _config.read_density_config
    set_update_check_config = _config.set_update_check_config
    get_update_check_config = _config.get_update_check_config
    check_for_updates = _update_check.check_for_updates
    _get_latest_version = _update_check._get_latest_version
    _is_update_available = _update_check._is_update_available

    @staticmethod
    def _auto_check_on_import():
        def run():
            try:
                Info.check_for_updates(force=False)
            except Exception:
                pass

        threading.Thread(target=run, daemon=True).start()

    @classmethod
    def get_version_number(cls):
        """Info.get_version_number(cls)

        Get the Quorvin for Python version number.
        """
        return _package_version

    @classmethod
    def get_array_size_max_dict(cls):
        """Info.get_array_size_max_dict(cls)

        Get Quorvin's maximum internal array dimensions as a dictionary.
        """
        return dict(zip(_ARRAY_SIZE_KEYS, qvb.tqsize()))

    @classmethod
    def get_array_size_max_list(cls):
        """Info.get_array_size_max_list(cls)

        Get Quorvin's maximum internal array dimensions as a list.
        """
        return list(qvb.tqsize())

    @classmethod
    def get_array_size_max_str(cls):
        """Info.get_array_size_max_str(cls)

        Print Quorvin's maximum internal array dimensions to a string.
        """
        return _array_size_report("Quorvin Maximum Internal Array Dimensions", qvb.tqsize())

    @classmethod
    def get_array_size_used_dict(cls):
        """Info.get_array_size_used_dict(cls)

        Get Quorvin's currently used internal array dimensions as a dictionary.
        """
        return dict(zip(_ARRAY_SIZE_KEYS, qvb.tqused()))

    @classmethod
    def get_array_size_used_list(cls):
        """Info.get_array_size_used_list(cls)

        Get Quorvin's currently used internal array dimensions as a list.
        """
        return list(qvb.tqused())

    @classmethod
    def get_array_size_used_str(cls):
        """Info.get_array_size_used_str(cls)

        Print Quorvin's currently used internal array dimensions to a string.
        """
        return _array_size_report("Quorvin Currently Used Internal Array Dimensions", qvb.tqused())

    @classmethod
    def get_object(cls):
        """Info.get_object(cls)

        Extract the information about Quorvin into a
        quorvin.core.QuorvinInfo object.
        """
        return QuorvinInfo(
            cls.get_copyright_message(),
            cls.get_version_number(),
            cls.get_array_size_max_dict(),
            cls.get_array_size_used_dict(),
        )

    # Helpers of the update check.
    _service_address = _update_check._service_address
    _record_check = _update_check._record_check
    _service_pages = _update_check._service_pages


Info._auto_check_on_import()
Info.read_density_config()


class Units(metaclass=_StaticClass):
    """Units of measure of the values that cross the interface: a static class, used without instances.

    The current units live in the core; every change rebuilds the caches of the loaded
    thermochemical system, whose values depend on them.
    """

    @classmethod
    def set(cls, P=PressureUnit.atm, V=VolumeUnit.m3, T=TemperatureUnit.C, E=EnergyUnit.kWh, A=AmountUnit.kg):
        """Units.set(cls, P=PressureUnit.atm, V=VolumeUnit.m3, T=TemperatureUnit.C, E=EnergyUnit.kWh, A=AmountUnit.kg)

        Set all five units; a unit not given takes the default shown, not its current value.
        """
        qvb.tqcsu(Quantity.Pressure, P)
        qvb.tqcsu(Quantity.Volume, V)
        qvb.tqcsu(Quantity.Temperature, T)
        qvb.tqcsu(Quantity.Energy, E)
        qvb.tqcsu(Quantity.Amount, A)
        ThermochemicalSystem._update()

    @classmethod
    def use_quorvin_defaults(cls):
        """Units.use_quorvin_defaults(cls)

        Set the units atm, m3, C, kWh and kg.
        """
        cls.set(P=PressureUnit.atm, V=VolumeUnit.m3, T=TemperatureUnit.C, E=EnergyUnit.kWh, A=AmountUnit.kg)

    @classmethod
    def set_P_unit(cls, unit):
        """Units.set_P_unit(cls, unit)

        Set the pressure unit (a PressureUnit member).
        """
        qvb.tqcsu(Quantity.Pressure, unit)
        ThermochemicalSystem._update()

    @classmethod
    def set_V_unit(cls, unit):
        """Units.set_V_unit(cls, unit)

        Set the volume unit (a VolumeUnit member).
        """
        qvb.tqcsu(Quantity.Volume, unit)
        ThermochemicalSystem._update()

    @classmethod
    def set_T_unit(cls, unit):
        """Units.set_T_unit(cls, unit)

        Set the temperature unit (a TemperatureUnit member).
        """
        qvb.tqcsu(Quantity.Temperature, unit)
        ThermochemicalSystem._update()

    @classmethod
    def set_E_unit(cls, unit):
        """Units.set_E_unit(cls, unit)

        Set the energy unit (an EnergyUnit member).
        """
        qvb.tqcsu(Quantity.Energy, unit)
        ThermochemicalSystem._update()

    @classmethod
    def set_A_unit(cls, unit):
        """Units.set_A_unit(cls, unit)

        Set the amount unit (an AmountUnit member).
        """
        qvb.tqcsu(Quantity.Amount, unit)
        ThermochemicalSystem._update()

    @classmethod
    def get(cls):
        """Units.get(cls)

        The current units as a new dictionary with the keys "P", "V", "T", "E", "A".
        """
        return {
            "P": qvb.tqgsu(Quantity.Pressure),
            "V": qvb.tqgsu(Quantity.Volume),
            "T": qvb.tqgsu(Quantity.Temperature),
            "E": qvb.tqgsu(Quantity.Energy),
            "A": qvb.tqgsu(Quantity.Amount),
        }

    @classmethod
    def get_P_unit(cls):
        """Units.get_P_unit(cls)

        The current pressure unit.
        """
        return qvb.tqgsu(Quantity.Pressure)

    @classmethod
    def get_V_unit(cls):
        """Units.get_V_unit(cls)

        The current volume unit.
        """
        return qvb.tqgsu(Quantity.Volume)

    @classmethod
    def get_T_unit(cls):
        """Units.get_T_unit(cls)

        The current temperature unit.
        """
        return qvb.tqgsu(Quantity.Temperature)

    @classmethod
    def get_E_unit(cls):
        """Units.get_E_unit(cls)

        The current energy unit.
        """
        return qvb.tqgsu(Quantity.Energy)

    @classmethod
    def get_A_unit(cls):
        """Units.get_A_unit(cls)

        The current amount unit.
        """
        return qvb.tqgsu(Quantity.Amount)

    @classmethod
    def get_str(cls):
        """Units.get_str(cls)

        A report of the current units, one row per quantity.
        """
        text = "Units Currently Used by Quorvin\n" + "=" * 31 + "\n"
        text += "Pressure:    %s\n" % qvb.tqgsu(Quantity.Pressure).name
        text += "Volume:      %s\n" % qvb.tqgsu(Quantity.Volume).name
        text += "Temperature: %s\n" % qvb.tqgsu(Quantity.Temperature).name
        text += "Energy:      %s\n" % qvb.tqgsu(Quantity.Energy).name
        text += "Amount:      %s\n" % qvb.tqgsu(Quantity.Amount).name
        return text


# Keys that the caches hold beside the entries; an item with such a name would replace them.
_RESERVED_SCS_KEYS = ("count",)
_RESERVED_PHS_KEYS = ("count", "names")
_RESERVED_PCS_KEYS = ("count",)

_UNUSABLE_FILE = ". This data file cannot be used with Quorvin for Python."


def _duplicate_error(what, name, first, second, phase_name=None):
    found = "' was found in the thermochemical data file" if phase_name is None else (
        "' was found in phase '" + str(phase_name) + "' in the thermochemical data file")
    return QuorvinPyError(
        "A duplicate " + what + " '" + str(name) + found + ". It occurs at index " + str(first) + " and "
        + str(second) + _UNUSABLE_FILE
    )


def _reserved_name_error(what, name, index, phase_name=None):
    where = "" if phase_name is None else " of phase '%s'" % phase_name
    return QuorvinPyError(
        "The %s '%s' at index %s%s has a name that Quorvin for Python reserves for its own use%s"
        % (what, name, index, where, _UNUSABLE_FILE)
    )


def _in_grams(query):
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


def _gram_masses(pairs_g, count):
    """The g/mol masses of (stoichiometry, mass) pairs read under gram; NaN for each when none could be read."""
    if pairs_g is None:
        return [float("nan")] * count
    return [mass for _, mass in pairs_g]


def _number_repeated_names(names):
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


def _density_estimate(stoich_by_name, mm_g):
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


def _forget_system():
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

    current_file_path = None
    current_file_md5 = None
    ts = None

    # ---- loading -------------------------------------------------------------------------

    @classmethod
    def load(cls, file_path):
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
                "Only ASCII data-files (suffix \".dat\") can be read; %s has the suffix %r" % (path, path.suffix)
            )
        # A FIFO would block the read for ever, and a folder or device holds no data-file.
        if not stat.S_ISREG(os.stat(path).st_mode):
            raise ValueError("%s is not a regular file; only a data-file can be loaded" % path)
        # The core opens ASCII paths only; refused here, the loaded system stays.
        text = str(path)
        if not text.isascii():
            start = next(i for i, char in enumerate(text) if not char.isascii())
            raise UnicodeEncodeError(
                "ascii", text, start, start + 1, "the core opens data-files by ASCII paths only"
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
                raise raised from error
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
    def _build_cache(cls):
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
            entry = {"index": i, "name": names[i], "stoich": pairs[i][0], "mm": pairs[i][1], "mm_g": masses_g[i]}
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
            pc_masses_g = _gram_masses(_in_grams(lambda p=p, k=k: [qvb.tqstpc(p, i) for i in range(k)]), k)
            for i in range(k):
                stoichiometry, mm = pc_pairs[i]
                entry = {
                    "index": i, "name": pc_names[i], "stoich": _ComponentKeys(), "mm": mm, "mm_g": pc_masses_g[i],
                    "y_scs": _ComponentKeys(),
                }
                by_name = {}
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
    def get_str_scs(cls):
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
    def get_count_scs(cls):
        """ThermochemicalSystem.get_count_scs(cls)

        The number of system components.

        :return: int
        """
        return _loaded_scs()["count"]

    @classmethod
    def get_index_sc(cls, sc):
        """ThermochemicalSystem.get_index_sc(cls, sc)

        The zero-based index of a system component.

        :param sc: system component name or zero-based index
        :return: int
        """
        return _loaded_scs()[sc]["index"]

    @classmethod
    def get_name_sc(cls, sc):
        """ThermochemicalSystem.get_name_sc(cls, sc)

        The name of a system component.

        :param sc: system component name or zero-based index
        :return: str
        """
        return _loaded_scs()[sc]["name"]

    @classmethod
    def get_name_scs(cls, include_electrons=True):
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
    def get_mm_sc(cls, sc):
        """ThermochemicalSystem.get_mm_sc(cls, sc)

        The molar mass of a system component: the amount, in the amount unit current at the last
        cache build, of one mole (1.0 under mol, g/mol under gram).

        :param sc: system component name or zero-based index
        :return: float
        """
        return _loaded_scs()[sc]["mm"]

    @classmethod
    def get_mm_scs(cls):
        """ThermochemicalSystem.get_mm_scs(cls)

        The molar masses of all system components in index order (see get_mm_sc).

        :return: list of float
        """
        scs_cache = _loaded_scs()
        return [scs_cache[i]["mm"] for i in range(scs_cache["count"])]

    @classmethod
    def get_stoich_sc(cls, sc, scs=None):
        """ThermochemicalSystem.get_stoich_sc(cls, sc, scs=None)

        The stoichiometry of a system component in the system components. Without `scs` the cached
        list itself is returned.

        :param sc: system component name or zero-based index
        :param scs: None for all components, or an iterable of component names or indexes
        :return: list of float
        """
        return _query_stoich_list(_loaded_scs()[sc]["stoich"], scs)

    @classmethod
    def get_stoich_scs(cls, scs=None):
        """ThermochemicalSystem.get_stoich_scs(cls, scs=None)

        The stoichiometry of every system component (rows), restricted to `scs` (columns).

        :param scs: None for all components, or an iterable of component names or indexes
        :return: list of lists of float
        """
        scs_cache = _loaded_scs()
        return [_query_stoich_list(scs_cache[i]["stoich"], scs) for i in range(scs_cache["count"])]

    @classmethod
    def get_config_sc(cls, sc):
        """ThermochemicalSystem.get_config_sc(cls, sc)

        The record of a system component.

        :param sc: system component name or zero-based index
        :return: SystemComponentConfig
        """
        return SystemComponentConfig(cls.get_index_sc(sc), cls.get_name_sc(sc), cls.get_mm_sc(sc))

    @classmethod
    def get_config_scs(cls):
        """ThermochemicalSystem.get_config_scs(cls)

        The records of all system components in index order.

        :return: list of SystemComponentConfig
        """
        return [cls.get_config_sc(i) for i in range(_loaded_scs()["count"])]

    # ---- phases ----------------------------------------------------------------------------

    @classmethod
    def get_str_phs(cls):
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
    def get_count_phs(cls):
        """ThermochemicalSystem.get_count_phs(cls)

        The number of phases, pure condensed phases included.

        :return: int
        """
        return _loaded_phs()["count"]

    @classmethod
    def get_index_ph(cls, ph):
        """ThermochemicalSystem.get_index_ph(cls, ph)

        The zero-based index of a phase.

        :param ph: phase name or zero-based index
        :return: int
        """
        return _loaded_phs()[ph]["index"]

    @classmethod
    def get_name_ph(cls, ph):
        """ThermochemicalSystem.get_name_ph(cls, ph)

        The name of a phase.

        :param ph: phase name or zero-based index
        :return: str
        """
        return _loaded_phs()[ph]["name"]

    @classmethod
    def get_name_phs(cls):
        """ThermochemicalSystem.get_name_phs(cls)

        The names of all phases in index order.

        :return: list of str
        """
        phs_cache = _loaded_phs()
        return [phs_cache[i]["name"] for i in range(phs_cache["count"])]

    @classmethod
    def get_status_ph(cls, ph):
        """ThermochemicalSystem.get_status_ph(cls, ph)

        The current status of a phase, read from the core.

        :param ph: phase name or zero-based index
        :return: Status
        """
        return qvb.tqgsp(_loaded_phs()[ph]["index"])

    @classmethod
    def get_status_phs(cls):
        """ThermochemicalSystem.get_status_phs(cls)

        The current statuses of all phases in index order, read from the core.

        :return: list of Status
        """
        return [qvb.tqgsp(i) for i in range(_loaded_phs()["count"])]

    @classmethod
    def set_status_ph(cls, ph, status):
        """ThermochemicalSystem.set_status_ph(cls, ph, status)

        Set the status of a phase in the core.

        :param ph: phase name or zero-based index
        :param status: Status member
        :return: None
        """
        qvb.tqcsp(_loaded_phs()[ph]["index"], status)

    @classmethod
    def set_status_phs(cls, status):
        """ThermochemicalSystem.set_status_phs(cls, status)

        Set the status of every phase in the core, in index order; a refusal stops at that phase.

        :param status: Status member
        :return: None
        """
        for i in range(_loaded_phs()["count"]):
            qvb.tqcsp(i, status)

    @classmethod
    def get_model_ph(cls, ph):
        """ThermochemicalSystem.get_model_ph(cls, ph)

        The solution model of a phase (PURE for a pure condensed phase).

        :param ph: phase name or zero-based index
        :return: SolutionModel
        """
        return SolutionModel[_loaded_phs()[ph]["model"]]

    @classmethod
    def get_model_phs(cls):
        """ThermochemicalSystem.get_model_phs(cls)

        The solution models of all phases in index order.

        :return: list of SolutionModel
        """
        phs_cache = _loaded_phs()
        return [SolutionModel[phs_cache[i]["model"]] for i in range(phs_cache["count"])]

    @classmethod
    def get_config_ph(cls, ph):
        """ThermochemicalSystem.get_config_ph(cls, ph)

        The record of a phase with the records of its constituents.

        :param ph: phase name or zero-based index
        :return: PhaseConfig
        """
        record = PhaseConfig(cls.get_index_ph(ph), cls.get_name_ph(ph), cls.get_model_ph(ph))
        record.pcs.update({pc.name: pc for pc in cls.get_config_pcs_in_ph(ph)})
        return record

    @classmethod
    def get_config_phs(cls):
        """ThermochemicalSystem.get_config_phs(cls)

        The records of all phases in index order.

        :return: list of PhaseConfig
        """
        return [cls.get_config_ph(i) for i in range(_loaded_phs()["count"])]

    # ---- phase constituents ----------------------------------------------------------------

    @classmethod
    def get_str_phs_pcs(cls):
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
    def get_count_pcs_in_ph(cls, ph):
        """ThermochemicalSystem.get_count_pcs_in_ph(cls, ph)

        The number of constituents of a phase.

        :param ph: phase name or zero-based index
        :return: int
        """
        return _loaded_phs()[ph]["pcs"]["count"]

    @classmethod
    def get_count_pcs(cls):
        """ThermochemicalSystem.get_count_pcs(cls)

        The number of constituents of all phases together.

        :return: int
        """
        phs_cache = _loaded_phs()
        return sum(phs_cache[i]["pcs"]["count"] for i in range(phs_cache["count"]))

    @classmethod
    def get_index_pc(cls, ph, pc):
        """ThermochemicalSystem.get_index_pc(cls, ph, pc)

        The zero-based index of a constituent within its phase.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :return: int
        """
        return _loaded_phs()[ph]["pcs"][pc]["index"]

    @classmethod
    def get_name_pc(cls, ph, pc):
        """ThermochemicalSystem.get_name_pc(cls, ph, pc)

        The name of a constituent; a name repeated within its phase carries a suffix "#2", "#3", ...

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :return: str
        """
        return _loaded_phs()[ph]["pcs"][pc]["name"]

    @classmethod
    def get_name_pcs_in_ph(cls, ph):
        """ThermochemicalSystem.get_name_pcs_in_ph(cls, ph)

        The names of the constituents of a phase in index order.

        :param ph: phase name or zero-based index
        :return: list of str
        """
        pcs = _loaded_phs()[ph]["pcs"]
        return [pcs[i]["name"] for i in range(pcs["count"])]

    @classmethod
    def get_name_pcs(cls):
        """ThermochemicalSystem.get_name_pcs(cls)

        The names of the constituents of all phases: one flat list, phase by phase.

        :return: list of str
        """
        return [entry["name"] for _, entry in _all_constituents()]

    @classmethod
    def get_name_ph_pcs(cls):
        """ThermochemicalSystem.get_name_ph_pcs(cls)

        The pairs (phase name, constituent name) of all constituents, phase by phase.

        :return: list of tuples of two str
        """
        return [(phase["name"], entry["name"]) for phase, entry in _all_constituents()]

    @classmethod
    def get_mm_pc(cls, ph, pc):
        """ThermochemicalSystem.get_mm_pc(cls, ph, pc)

        The molar mass of a constituent: the amount, in the amount unit current at the last cache
        build, of one mole (1.0 under mol, g/mol under gram).

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :return: float
        """
        return _loaded_phs()[ph]["pcs"][pc]["mm"]

    @classmethod
    def get_mm_pcs_in_ph(cls, ph):
        """ThermochemicalSystem.get_mm_pcs_in_ph(cls, ph)

        The molar masses of the constituents of a phase in index order (see get_mm_pc).

        :param ph: phase name or zero-based index
        :return: list of float
        """
        pcs = _loaded_phs()[ph]["pcs"]
        return [pcs[i]["mm"] for i in range(pcs["count"])]

    @classmethod
    def get_mm_pcs(cls):
        """ThermochemicalSystem.get_mm_pcs(cls)

        The molar masses of the constituents of all phases, phase by phase (see get_mm_pc).

        :return: list of float
        """
        return [entry["mm"] for _, entry in _all_constituents()]

    @classmethod
    def get_stoich_pc(cls, ph, pc, scs=None):
        """ThermochemicalSystem.get_stoich_pc(cls, ph, pc, scs=None)

        The stoichiometry of a constituent in the system components.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :param scs: None for all components in index order, or an iterable of component names or indexes
        :return: list of float
        """
        return _query_stoich_list(_stoichiometry_row(_loaded_phs()[ph]["pcs"][pc]), scs)

    @classmethod
    def get_stoich_pcs_in_ph(cls, ph, scs=None):
        """ThermochemicalSystem.get_stoich_pcs_in_ph(cls, ph, scs=None)

        The stoichiometries of the constituents of a phase, one row per constituent.

        :param ph: phase name or zero-based index
        :param scs: None for all components in index order, or an iterable of component names or indexes
        :return: list of lists of float
        """
        pcs = _loaded_phs()[ph]["pcs"]
        return [_query_stoich_list(_stoichiometry_row(pcs[i]), scs) for i in range(pcs["count"])]

    @classmethod
    def get_stoich_pcs(cls, scs=None):
        """ThermochemicalSystem.get_stoich_pcs(cls, scs=None)

        The stoichiometries of the constituents of all phases, one row per constituent, phase by phase.

        :param scs: None for all components in index order, or an iterable of component names or indexes
        :return: list of lists of float
        """
        return [_query_stoich_list(_stoichiometry_row(entry), scs) for _, entry in _all_constituents()]

    @classmethod
    def get_density_estimate_pc(cls, ph, pc):
        """ThermochemicalSystem.get_density_estimate_pc(cls, ph, pc)

        The estimated density of a constituent, 0.0 where no estimate can be made.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :return: float, g/cm3
        """
        return _loaded_phs()[ph]["pcs"][pc]["rho_estimated"]

    @classmethod
    def get_density_estimate_pcs_in_ph(cls, ph):
        """ThermochemicalSystem.get_density_estimate_pcs_in_ph(cls, ph)

        The estimated densities of the constituents of a phase in index order.

        :param ph: phase name or zero-based index
        :return: list of float, g/cm3
        """
        pcs = _loaded_phs()[ph]["pcs"]
        return [pcs[i]["rho_estimated"] for i in range(pcs["count"])]

    @classmethod
    def get_density_estimate_pcs(cls, scs=None):
        """ThermochemicalSystem.get_density_estimate_pcs(cls, scs=None)

        The estimated densities of the constituents of all phases, phase by phase.

        :param scs: accepted and not used
        :return: list of float, g/cm3
        """
        return [entry["rho_estimated"] for _, entry in _all_constituents()]

    @classmethod
    def get_y_sc_pc(cls, ph, pc, sc):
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
    def get_y_scs_pc(cls, ph, pc, scs=None):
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
    def get_y_sc_pcs_in_ph(cls, ph, sc):
        """ThermochemicalSystem.get_y_sc_pcs_in_ph(cls, ph, sc)

        The fraction of a system component in each constituent of a phase (see get_y_sc_pc).

        :param ph: phase name or zero-based index
        :param sc: system component name or zero-based index
        :return: list of float
        """
        count = _loaded_phs()[ph]["pcs"]["count"]
        return [cls.get_y_sc_pc(ph, i, sc) for i in range(count)]

    @classmethod
    def get_y_scs_pcs_in_ph(cls, ph, scs=None):
        """ThermochemicalSystem.get_y_scs_pcs_in_ph(cls, ph, scs=None)

        The fractions of system components in each constituent of a phase, one row per constituent.

        :param ph: phase name or zero-based index
        :param scs: None for all components in index order, or an iterable of component names or indexes
        :return: list of lists of float
        """
        count = _loaded_phs()[ph]["pcs"]["count"]
        return [cls.get_y_scs_pc(ph, i, scs) for i in range(count)]

    @classmethod
    def get_y_sc_pcs(cls, sc):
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
    def get_y_scs_pcs(cls, scs=None):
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
    def get_config_pc(cls, ph, pc):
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
    def get_config_pcs_in_ph(cls, ph):
        """ThermochemicalSystem.get_config_pcs_in_ph(cls, ph)

        The records of the constituents of a phase in index order.

        :param ph: phase name or zero-based index
        :return: list of PhaseConstituentConfig
        """
        count = _loaded_phs()[ph]["pcs"]["count"]
        return [cls.get_config_pc(ph, i) for i in range(count)]

    @classmethod
    def get_status_pc(cls, ph, pc):
        """ThermochemicalSystem.get_status_pc(cls, ph, pc)

        The current status of a constituent, read from the core.

        :param ph: phase name or zero-based index
        :param pc: constituent name or zero-based index within the phase
        :return: Status
        """
        phase = _loaded_phs()[ph]
        return qvb.tqgspc(phase["index"], phase["pcs"][pc]["index"])

    @classmethod
    def get_status_pcs_in_ph(cls, ph):
        """ThermochemicalSystem.get_status_pcs_in_ph(cls, ph)

        The current statuses of the constituents of a phase in index order, read from the core.

        :param ph: phase name or zero-based index
        :return: list of Status
        """
        phase = _loaded_phs()[ph]
        i_ph = phase["index"]
        return [qvb.tqgspc(i_ph, i) for i in range(phase["pcs"]["count"])]

    @classmethod
    def get_status_pcs(cls):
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
    def set_status_pc(cls, ph, pc, status):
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
    def set_status_pcs_in_ph(cls, ph, status):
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
    def set_status_pcs(cls, status):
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
    def _build_object_ph_pcs(cls, i_ph, ts):
        """ThermochemicalSystem._build_object_ph_pcs(cls, i_ph, ts)

        The constituent records of phase `i_ph` by name; a repeated name refuses the data-file.
        """
        phase = _loaded_phs()[i_ph]
        mapping = {}
        for j in range(phase["pcs"]["count"]):
            record = ThermochemicalSystem.get_config_pc(i_ph, j)
            if record.name in mapping:
                raise _duplicate_error("constituent", record.name, mapping[record.name].index, record.index,
                                       phase["name"])
            mapping[record.name] = record
        return mapping

    @classmethod
    def _build_object_phs(cls, ts):
        """ThermochemicalSystem._build_object_phs(cls, ts)

        The phase records by name, each with its constituents; a repeated name refuses the data-file.
        """
        phs_cache = _loaded_phs()
        mapping = {}
        for i in range(phs_cache["count"]):
            record = PhaseConfig(i, phs_cache[i]["name"], SolutionModel[phs_cache[i]["model"]])
            record.pcs.update(cls._build_object_ph_pcs(i, ts))
            if record.name in mapping:
                raise _duplicate_error("phase", record.name, mapping[record.name].index, i)
            mapping[record.name] = record
        return mapping

    @classmethod
    def _build_object_scs(cls, ts):
        """ThermochemicalSystem._build_object_scs(cls, ts)

        The system component records by name; a repeated name refuses the data-file.
        """
        scs_cache = _loaded_scs()
        mapping = {}
        for i in range(scs_cache["count"]):
            record = SystemComponentConfig(i, scs_cache[i]["name"], scs_cache[i]["mm"])
            if record.name in mapping:
                raise _duplicate_error("system component", record.name, mapping[record.name].index, i)
            mapping[record.name] = record
        return mapping

    @classmethod
    def _build_object(cls):
        """ThermochemicalSystem._build_object(cls)

        A new record of the loaded system from the caches, or None while no data-file is loaded.
        """
        if cls.current_file_path is None:
            return None
        record = ThermochemicalSystemConfig(cls.current_file_path, None, Units.get())
        record.scs.update(cls._build_object_scs(record))
        record.phs.update(cls._build_object_phs(record))
        return record

    @classmethod
    def _update(cls):
        """ThermochemicalSystem._update(cls)

        Rebuild the caches and the system record after a load or a change of units.
        """
        cls._build_cache()
        cls.ts = cls._build_object()

    @classmethod
    def get_object(cls):
        """ThermochemicalSystem.get_object(cls)

        The record of the loaded system as the last rebuild made it (not a copy), or None.

        :return: ThermochemicalSystemConfig or None
        """
        return cls.ts


def _all_constituents():
    """(phase entry, constituent entry) of every constituent, phases and constituents in index order."""
    phs_cache = _loaded_phs()
    pairs = []
    for i_ph in range(phs_cache["count"]):
        phase = phs_cache[i_ph]
        pcs = phase["pcs"]
        pairs.extend((phase, pcs[i_pc]) for i_pc in range(pcs["count"]))
    return pairs


def _stoichiometry_row(entry):
    """A constituent's coefficients in the system components, in component index order, as a new list."""
    return [entry["stoich"][j] for j in range(_loaded_scs()["count"])]


def _renamed(new_name, old_name):
    """The warning text of a deprecated method name."""
    return "This function is renamed to `%s`. `%s` will be removed in a future version." % (new_name, old_name)


def _target_phase_index(ph):
    """Zero-based index of phase `ph` (name or index) for a target; UnknownNameError when unknown."""
    try:
        return _loaded_phs()[ph]["index"]
    except KeyError:
        raise _unknown_ph(ph) from None


def _target_constituent_indexes(ph, pc):
    """Zero-based phase and constituent indexes of constituent `pc` of phase `ph` for a target."""
    i_ph = _target_phase_index(ph)
    try:
        i_pc = _loaded_phs()[ph]["pcs"][pc]["index"]
    except KeyError:
        raise _unknown_pc(ph, pc) from None
    return i_ph, i_pc


def _check_keywords(method_name, kwargs, target):
    """Refuses keywords that `target`, to which `method_name` passes them on, does not take."""
    if not kwargs:
        return
    parameters = inspect.signature(target).parameters.values()
    if any(parameter.kind is inspect.Parameter.VAR_KEYWORD for parameter in parameters):
        return
    accepted = {
        parameter.name for parameter in parameters
        if parameter.kind in (inspect.Parameter.POSITIONAL_OR_KEYWORD, inspect.Parameter.KEYWORD_ONLY)
    }
    for name in kwargs:
        if name not in accepted:
            raise TypeError(
                "%s() got an unexpected keyword argument '%s' (it passes on only %s)"
                % (method_name, name, ", ".join(sorted(accepted)))
            )


def _refuse_nan(value, name):
    """A NaN limit or guess would reach the core as a value that fails every test: refuse it by name."""
    if isinstance(value, numbers.Real) and isnan(value):
        raise ValueError("%s is NaN; a number is required" % name)
    return value


def _check_list(value, name):
    """Refuses anything but an exact list or None, as a compiled list parameter does."""
    if value is not None and type(value) is not list:
        raise TypeError("Argument '%s' has incorrect type (expected list, got %s)" % (name, type(value).__name__))


def _stream_amounts_removed():
    """The core's streams hold no amounts any more: neither their records of what friendly stored
    nor the volume sums of the streams added may still count them."""
    _streams.amounts_removed()
    _sum_stream_volumes(StreamCalculation)


# Condition number that removes every condition and the target and leaves the interface
# settings alone; the other negative numbers reset those too.
_REMOVE_ALL_AND_TARGET = -2


class EquilibriumCalculationBase(metaclass=_StaticClass, generated=_result_getters()):
    """What every calculation shares: conditions, result getters, listing capture and the result record.

    A static class, used through its subclasses without instances.
    """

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
    def remove_eq_condition(cls, number):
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
    def remove_eq_conditions_IA(cls):
        """EquilibriumCalculationBase.remove_eq_conditions_IA(cls)

        Remove every incoming amount, chemical potential and activity condition; the system-level
        conditions and the target stay.

        :return: None
        """
        qvb.tqremc(0)
        _stream_amounts_removed()

    @classmethod
    def remove_eq_conditions_all(cls):
        """EquilibriumCalculationBase.remove_eq_conditions_all(cls)

        Remove every condition of the condition list and the target.

        :return: None
        """
        qvb.tqremc(_REMOVE_ALL_AND_TARGET)
        _stream_amounts_removed()

    @classmethod
    def _set_eq_condition_sys(cls, variable, value):
        """EquilibriumCalculationBase._set_eq_condition_sys(cls, variable, value)

        Set a condition on the whole system and return the core's condition number.
        """
        value = _real(value)
        number = qvb.tqsetc(variable, -1, -1, value)
        _streams.remember_condition(variable, value)
        return number

    @classmethod
    def set_eq_P(cls, value):
        """EquilibriumCalculationBase.set_eq_P(cls, value)

        Set the pressure of the system for the next calculation, in the current unit.

        :param value: the value (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_sys(ConditionVariable.P, value)

    @classmethod
    def set_eq_VT(cls, value):
        """EquilibriumCalculationBase.set_eq_VT(cls, value)

        Set the total volume of the system for the next calculation, in the current unit.

        :param value: the value (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_sys(ConditionVariable.VT, value)

    @classmethod
    def set_eq_T(cls, value):
        """EquilibriumCalculationBase.set_eq_T(cls, value)

        Set the temperature of the system for the next calculation, in the current unit.

        :param value: the value (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_sys(ConditionVariable.T, value)

    @classmethod
    def set_eq_Cp(cls, value):
        """EquilibriumCalculationBase.set_eq_Cp(cls, value)

        Set the heat capacity of the system for the next calculation, in the current unit.

        :param value: the value (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_sys(ConditionVariable.CP, value)

    @classmethod
    def set_eq_H(cls, value):
        """EquilibriumCalculationBase.set_eq_H(cls, value)

        Set the enthalpy of the system for the next calculation, in the current unit.

        :param value: the value (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_sys(ConditionVariable.H, value)

    @classmethod
    def set_eq_S(cls, value):
        """EquilibriumCalculationBase.set_eq_S(cls, value)

        Set the entropy of the system for the next calculation, in the current unit.

        :param value: the value (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_sys(ConditionVariable.S, value)

    @classmethod
    def set_eq_G(cls, value):
        """EquilibriumCalculationBase.set_eq_G(cls, value)

        Set the Gibbs energy of the system for the next calculation, in the current unit.

        :param value: the value (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_sys(ConditionVariable.G, value)

    @classmethod
    def set_eq_V(cls, value):
        """EquilibriumCalculationBase.set_eq_V(cls, value)

        Set the volume of the system for the next calculation, in the current unit.

        :param value: the value (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_sys(ConditionVariable.V, value)

    @classmethod
    def _set_eq_condition_ph(cls, variable, ph, value):
        """EquilibriumCalculationBase._set_eq_condition_ph(cls, variable, ph, value)

        Set a condition on one phase (as the target of the next calculation) and return the
        core's condition number.
        """
        value = _real(value)
        if type(variable) is not ConditionVariable:
            raise TypeError("Invalid variable type. ConditionVariable expected.")
        index = _loaded_phs()[ph]["index"]
        return qvb.tqsetc(variable, index, -2, value)

    @classmethod
    def set_eq_A_ph(cls, ph, value):
        """EquilibriumCalculationBase.set_eq_A_ph(cls, ph, value)

        Set the amount of one phase as the target of the next calculation.

        :param ph: phase name or zero-based index
        :param value: the value (float), in the current unit
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_ph(ConditionVariable.A, ph, value)

    @classmethod
    def set_eq_Cp_ph(cls, ph, value):
        """EquilibriumCalculationBase.set_eq_Cp_ph(cls, ph, value)

        Set the heat capacity of one phase as the target of the next calculation.

        :param ph: phase name or zero-based index
        :param value: the value (float), in the current unit
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_ph(ConditionVariable.CP, ph, value)

    @classmethod
    def set_eq_H_ph(cls, ph, value):
        """EquilibriumCalculationBase.set_eq_H_ph(cls, ph, value)

        Set the enthalpy of one phase as the target of the next calculation.

        :param ph: phase name or zero-based index
        :param value: the value (float), in the current unit
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_ph(ConditionVariable.H, ph, value)

    @classmethod
    def set_eq_S_ph(cls, ph, value):
        """EquilibriumCalculationBase.set_eq_S_ph(cls, ph, value)

        Set the entropy of one phase as the target of the next calculation.

        :param ph: phase name or zero-based index
        :param value: the value (float), in the current unit
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_ph(ConditionVariable.S, ph, value)

    @classmethod
    def set_eq_G_ph(cls, ph, value):
        """EquilibriumCalculationBase.set_eq_G_ph(cls, ph, value)

        Set the Gibbs energy of one phase as the target of the next calculation.

        :param ph: phase name or zero-based index
        :param value: the value (float), in the current unit
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_ph(ConditionVariable.G, ph, value)

    @classmethod
    def set_eq_V_ph(cls, ph, value):
        """EquilibriumCalculationBase.set_eq_V_ph(cls, ph, value)

        Set the volume of one phase as the target of the next calculation.

        :param ph: phase name or zero-based index
        :param value: the value (float), in the current unit
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_ph(ConditionVariable.V, ph, value)

    # ---- timing ----------------------------------------------------------------------------

    @classmethod
    def _start_calc(cls):
        """EquilibriumCalculationBase._start_calc(cls)

        Record the start of a calculation on the class it is called on.
        """
        cls.t_start = time.time()
        cls.t_end = None
        cls.dt = None

    @classmethod
    def _end_calc(cls):
        """EquilibriumCalculationBase._end_calc(cls)

        Record the end of a calculation and its duration on the class it is called on.
        """
        cls.t_end = time.time()
        cls.dt = cls.t_end - cls.t_start

    # ---- listing capture -------------------------------------------------------------------

    _list_to_file = _capture._list_to_file
    _list_back = _capture._list_back
    get_str_inputs = _capture.get_str_inputs

    # ---- result records ----------------------------------------------------------------------

    _get_result_ph_pcs = _results._get_result_ph_pcs
    _get_result_ph_scs = _results._get_result_ph_scs
    _get_result_phs = _results._get_result_phs
    _get_result_scs = _results._get_result_scs

    @classmethod
    def get_result_object(cls, result_type=EquilibriumCalculationResult, error=False):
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
            units=Units.get(), ts_md5=ThermochemicalSystem.current_file_md5, t_start=t_start, t_end=t_end, dt=cls.dt
        )
        if error:
            record.error = get_error_info_dict()
        else:
            record.P = qvb.tqgetr(ResultVariable.P)
            record.T = qvb.tqgetr(ResultVariable.T)
            record.A = qvb.tqgetr(ResultVariable.A)
            record.CpM = qvb.tqgetr(ResultVariable.CPM)
            record.HM = qvb.tqgetr(ResultVariable.HM)
            record.SM = qvb.tqgetr(ResultVariable.SM)
            record.GM = qvb.tqgetr(ResultVariable.GM)
            record.VM = qvb.tqgetr(ResultVariable.VM)
            record.Cp = qvb.tqgetr(ResultVariable.CP)
            record.H = qvb.tqgetr(ResultVariable.H)
            record.S = qvb.tqgetr(ResultVariable.S)
            record.G = qvb.tqgetr(ResultVariable.G)
            record.V = qvb.tqgetr(ResultVariable.V)
            record.scs.update(cls._get_result_scs())
            record.phs.update(cls._get_result_phs())
            if len(record.phs) > 0:
                (record.V, record.V_estimated, record.rho, record.rho_estimated,
                 record.is_rho_estimated) = calculate_aggregate_Vs_rhos(list(record.phs.values()))
                A_mol = _amount_in_mol(lambda: qvb.tqgetr(ResultVariable.A))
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

    @classmethod
    def _set_eq_condition_sc(cls, variable, sc, value):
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
        return qvb.tqsetc(variable, -1, index, value)

    @classmethod
    def set_IA_sc(cls, sc, value):
        """AbsoluteEquilibriumCalculationBase.set_IA_sc(cls, sc, value)

        Set the incoming amount of a system component.

        :param sc: system-component name or zero-based index
        :param value: amount in the current amount unit (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_sc(ConditionVariable.IA, sc, value)

    @classmethod
    def set_IA_cfs(cls, cfs, values):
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
        totals = {name: 0 for name in ThermochemicalSystem.get_name_scs()}
        result = [0] * len(totals)
        for formula, amount in zip(cfs, values):
            record = ChemicalFormulaIncomingAmountState(formula, amount)
            if amount == 0.0:
                continue
            for element in record.scs_A:
                if element not in totals:
                    raise UnknownNameError(element, "The formula %r names %s, which is not a system "
                                           "component (%s)" % (formula, element, ", ".join(totals)))
            factors = [1.0] * len(record.scs_A)
            if Units.get_A_unit() != AmountUnit.mol:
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
    def set_eq_AC_sc(cls, sc, value):
        """AbsoluteEquilibriumCalculationBase.set_eq_AC_sc(cls, sc, value)

        Set the activity of a system component.

        :param sc: system-component name or zero-based index
        :param value: activity (float)
        :return: the condition number (int)
        """
        value = _real(value)
        return cls._set_eq_condition_sc(ConditionVariable.AC, sc, value)

    @classmethod
    def _set_eq_condition_pc(cls, variable, ph, pc, value):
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
        return qvb.tqsetc(variable, i_ph, i_pc, value)

    @classmethod
    def set_IA_pc(cls, ph, pc, value):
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
    def set_eq_AC_pc(cls, ph, pc, value):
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
    def set_eq_MU_pc(cls, ph, pc, value):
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
    def _get_result_IAs(cls):
        """AbsoluteEquilibriumCalculationBase._get_result_IAs(cls)

        The incoming amounts in force that are above 0: those of phase constituents first
        (phases and constituents in index order), then those of system components.
        """
        result = []
        for i in range(_loaded_phs()["count"]):
            ph_name = _loaded_phs()[i]["name"]
            for j in range(_loaded_phs()[i]["pcs"]["count"]):
                A = qvb.tqgetr(ResultVariable.IA, i, j)
                if A > 0.0:
                    pc_name = _loaded_phs()[i]["pcs"][j]["name"]
                    result.append(PhaseConstituentIncomingAmountState(ph_name, pc_name, A))
        for k in range(_loaded_scs()["count"]):
            sc_name = _loaded_scs()[k]["name"]
            A = qvb.tqgetr(ResultVariable.IA, -1, k)
            if A > 0.0:
                result.append(SystemComponentIncomingAmountState(sc_name, A))
        return result

    @classmethod
    def get_result_object(cls, result_type=EquilibriumCalculationResult, error=False):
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
            record.V = qvb.tqgetr(ResultVariable.V)
        record.IAs.extend(cls._get_result_IAs())
        return record


class EquilibriumCalculation(AbsoluteEquilibriumCalculationBase):
    """Equilibrium and target calculations at given conditions: a static class, used without instances."""

    @classmethod
    def set_tg_formation_of_ph(cls, ph):
        """Deprecated name of set_target_formation_of_ph."""
        warnings.warn(_renamed("set_target_formation_of_ph", "set_tg_formation_of_ph"), DeprecationWarning, stacklevel=3)
        cls.set_target_formation_of_ph(ph)

    @classmethod
    def set_tg_precipitation_from_ph(cls, ph):
        """Deprecated name of set_target_precipitation_from_ph."""
        warnings.warn(_renamed("set_target_precipitation_from_ph", "set_tg_precipitation_from_ph"), DeprecationWarning, stacklevel=3)
        cls.set_target_precipitation_from_ph(ph)

    @classmethod
    def set_tg_AC_pc(cls, ph, pc, value):
        """Deprecated name of set_target_AC_pc."""
        value = _real(value)
        warnings.warn(_renamed("set_target_AC_pc", "set_tg_AC_pc"), DeprecationWarning, stacklevel=3)
        cls.set_target_AC_pc(ph, pc, value)

    @classmethod
    def set_tg_XT_pc(cls, ph, pc, value):
        """Deprecated name of set_target_XT_pc."""
        value = _real(value)
        warnings.warn(_renamed("set_target_XT_pc", "set_tg_XT_pc"), DeprecationWarning, stacklevel=3)
        cls.set_target_XT_pc(ph, pc, value)

    @classmethod
    def set_tg_XT_sc_in_ph(cls, sc, ph, value):
        """Deprecated name of set_target_XT_sc_in_ph."""
        value = _real(value)
        warnings.warn(_renamed("set_target_XT_sc_in_ph", "set_tg_XT_sc_in_ph"), DeprecationWarning, stacklevel=3)
        cls.set_target_XT_sc_in_ph(sc, ph, value)

    @classmethod
    def set_target_formation_of_ph(cls, ph):
        """EquilibriumCalculation.set_target_formation_of_ph(cls, ph)

        Target of the next target calculation: phase `ph` (name or zero-based index) forms.
        """
        qvb.tqsetc(ConditionVariable.A, _target_phase_index(ph), -1, 0.0)

    @classmethod
    def set_target_precipitation_from_ph(cls, ph):
        """EquilibriumCalculation.set_target_precipitation_from_ph(cls, ph)

        Target of the next target calculation: a further phase precipitates from phase `ph`.
        """
        qvb.tqsetc(ConditionVariable.A, _target_phase_index(ph), -1, -1.0)

    @classmethod
    def set_target_AC_pc(cls, ph, pc, value):
        """EquilibriumCalculation.set_target_AC_pc(cls, ph, pc, value)

        Target of the next target calculation: constituent `pc` of phase `ph` reaches activity `value`.
        """
        value = _real(value)
        i_ph, i_pc = _target_constituent_indexes(ph, pc)
        qvb.tqsetc(ConditionVariable.AT, i_ph, i_pc, value)

    @classmethod
    def set_target_XT_pc(cls, ph, pc, value):
        """EquilibriumCalculation.set_target_XT_pc(cls, ph, pc, value)

        Target of the next target calculation: constituent `pc` of phase `ph` reaches mole fraction `value`.
        """
        value = _real(value)
        i_ph, i_pc = _target_constituent_indexes(ph, pc)
        qvb.tqsetc(ConditionVariable.XT, i_ph, i_pc, value)

    @classmethod
    def set_target_XT_sc_in_ph(cls, sc, ph, value):
        """EquilibriumCalculation.set_target_XT_sc_in_ph(cls, sc, ph, value)

        Target of the next target calculation: system component `sc` reaches mole fraction `value`
        in phase `ph`.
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
    def calculate_eq(cls, print_results=False, estimate=False, return_result=False, **kwargs):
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
    def _calculate_eq(cls, variable, guess, print_results):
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
        return qvb.tqgetr(ResultVariable[variable.name], -1, -1)

    @classmethod
    def calculate_eq_P(cls, P_guess, print_results=False):
        """EquilibriumCalculation.calculate_eq_P(cls, P_guess, print_results=False)

        Find the pressure at which the target holds, starting from `P_guess` (current pressure unit).
        """
        cls._start_calc()
        value = cls._calculate_eq(TargetVariable.P, P_guess, print_results)
        cls._end_calc()
        return value

    @classmethod
    def calculate_eq_V(cls, V_guess, print_results=False):
        """EquilibriumCalculation.calculate_eq_V(cls, V_guess, print_results=False)

        Find the volume at which the target holds, starting from `V_guess` (current volume unit).
        """
        cls._start_calc()
        value = cls._calculate_eq(TargetVariable.V, V_guess, print_results)
        cls._end_calc()
        return value

    @classmethod
    def calculate_eq_T(cls, T_guess, print_results=False):
        """EquilibriumCalculation.calculate_eq_T(cls, T_guess, print_results=False)

        Find the temperature at which the target holds, starting from `T_guess` (current temperature unit).
        """
        cls._start_calc()
        value = cls._calculate_eq(TargetVariable.T, T_guess, print_results)
        cls._end_calc()
        return value

    @classmethod
    def calculate_eq_IA(cls, IA_ranges, print_results=False):
        """EquilibriumCalculation.calculate_eq_IA(cls, IA_ranges, print_results=False)

        Find incoming amounts of phase constituents, each within its (ph, pc, start, end) range, at
        which the target holds; returns a list of (ph, pc, amount) in the current amount unit.
        """
        if type(IA_ranges) is not list:
            raise TypeError(
                "Argument 'IA_ranges' has incorrect type (expected list, got %s)" % type(IA_ranges).__name__
            )
        for i, (_ph, _pc, start, end) in enumerate(IA_ranges):
            _refuse_nan(start, "the start of IA_ranges[%d]" % i)
            _refuse_nan(end, "the end of IA_ranges[%d]" % i)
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
            found.append((ph, pc, qvb.tqgetr(ResultVariable.IA, i_ph, i_pc)))
        cls._end_calc()
        return found


def _map_range(item, i):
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
    IA_range = namedtuple("IA_range", ["ph", "pc", "start", "end"])

    @classmethod
    def _calculate_ph_txs(cls, var_first, var_next, val_min, val_max, print_results):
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
    def calculate_ph_txs_T(cls, T_min, T_max, print_results=False):
        """PhaseMapCalculation.calculate_ph_txs_T(cls, T_min, T_max, print_results=False)

        Map the phase boundaries between two temperatures (current unit); records sorted by T.
        """
        T_min = _refuse_nan(_real(T_min), "T_min")
        T_max = _refuse_nan(_real(T_max), "T_max")
        cls._start_calc()
        records = cls._calculate_ph_txs(PhaseMapVariable.TF, PhaseMapVariable.TN, T_min, T_max, bool(print_results))
        records.sort(key=lambda record: record.T)
        cls._end_calc()
        return records

    @classmethod
    def calculate_ph_txs_P(cls, P_min, P_max, print_results=False):
        """PhaseMapCalculation.calculate_ph_txs_P(cls, P_min, P_max, print_results=False)

        Map the phase boundaries between two pressures (current unit); records sorted by P.
        """
        P_min = _refuse_nan(_real(P_min), "P_min")
        P_max = _refuse_nan(_real(P_max), "P_max")
        cls._start_calc()
        records = cls._calculate_ph_txs(PhaseMapVariable.PF, PhaseMapVariable.PN, P_min, P_max, bool(print_results))
        records.sort(key=lambda record: record.P)
        cls._end_calc()
        return records

    @classmethod
    def calculate_ph_txs_IA(cls, IA_ranges, print_results=False):
        """PhaseMapCalculation.calculate_ph_txs_IA(cls, IA_ranges, print_results=False)

        Map the phase boundaries along incoming amounts, each IA_range from its start to its end;
        records in the order calculated, the end point last.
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


def _set_back(action):
    """Sets a value back after a failure; a refusal then must not hide the failure itself."""
    try:
        action()
    except QuorvinError:
        pass


def _check_str(value, name):
    """Refuses anything but an exact str or None, as a compiled str parameter does."""
    if value is not None and type(value) is not str:
        raise TypeError("Argument '%s' has incorrect type (expected str, got %s)" % (name, type(value).__name__))


def _system_total(per_amount, message):
    """A total of the equilibrium system: its value per amount times the amount, after the warning
    that the getter's meaning changed."""
    warnings.warn(message, DeprecationWarning, stacklevel=4)
    value = qvb.tqgetr(per_amount, -1, -1)
    return value * qvb.tqgetr(ResultVariable.A, -1, -1)


def _changed_meaning(total, difference, getter):
    return (
        "This function will always give the system %s. The previous behavior, the difference in %s, can be "
        "accessed using `%s`." % (total, difference, getter)
    )


def _sum_stream_volumes(cls):
    """Sets `V_ini` and `V_estimated_ini` of `cls` to the volumes of the streams added since the
    sums last started afresh, each stream once."""
    volumes = _streams.core_streams.volumes.values()
    cls.V_ini = sum(V for V, V_estimated in volumes)
    cls.V_estimated_ini = sum(V_estimated for V, V_estimated in volumes)


_INVALID_CALCULATION = (
    ". Must be one of:"
    "\n                `StreamCalculation.calculate_eq`,"
    "\n                `StreamCalculation.calculate_eq_IA`,"
    "\n                `StreamCalculation.calculate_eq_P`,"
    "\n                `StreamCalculation.calculate_eq_T`,"
    "\n                `StreamCalculation.calculate_eq_V`."
)


class StreamCalculation(EquilibriumCalculationBase):
    result_type = StreamCalculationResult
    streams: dict[str, StreamState] = {}
    V_ini = 0.0
    V_estimated_ini = 0.0
    is_calculated = False

    # ---- totals and changes of the equilibrium system ---------------------------------------

    @classmethod
    def get_eq_V(cls):
        """StreamCalculation.get_eq_V(cls)

        The volume of the equilibrium system (current units); `get_eq_dV` gives the change.
        """
        return _system_total(ResultVariable.VM, _changed_meaning("volume", "volume", "get_eq_dV"))

    @classmethod
    def get_eq_dV(cls):
        """StreamCalculation.get_eq_dV(cls)

        The volume change from the incoming streams to the equilibrium (current volume unit).
        """
        return qvb.tqgetr(ResultVariable.V, -1, -1)

    @classmethod
    def get_eq_G(cls):
        """StreamCalculation.get_eq_G(cls)

        The Gibbs energy of the equilibrium system (current units); `get_eq_dG` gives the change.
        """
        return _system_total(ResultVariable.GM, _changed_meaning("total gibbs energy", "gibbs energy", "get_eq_dG"))

    @classmethod
    def get_eq_dG(cls):
        """StreamCalculation.get_eq_dG(cls)

        The Gibbs-energy change from the incoming streams to the equilibrium (current energy unit).
        """
        return qvb.tqgetr(ResultVariable.G, -1, -1)

    @classmethod
    def get_eq_S(cls):
        """StreamCalculation.get_eq_S(cls)

        The entropy of the equilibrium system (current units); `get_eq_dS` gives the change.
        """
        return _system_total(ResultVariable.SM, _changed_meaning("total entropy", "entropy", "get_eq_dS"))

    @classmethod
    def get_eq_dS(cls):
        """StreamCalculation.get_eq_dS(cls)

        The entropy change from the incoming streams to the equilibrium (current units).
        """
        return qvb.tqgetr(ResultVariable.S, -1, -1)

    @classmethod
    def get_eq_H(cls):
        """StreamCalculation.get_eq_H(cls)

        The enthalpy of the equilibrium system (current units); `get_eq_dH` gives the change.
        """
        return _system_total(ResultVariable.HM, _changed_meaning("total enthalpy", "enthalpy", "get_eq_dH"))

    @classmethod
    def get_eq_dH(cls):
        """StreamCalculation.get_eq_dH(cls)

        The enthalpy change from the incoming streams to the equilibrium: the heat of reaction.
        """
        return qvb.tqgetr(ResultVariable.H, -1, -1)

    @classmethod
    def get_eq_Cp(cls):
        """StreamCalculation.get_eq_Cp(cls)

        The heat capacity of the equilibrium system (current units); `get_eq_dCp` gives the change.
        """
        return _system_total(
            ResultVariable.CPM, _changed_meaning("total heat capacity", "heat capacity", "get_eq_dCp")
        )

    @classmethod
    def get_eq_dCp(cls):
        """StreamCalculation.get_eq_dCp(cls)

        The heat-capacity change from the incoming streams to the equilibrium (current units).
        """
        return qvb.tqgetr(ResultVariable.CP, -1, -1)

    # ---- the life of a stream -------------------------------------------------------------------

    @classmethod
    def create_st(cls, name, T, P):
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
            _sum_stream_volumes(cls)
        cls.streams[name] = StreamState(name, T, P, Units.get())

    @classmethod
    def create_stream_from_complex_formulas(cls, name, cfs, amounts, T=800.0, P=1.0, units={}):  # noqa: B006 (only read)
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
    def create_st_cfs(cls, name, cfs, amounts, T=800.0, P=1.0, units={}):  # noqa: B006 (only read)
        """StreamCalculation.create_st_cfs(cls, name, cfs, amounts, T=800.0, P=1.0, units={})

        Short form of `create_stream_from_complex_formulas`.
        """
        return cls.create_stream_from_complex_formulas(name, cfs, amounts, T, P, units)

    @classmethod
    def remove_st(cls, st):
        """StreamCalculation.remove_st(cls, st)

        Remove stream `st` and its amounts from the core and its record from `streams`.
        """
        _check_str(st, "st")
        qvb.tqstrm(st)
        _streams.core_streams.amounts.pop(st, None)
        if _streams.core_streams.volumes.pop(st, None) is not None:
            _sum_stream_volumes(cls)
        del cls.streams[st]

    @classmethod
    def remove_sts(cls):
        """StreamCalculation.remove_sts(cls)

        Remove every stream and every condition from the core, and every record from `streams`.
        """
        qvb.tqstrm("")
        _streams.amounts_removed()
        _sum_stream_volumes(cls)
        cls.streams.clear()

    # ---- amounts and conditions --------------------------------------------------------------

    @classmethod
    def _set_eq_condition_sys(cls, variable, value):
        """StreamCalculation._set_eq_condition_sys(cls, variable, value)

        Set a condition on the whole system for the next stream calculation.
        """
        value = _real(value)
        if type(variable) is not ConditionVariable:
            raise TypeError("Invalid variable type. ConditionVariable expected.")
        result = qvb.tqstec(variable, -1, value)
        _streams.remember_condition(variable, value)
        return result

    @classmethod
    def _set_eq_condition_ph(cls, variable, ph, value):
        """StreamCalculation._set_eq_condition_ph(cls, variable, ph, value)

        Set a condition on phase `ph` (name or zero-based index) for the next stream calculation.
        """
        value = _real(value)
        if type(variable) is not ConditionVariable:
            raise TypeError("Invalid variable type. ConditionVariable expected.")
        i_ph = _loaded_phs()[ph]["index"]
        return qvb.tqstec(variable, i_ph, value)

    @classmethod
    def set_IA_pc(cls, name, ph, pc, value):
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
    def set_st(cls, stream, name=None, A=-1.0):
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
            name = stream.name
        multiplier = 1.0 if A == -1.0 else A / stream.A
        cls.create_st(name, stream.T, stream.P)
        V = 0.0
        V_estimated = 0.0
        A_unit = qvb.tqgsu(Quantity.Amount)
        V_unit = qvb.tqgsu(Quantity.Volume)
        T_unit = qvb.tqgsu(Quantity.Temperature)
        V_conversion = cls._to_cm3[V_unit]
        A_conversion = cls._to_g[A_unit]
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
                    A_g = amount * A_conversion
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
        _sum_stream_volumes(cls)

    # ---- targets and runs ---------------------------------------------------------------------

    @classmethod
    def _set_target_ph(cls, ph, value):
        """StreamCalculation._set_target_ph(cls, ph, value)

        Set the target of phase `ph` for the next stream target calculation: 0.0 its formation,
        -1.0 precipitation from it.
        """
        value = _real(value)
        i_ph = _loaded_phs()[ph]["index"]
        qvb.tqstec(ConditionVariable.A, i_ph, value)

    @classmethod
    def set_tg_formation_of_ph(cls, ph):
        """Deprecated name of set_target_formation_of_ph."""
        warnings.warn(_renamed("set_target_formation_of_ph", "set_tg_formation_of_ph"), DeprecationWarning, stacklevel=3)
        return cls.set_target_formation_of_ph(ph)

    @classmethod
    def set_tg_precipitation_from_ph(cls, ph):
        """Deprecated name of set_target_precipitation_from_ph."""
        warnings.warn(_renamed("set_target_precipitation_from_ph", "set_tg_precipitation_from_ph"), DeprecationWarning, stacklevel=3)
        return cls.set_target_precipitation_from_ph(ph)

    @classmethod
    def set_target_formation_of_ph(cls, ph):
        """StreamCalculation.set_target_formation_of_ph(cls, ph)

        Target of the next stream target calculation: phase `ph` (name or zero-based index) forms.
        """
        return cls._set_target_ph(ph, 0.0)

    @classmethod
    def set_target_precipitation_from_ph(cls, ph):
        """StreamCalculation.set_target_precipitation_from_ph(cls, ph)

        Target of the next stream target calculation: a further phase precipitates from phase `ph`.
        """
        return cls._set_target_ph(ph, -1.0)

    @classmethod
    def calculate_eq(cls, print_results=False, estimate=False, return_result=False, **kwargs):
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
    def _calculate_eq(cls, variable, guess, print_results):
        """StreamCalculation._calculate_eq(cls, variable, guess, print_results)

        One target calculation that adjusts `variable` (TargetVariable P, V or T) from `guess`;
        returns the value found.
        """
        return EquilibriumCalculation._calculate_eq(variable, guess, print_results)

    @classmethod
    def calculate_eq_P(cls, P_guess, print_results=False):
        """StreamCalculation.calculate_eq_P(cls, P_guess, print_results=False)

        Find the pressure at which the target holds, starting from `P_guess` (current unit).
        """
        cls._start_calc()
        EquilibriumCalculation._calculate_eq(TargetVariable.P, P_guess, print_results)
        cls._end_calc()
        cls.is_calculated = True

    @classmethod
    def calculate_eq_V(cls, V_guess, print_results=False):
        """StreamCalculation.calculate_eq_V(cls, V_guess, print_results=False)

        Find the volume at which the target holds, starting from `V_guess` (current unit).
        """
        cls._start_calc()
        EquilibriumCalculation._calculate_eq(TargetVariable.V, V_guess, print_results)
        cls._end_calc()
        cls.is_calculated = True

    @classmethod
    def calculate_eq_T(cls, T_guess, print_results=False):
        """StreamCalculation.calculate_eq_T(cls, T_guess, print_results=False)

        Find the temperature at which the target holds, starting from `T_guess` (current unit);
        the diathermal and adiabatic reactions search their temperature with it.
        """
        cls._start_calc()
        EquilibriumCalculation._calculate_eq(TargetVariable.T, T_guess, print_results)
        cls._end_calc()
        cls.is_calculated = True

    @classmethod
    def calculate_eq_IA(cls, IA_ranges, print_results=False):
        """StreamCalculation.calculate_eq_IA(cls, IA_ranges, print_results=False)

        Find incoming amounts of phase constituents, each within its (ph, pc, start, end) range,
        at which the target holds; read them afterwards from the results.
        """
        if type(IA_ranges) is not list:
            raise TypeError(
                "Argument 'IA_ranges' has incorrect type (expected list, got %s)" % type(IA_ranges).__name__
            )
        for i, (_ph, _pc, start, end) in enumerate(IA_ranges):
            _refuse_nan(start, "the start of IA_ranges[%d]" % i)
            _refuse_nan(end, "the end of IA_ranges[%d]" % i)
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

    # ---- properties of streams --------------------------------------------------------------

    @classmethod
    def get_st_Cp(cls, name):
        """StreamCalculation.get_st_Cp(cls, name)

        The heat capacity of stream `name` at its own temperature and pressure (current units).
        """
        _check_str(name, "name")
        return qvb.tqstxp(name, StreamVariable.CP)

    @classmethod
    def get_st_H(cls, name):
        """StreamCalculation.get_st_H(cls, name)

        The enthalpy of stream `name` at its own temperature and pressure (current units).
        """
        _check_str(name, "name")
        return qvb.tqstxp(name, StreamVariable.H)

    @classmethod
    def get_st_S(cls, name):
        """StreamCalculation.get_st_S(cls, name)

        The entropy of stream `name` at its own temperature and pressure (current units).
        """
        _check_str(name, "name")
        return qvb.tqstxp(name, StreamVariable.S)

    @classmethod
    def get_st_G(cls, name):
        """StreamCalculation.get_st_G(cls, name)

        The Gibbs energy of stream `name` at its own temperature and pressure (current units).
        """
        _check_str(name, "name")
        return qvb.tqstxp(name, StreamVariable.G)

    @classmethod
    def get_st_V(cls, name):
        """StreamCalculation.get_st_V(cls, name)

        The volume of stream `name` at its own temperature and pressure (current units).
        """
        _check_str(name, "name")
        return qvb.tqstxp(name, StreamVariable.V)

    # ---- the result record ------------------------------------------------------------------

    @classmethod
    def get_result_object(cls, stream_extensive_properties=False, error=False):
        """StreamCalculation.get_result_object(cls, stream_extensive_properties=False, error=False)

        The record of the last stream calculation: the equilibrium record with the system's
        extensive properties as totals, the changes from the incoming streams (dCp, dH, dS, dG,
        dV, dV_estimated) and the stream records.

        :param stream_extensive_properties: true to write Cp, H, S, G, V onto every stream record
        :param error: true for an error record
        :return: the StreamCalculationResult
        """
        error = bool(error)
        record = super().get_result_object(result_type=StreamCalculationResult, error=error)
        if not error:
            A_mol = _amount_in_mol(lambda: qvb.tqgetr(ResultVariable.A))
            record.Cp = record.CpM * record.A
            record.H = record.HM * record.A
            record.S = record.SM * record.A
            record.G = record.GM * record.A
            record.V = record.VM * A_mol
            if record.VM_estimated is not None:
                record.V_estimated = record.VM_estimated * A_mol
            record.dCp = qvb.tqgetr(ResultVariable.CP)
            record.dH = qvb.tqgetr(ResultVariable.H)
            record.dS = qvb.tqgetr(ResultVariable.S)
            record.dG = qvb.tqgetr(ResultVariable.G)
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
    def stream_reaction_result(cls, streams, T=800.0, P=1.0):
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
    def reaction(cls, streams, setters, calculate=None, **kwargs):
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
    def reaction_isothermal(cls, streams, T=800.0, P=1.0, print_results=False):
        """StreamCalculation.reaction_isothermal(cls, streams, T=800.0, P=1.0, print_results=False)

        The reaction of the streams at temperature `T` and pressure `P` (current units).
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
    def reaction_diathermal(cls, streams: "list", dH=0, P=1.0, T_guess=800.0, print_results=False):
        """StreamCalculation.reaction_diathermal(cls, streams, dH=0, P=1.0, T_guess=800.0, print_results=False)

        The reaction of the streams at pressure `P` with the heat of reaction `dH` (current
        units): the temperature at which the enthalpy change is `dH`, searched from `T_guess`.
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
    def reaction_adiabatic(cls, streams: "list", P=1.0, print_results=False):
        """StreamCalculation.reaction_adiabatic(cls, streams, P=1.0, print_results=False)

        The reaction of the streams at pressure `P` without heat exchange: the diathermal reaction
        with the heat of reaction 0.
        """
        if type(streams) is not list:
            raise TypeError("Argument 'streams' has incorrect type (expected list, got %s)" % type(streams).__name__)
        return cls.reaction_diathermal(streams=streams, dH=0, P=P, print_results=print_results)


EquilibriumCalculationBase._volume_char = Object._volume_char
EquilibriumCalculationBase._density_config = Object._density_config


def _unwrap_callable(fn):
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

# Capture files of this process go at its end; those of processes killed mid-capture, now.
atexit.register(_remove_live_captures)
_remove_stale_captures()
