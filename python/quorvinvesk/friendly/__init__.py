"""The friendly interface to the Quorvin core: static classes that load data, set conditions and calculate.

Importing this package initialises the core (errors are kept for retrieval, not printed), starts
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

The package's modules, each holding its classes whole: `base` (the lock, the static-class
metaclass, the caches of the loaded system, the errors of names), `info` (Info), `units` (Units),
`system` (ThermochemicalSystem), `conditions` (EquilibriumCalculationBase and
AbsoluteEquilibriumCalculationBase), `calculations` (EquilibriumCalculation, PhaseMapCalculation)
and `streams` (StreamCalculation). Every public name is imported from here.
"""

from .. import basic as qvb
from .._capture import (
    ERROR_FILE_NUMBER,
    LIST_FILE_NUMBER,
    LIST_SPARE_FILE_NUMBER,
    LIST_STDOUT_NUMBER,
)
from ..core import (
    AmountUnit,
    ChemicalFormulaIncomingAmountState,
    Composition,
    ConditionVariable,
    ConfigurationOption,
    EnergyUnit,
    EquilibriumCalculationResult,
    ErrorStrings,
    InteractionVariable,
    IoOption,
    Object,
    PhaseConfig,
    PhaseConstituentConfig,
    PhaseConstituentData,
    PhaseConstituentIncomingAmountState,
    PhaseConstituentState,
    PhaseConstituentVariable,
    PhaseMapVariable,
    PhaseState,
    PressureUnit,
    Quantity,
    QuorvinBaseError,
    QuorvinError,
    QuorvinInfo,
    QuorvinPyError,
    ResultVariable,
    SolutionModel,
    Status,
    StreamCalculationResult,
    StreamState,
    StreamVariable,
    SystemComponentConfig,
    SystemComponentIncomingAmountState,
    SystemComponentState,
    TargetVariable,
    TemperatureUnit,
    ThermochemicalSystemConfig,
    VolumeEstimateSetting,
    VolumeUnit,
    calculate_aggregate_Vs_rhos,
    get_error_info_dict,
    switch_components,
)
from ..density import DensityError, estimate_density_composition
from .base import (
    DataFileNotFoundError,
    NoDataFileLoadedError,
    UnknownNameError,
    core_lock,
)
from .calculations import EquilibriumCalculation, PhaseMapCalculation
from .conditions import AbsoluteEquilibriumCalculationBase, EquilibriumCalculationBase
from .info import Info
from .streams import ALLOWED_REACTION_CALC, ALLOWED_REACTION_SETTERS, StreamCalculation
from .system import ThermochemicalSystem
from .units import Units

__all__ = [
    "ALLOWED_REACTION_CALC",
    "ALLOWED_REACTION_SETTERS",
    "AbsoluteEquilibriumCalculationBase",
    "AmountUnit",
    "ChemicalFormulaIncomingAmountState",
    "Composition",
    "ConditionVariable",
    "ConfigurationOption",
    "DataFileNotFoundError",
    "DensityError",
    "ERROR_FILE_NUMBER",
    "EnergyUnit",
    "EquilibriumCalculation",
    "EquilibriumCalculationBase",
    "EquilibriumCalculationResult",
    "ErrorStrings",
    "Info",
    "InteractionVariable",
    "IoOption",
    "LIST_FILE_NUMBER",
    "LIST_SPARE_FILE_NUMBER",
    "LIST_STDOUT_NUMBER",
    "NoDataFileLoadedError",
    "Object",
    "PhaseConfig",
    "PhaseConstituentConfig",
    "PhaseConstituentData",
    "PhaseConstituentIncomingAmountState",
    "PhaseConstituentState",
    "PhaseConstituentVariable",
    "PhaseMapCalculation",
    "PhaseMapVariable",
    "PhaseState",
    "PressureUnit",
    "Quantity",
    "QuorvinBaseError",
    "QuorvinError",
    "QuorvinInfo",
    "QuorvinPyError",
    "ResultVariable",
    "SolutionModel",
    "Status",
    "StreamCalculation",
    "StreamCalculationResult",
    "StreamState",
    "StreamVariable",
    "SystemComponentConfig",
    "SystemComponentIncomingAmountState",
    "SystemComponentState",
    "TargetVariable",
    "TemperatureUnit",
    "ThermochemicalSystem",
    "ThermochemicalSystemConfig",
    "Units",
    "UnknownNameError",
    "VolumeEstimateSetting",
    "VolumeUnit",
    "calculate_aggregate_Vs_rhos",
    "core_lock",
    "estimate_density_composition",
    "get_error_info_dict",
    "qvb",
    "switch_components",
]
