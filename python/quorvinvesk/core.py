"""Enumerations, records and error classes shared by the quorvinvesk modules.

A member's name is the text the core knows: `basic` sends it as the option keyword (the core
matches keywords without regard to case) and finds the member for a text the core answers by
subscripting the enumeration with it.
"""

from enum import Enum

__all__ = [
    "QuorvinError",
    "QuorvinPyError",
    "Status",
    "SolutionModel",
    "ConfigurationOption",
    "IoOption",
    "Quantity",
    "PressureUnit",
    "VolumeUnit",
    "TemperatureUnit",
    "EnergyUnit",
    "AmountUnit",
    "ConditionVariable",
    "TargetVariable",
    "PhaseMapVariable",
    "ResultVariable",
    "PhaseConstituentVariable",
    "StreamVariable",
    "PhaseConstituentData",
    "InteractionVariable",
    "LimitVariable",
    "FunctionData",
    "FunctionSumVariable",
    "VolumeEstimateSetting",
]


class QuorvinError(Exception):
    """An error the core reported: `QuorvinError(number, message)`.

    `friendly` also raises it with a single text (the string form of a core error followed by
    the data-file path); `number` is then None.
    """

    def __init__(self, *args):
        super().__init__(*args)
        if len(args) >= 2:
            self.number, self.message = args[0], args[1]
        else:
            self.number = None
            self.message = args[0] if args else ""

    def __str__(self):
        if self.number is None:
            return str(self.message)
        return f"Error {self.number}: {self.message}"


class QuorvinPyError(Exception):
    """An error found on the Python side: unknown or duplicate names, exceeded loop limits.

    Deliberately unrelated to QuorvinError: a handler of one never catches the other.
    """


class _Keyword(Enum):
    """Members whose value is their own name, so no two members are aliases of each other."""

    def __repr__(self):
        return f"<{type(self).__name__}.{self.name}>"


def _keywords(class_name, names, doc):
    enumeration = _Keyword(class_name, [(name, name) for name in names], module=__name__)
    enumeration.__doc__ = doc
    return enumeration


Status = _keywords(
    "Status",
    ["ENTERED", "DORMANT", "ELIMINATED"],
    "Status of a phase or phase constituent: takes part, kept out of the balances, ignored.",
)

# Solution model texts that TQMODL answers: characters 2 to 6 of the model name, trailing
# blanks removed (a sixth character M marks a magnetic phase, a fifth Z an aqueous one).
_MODEL_FAMILIES = [
    "IDMX", "IDBS", "IDSR", "IDVD", "IDVT", "IDWZ", "IDDZ",
    "RKMP", "QKTO", "SUBL", "SUBO", "SUBE", "SUBX", "SUBS", "SUBI", "SUBP", "SUBM", "SUBK",
    "SUBG", "SUBQ", "QUSL", "QUAS", "QSOL", "BDEF", "GAYE", "HOCH", "WAGN",
    "PICZ", "PIMZ", "PIWZ", "HTSZ", "HTDZ", "HTWZ", "SITZ", "USG", "USP",
]
_MAGNETIC_FAMILIES = ["RKMP", "QKTO", "SUBL", "SUBO", "SUBE", "SUBX", "SUBI", "SUBS", "HOCH", "WAGN"]

SolutionModel = _keywords(
    "SolutionModel",
    ["PURE"] + _MODEL_FAMILIES + [name + "M" for name in _MAGNETIC_FAMILIES],
    "Solution model of a phase as TQMODL names it; PURE for a pure condensed phase.",
)

ConfigurationOption = _keywords(
    "ConfigurationOption",
    ["E", "S"],
    "Options of TQCONF: E selects a phase constituent (zero-based in Python), S the stream switch.",
)

IoOption = _keywords(
    "IoOption",
    ["FILE", "ERROR", "LIST", "PLOT", "LANGUAGE"],
    "I/O settings of the core: the FILE, ERROR, LIST and PLOT units and the message language.",
)

Quantity = _keywords(
    "Quantity",
    ["Pressure", "Volume", "Temperature", "Energy", "Amount"],
    "Quantities whose user unit can be read and changed.",
)

PressureUnit = _keywords("PressureUnit", ["bar", "atm", "Pa", "kPa", "psi", "torr"], "Units of pressure.")
VolumeUnit = _keywords("VolumeUnit", ["dm3", "cm3", "m3", "ft3", "in3"], "Units of volume.")
TemperatureUnit = _keywords("TemperatureUnit", ["K", "C", "F"], "Units of temperature.")
EnergyUnit = _keywords("EnergyUnit", ["J", "cal", "Btu", "kWh"], "Units of energy.")
AmountUnit = _keywords("AmountUnit", ["mol", "gram", "kg", "tonne", "lb"], "Units of amount.")

# One keyword table serves conditions and results.
_CONDITION_KEYWORDS = [
    "P", "VT", "T", "A", "IA", "MU", "AC", "CP", "H", "S", "G", "V",
    "CPM", "HM", "SM", "GM", "VM", "X", "XP", "AP", "EH", "PH",
    "AT", "XT", "XPT", "XC", "DY", "TX", "BM", "CV", "GR", "CN", "MM",
]

ConditionVariable = _keywords(
    "ConditionVariable", _CONDITION_KEYWORDS, "Conditions and extensive-property targets of TQSETC."
)

ResultVariable = _keywords("ResultVariable", _CONDITION_KEYWORDS, "Result quantities of TQGETR.")

TargetVariable = _keywords(
    "TargetVariable",
    ["NoTarget", "P", "V", "T", "IA", "MU", "IA0", "MU0"],
    "Target variables of the calculations; NoTarget calculates at the given conditions.",
)

PhaseMapVariable = _keywords(
    "PhaseMapVariable",
    ["PF", "VF", "TF", "IAF", "MUF", "IA0", "MU0", "PN", "VN", "TN", "IAN", "MUN"],
    "Variables of a one-dimensional phase map: F the first step, N the next ones.",
)

PhaseConstituentVariable = _keywords(
    "PhaseConstituentVariable",
    ["CP", "H", "S", "G", "V", "T"],
    "Properties of a single phase constituent (TQGDPC).",
)

StreamVariable = _keywords("StreamVariable", ["CP", "H", "S", "G", "V"], "Extensive properties of a stream.")

PhaseConstituentData = _keywords(
    "PhaseConstituentData",
    ["H", "S", "CP", "TT", "HT", "V", "GC", "M", "CH", "MP"],
    "Thermodynamic data of a phase constituent (TQGDAT, TQCDAT).",
)

InteractionVariable = _keywords("InteractionVariable", ["G", "M"], "Excess Gibbs energy or magnetic parameters.")

LimitVariable = _keywords(
    "LimitVariable",
    ["PLOW", "PHIGH", "VLOW", "VHIGH", "TLOW", "THIGH"],
    "Limits of the target searches (TQCLIM).",
)

FunctionData = _keywords("FunctionData", ["H", "S", "Cp", "Tt", "Ht", "V"], "Data of a named function.")

FunctionSumVariable = _keywords("FunctionSumVariable", ["G", "V"], "Function sums of a phase constituent.")

VolumeEstimateSetting = _keywords(
    "VolumeEstimateSetting",
    ["ALWAYS", "IFMISSING", "NEVER"],
    "When result records estimate volumes from densities.",
)
