"""Enumerations, records and error classes shared by the quorvinvesk modules.

A member's name is the text the core knows: `basic` sends it as the option keyword (the core
matches keywords without regard to case) and finds the member for a text the core answers by
subscripting the enumeration with it.

Errors form one family under `QuorvinBaseError` (an Exception), so that one handler catches every
error of the package:

- `QuorvinError`: an error the core reported, with its number;
- `QuorvinPyError`: an error found on the Python side (unknown or duplicate names, loop limits),
  and its subclasses in `quorvinvesk.friendly`: `NoDataFileLoadedError` (also a TypeError) and
  `UnknownNameError` (also a KeyError);
- `quorvinvesk.density.DensityError`: a density that cannot be estimated.

`QuorvinError` and `QuorvinPyError` are siblings: a handler of one never catches the other.
`quorvinvesk.friendly.DataFileNotFoundError` stays outside the family: it is a FileNotFoundError
(and a FileExistsError), as callers catch a missing file.
"""

import math as _math
import os as _os
import re as _re
import signal as _signal
import tempfile as _tempfile
import threading as _threading
from collections.abc import Iterator
from contextlib import contextmanager as _contextmanager
from dataclasses import dataclass as _dataclass
from dataclasses import field as _field
from enum import Enum, EnumMeta
from typing import Any, cast

__all__ = [
    "QuorvinBaseError",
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


# Number and text of the last core error raised, read by get_error_info_dict.
_last_core_error: dict[str, Any] = {"number": None, "message": None}


class QuorvinBaseError(Exception):
    """The base of every error the package raises itself; see the module documentation."""


class QuorvinError(QuorvinBaseError):
    """An error the core reported: `QuorvinError(number, message)`.

    `friendly` also raises it with a single text (the string form of a core error followed by
    the data-file path); `number` is then None.
    """

    def __init__(self, *args: Any) -> None:
        super().__init__(*args)
        self.number: int | None
        self.message: str
        if len(args) >= 2:
            self.number, self.message = args[0], args[1]
        else:
            self.number = None
            self.message = args[0] if args else ""

    @staticmethod
    def _record_core_error(number: int, message: str) -> None:
        # Called by `basic` as it raises a core error; an error made anywhere else leaves the
        # record of the last core failure alone.
        _last_core_error["number"], _last_core_error["message"] = number, message

    def __str__(self) -> str:
        # The form follows the arguments, so a re-raised text keeps its form when `friendly`
        # sets the core's number on it afterwards.
        if len(self.args) < 2:
            return str(self.message)
        return f"Error {self.number}: {self.message}"


class QuorvinPyError(QuorvinBaseError):
    """An error found on the Python side: unknown or duplicate names, exceeded loop limits.

    A sibling of QuorvinError, not its subclass: a handler of one never catches the other.
    """


class _Keyword(Enum):
    """Members whose value is their own name, so no two members are aliases of each other."""

    def __repr__(self) -> str:
        return f"<{type(self).__name__}.{self.name}>"


class Status(_Keyword):
    """Status of a phase or phase constituent: takes part, kept out of the balances, ignored."""

    ENTERED = "ENTERED"
    DORMANT = "DORMANT"
    ELIMINATED = "ELIMINATED"


# Solution model texts that TQMODL answers: characters 2 to 6 of the model name, trailing
# blanks removed (a sixth character M marks a magnetic phase, a fifth Z an aqueous one).
_MODEL_FAMILIES = [
    "IDMX",
    "IDBS",
    "IDSR",
    "IDVD",
    "IDVT",
    "IDWZ",
    "IDDZ",
    "RKMP",
    "QKTO",
    "SUBL",
    "SUBO",
    "SUBE",
    "SUBX",
    "SUBS",
    "SUBI",
    "SUBP",
    "SUBM",
    "SUBK",
    "SUBG",
    "SUBQ",
    "QUSL",
    "QUAS",
    "QSOL",
    "BDEF",
    "GAYE",
    "HOCH",
    "WAGN",
    "PICZ",
    "PIMZ",
    "PIWZ",
    "HTSZ",
    "HTDZ",
    "HTWZ",
    "SITZ",
    "USG",
    "USP",
]
_MAGNETIC_FAMILIES = ["RKMP", "QKTO", "SUBL", "SUBO", "SUBE", "SUBX", "SUBI", "SUBS", "HOCH", "WAGN"]

# The user models' own names beyond USG and USP that the data-files hold.
_USER_MODEL_FAMILIES = ["USX", "USAZ", "USXZ", "USGZ", "USPZ"]


def _is_model_text(name: object) -> bool:
    """Whether `name` is a text TQMODL can answer: up to five printable ASCII characters after the
    lead blank of a model name, trailing blanks removed."""
    return (
        isinstance(name, str) and 0 < len(name) <= 5 and name.isascii() and name.isprintable() and name == name.rstrip()
    )


class _ModelNames(EnumMeta):
    """Subscribing gives a member for every model name a data-file may hold: the reader accepts
    names beyond the families it knows (user models among them), each its own member, made on
    first use and the same object from then on. Iteration lists the declared members only."""

    def __getitem__(cls, name: str) -> Any:
        try:
            return super().__getitem__(name)
        except KeyError:
            if not _is_model_text(name):
                raise
        member: Any = object.__new__(cast(type, cls))
        member._name_ = member._value_ = name
        cls._member_map_[name] = member
        cls._value2member_map_[name] = member
        return member


class SolutionModel(_Keyword, metaclass=_ModelNames):
    """Solution model of a phase as TQMODL names it; PURE for a pure condensed phase."""

    vars().update(
        {
            name: name
            for name in ["PURE"] + _MODEL_FAMILIES + [name + "M" for name in _MAGNETIC_FAMILIES] + _USER_MODEL_FAMILIES
        }
    )

    @classmethod
    def _missing_(cls, value: object) -> Any:
        # SolutionModel(text), as unpickling calls it, reaches the same members as subscribing.
        return cls[cast(str, value)] if _is_model_text(value) else None


class ConfigurationOption(_Keyword):
    """Options of TQCONF: E selects a phase constituent (zero-based in Python), S the stream switch."""

    E = "E"
    S = "S"


class IoOption(_Keyword):
    """I/O settings of the core: the FILE, ERROR, LIST and PLOT units and the message language."""

    FILE = "FILE"
    ERROR = "ERROR"
    LIST = "LIST"
    PLOT = "PLOT"
    LANGUAGE = "LANGUAGE"


class Quantity(_Keyword):
    """Quantities whose user unit can be read and changed."""

    Pressure = "Pressure"
    Volume = "Volume"
    Temperature = "Temperature"
    Energy = "Energy"
    Amount = "Amount"


class PressureUnit(_Keyword):
    """Units of pressure."""

    bar = "bar"
    atm = "atm"
    Pa = "Pa"
    kPa = "kPa"
    psi = "psi"
    torr = "torr"


class VolumeUnit(_Keyword):
    """Units of volume."""

    dm3 = "dm3"
    cm3 = "cm3"
    m3 = "m3"
    ft3 = "ft3"
    in3 = "in3"


class TemperatureUnit(_Keyword):
    """Units of temperature."""

    K = "K"
    C = "C"
    F = "F"


class EnergyUnit(_Keyword):
    """Units of energy."""

    J = "J"
    cal = "cal"
    Btu = "Btu"
    kWh = "kWh"


class AmountUnit(_Keyword):
    """Units of amount."""

    mol = "mol"
    gram = "gram"
    kg = "kg"
    tonne = "tonne"
    lb = "lb"


# One keyword table serves conditions and results: ResultVariable has the same members.
class ConditionVariable(_Keyword):
    """Conditions and extensive-property targets of TQSETC."""

    P = "P"
    VT = "VT"
    T = "T"
    A = "A"
    IA = "IA"
    MU = "MU"
    AC = "AC"
    CP = "CP"
    H = "H"
    S = "S"
    G = "G"
    V = "V"
    CPM = "CPM"
    HM = "HM"
    SM = "SM"
    GM = "GM"
    VM = "VM"
    X = "X"
    XP = "XP"
    AP = "AP"
    EH = "EH"
    PH = "PH"
    AT = "AT"
    XT = "XT"
    XPT = "XPT"
    XC = "XC"
    DY = "DY"
    TX = "TX"
    BM = "BM"
    CV = "CV"
    GR = "GR"
    CN = "CN"
    MM = "MM"


class ResultVariable(_Keyword):
    """Result quantities of TQGETR."""

    P = "P"
    VT = "VT"
    T = "T"
    A = "A"
    IA = "IA"
    MU = "MU"
    AC = "AC"
    CP = "CP"
    H = "H"
    S = "S"
    G = "G"
    V = "V"
    CPM = "CPM"
    HM = "HM"
    SM = "SM"
    GM = "GM"
    VM = "VM"
    X = "X"
    XP = "XP"
    AP = "AP"
    EH = "EH"
    PH = "PH"
    AT = "AT"
    XT = "XT"
    XPT = "XPT"
    XC = "XC"
    DY = "DY"
    TX = "TX"
    BM = "BM"
    CV = "CV"
    GR = "GR"
    CN = "CN"
    MM = "MM"


class TargetVariable(_Keyword):
    """Target variables of the calculations; NoTarget calculates at the given conditions."""

    NoTarget = "NoTarget"
    P = "P"
    V = "V"
    T = "T"
    IA = "IA"
    MU = "MU"
    IA0 = "IA0"
    MU0 = "MU0"


class PhaseMapVariable(_Keyword):
    """Variables of a one-dimensional phase map: F the first step, N the next ones."""

    PF = "PF"
    VF = "VF"
    TF = "TF"
    IAF = "IAF"
    MUF = "MUF"
    IA0 = "IA0"
    MU0 = "MU0"
    PN = "PN"
    VN = "VN"
    TN = "TN"
    IAN = "IAN"
    MUN = "MUN"


class PhaseConstituentVariable(_Keyword):
    """Properties of a single phase constituent (TQGDPC)."""

    CP = "CP"
    H = "H"
    S = "S"
    G = "G"
    V = "V"
    T = "T"


class StreamVariable(_Keyword):
    """Extensive properties of a stream."""

    CP = "CP"
    H = "H"
    S = "S"
    G = "G"
    V = "V"


class PhaseConstituentData(_Keyword):
    """Thermodynamic data of a phase constituent (TQGDAT, TQCDAT)."""

    H = "H"
    S = "S"
    CP = "CP"
    TT = "TT"
    HT = "HT"
    V = "V"
    GC = "GC"
    M = "M"
    CH = "CH"
    MP = "MP"


class InteractionVariable(_Keyword):
    """Excess Gibbs energy or magnetic parameters."""

    G = "G"
    M = "M"


class LimitVariable(_Keyword):
    """Limits of the target searches (TQCLIM)."""

    PLOW = "PLOW"
    PHIGH = "PHIGH"
    VLOW = "VLOW"
    VHIGH = "VHIGH"
    TLOW = "TLOW"
    THIGH = "THIGH"


class FunctionData(_Keyword):
    """Data of a named function."""

    H = "H"
    S = "S"
    Cp = "Cp"
    Tt = "Tt"
    Ht = "Ht"
    V = "V"


class FunctionSumVariable(_Keyword):
    """Function sums of a phase constituent."""

    G = "G"
    V = "V"


class VolumeEstimateSetting(_Keyword):
    """When result records estimate volumes from densities."""

    ALWAYS = "ALWAYS"
    IFMISSING = "IFMISSING"
    NEVER = "NEVER"


# ---------------------------------------------------------------------------------------------
# Compositions, the density-setting holder and the library-information record
# (used by quorvinvesk.density and the frame of quorvinvesk.friendly)
# ---------------------------------------------------------------------------------------------


__all__ += ["Composition", "Object", "QuorvinInfo"]

_FORMULA_TOKEN = _re.compile(r"\s*(?:([A-Z][a-z]*)|([(\[])|([)\]])|(\d+(?:\.\d+)?|\.\d+))")

# Separators of adducts (added formula units): "CuSO4*5H2O", "CuSO4·5H2O".
_ADDUCT_SEPARATORS = _re.compile("[*\u00b7\u2022\u2219]")
_LEADING_COEFFICIENT = _re.compile(r"\s*(\d+(?:\.\d+)?|\.\d+)?")


def _parse_formula(formula: str) -> dict[str, float]:
    """Element amounts of a formula such as "Fe2O3", "Ca3(PO4)2", "Al0.5Cr[NO3]1.5" or "CuSO4*5H2O".

    Adducts (added formula units, each but the first with an optional leading coefficient) are separated by
    "*" or "·": "CuSO4*5H2O" and "CuSO4·5H2O" are Cu 1, S 1, O 9, H 10. A number may have a
    decimal point: "Mg0.97Al0.03", "Fe1.5O2". A "." outside brackets also separates adducts
    where it is no decimal point:
    - where no digit follows it: "CaO.SiO2", "CuSO4.H2O";
    - where it stands between a subscript of 2 or more and a whole number (no leading zero) that
      a formula follows, and the formulas on its two sides share an element: "CuSO4.5H2O" is
      CuSO4 + 5 H2O, "C2H2O4.2H2O" is C2H2O4 + 2 H2O, "Al2O3.2SiO2" is Al2O3 + 2 SiO2.
    Where the two sides share no element ("CaCl2.2H2O", "Fe2.5O3") the formula may mean either,
    and ValueError shows both readings: write "*" or "·" for the adduct, or put the element with
    the decimal subscript last ("O3Fe2.5"). After a subscript of 0 or 1, or before a leading
    zero, the dot is a decimal point: "Fe1.5O2", "Mg0.97Al0.03".
    """
    total: dict[str, float] = {}
    if not formula.strip():
        return total
    for index, part in enumerate(_ADDUCT_SEPARATORS.split(formula)):
        _add_amounts(total, _parse_adduct(part, formula, index > 0))
    return total


def _add_amounts(total: dict[str, float], amounts: dict[str, float], factor: float = 1) -> None:
    for element, amount in amounts.items():
        total[element] = total.get(element, 0) + amount * factor


def _parse_adduct(text: str, formula: str, with_coefficient: bool = True) -> dict[str, float]:
    """A formula, after a separator with an optional leading coefficient, which may hold further
    adducts after a dot."""
    # Both patterns match every text, the empty one included.
    match = cast(_re.Match[str], _LEADING_COEFFICIENT.match(text))
    number = match.group(1) if with_coefficient else None
    if number is None:
        match = cast(_re.Match[str], _re.match(r"\s*", text))
    factor = 1 if number is None else (float(number) if "." in number else int(number))
    rest = text[match.end() :]
    if not rest.strip():
        raise ValueError(f"An adduct without a formula in the formula {formula!r}")
    amounts: dict[str, float] = {}
    for index, (left, right) in enumerate(_split_at_adduct_dot(rest, formula)):
        _add_amounts(amounts, cast(dict[str, float], left if index == 0 else right))
    return {element: amount * factor for element, amount in amounts.items()} if factor != 1 else amounts


def _split_at_adduct_dot(text: str, formula: str) -> list[tuple[dict[str, float] | None, dict[str, float] | None]]:
    """[(amounts of the text, None)] or, at a dot that separates adducts, [(left, None), (None, right)]."""
    depth = 0
    for position, char in enumerate(text):
        if char in "([":
            depth += 1
        elif char in ")]":
            depth -= 1
        elif char == ".":
            # Both patterns match every text.
            head = cast(_re.Match[str], _re.search(r"\d*$", text[:position])).group(0)
            tail_match = cast(_re.Match[str], _re.match(r"(\d*)\s*(\S?)", text[position + 1 :]))
            tail, following = tail_match.group(1), tail_match.group(2)
            starts_formula = following.isupper() or following in ("(", "[")
            subscript_is_plausible = head == "" or (head[0] != "0" and int(head) >= 2)
            could_be_adduct = starts_formula and subscript_is_plausible and (not tail or tail[0] != "0")
            if depth > 0:
                if could_be_adduct:
                    # Adducts are not read inside brackets: refuse rather than guess.
                    raise ValueError(
                        "The formula %r has a dot in brackets that is a decimal point or separates adducts "
                        "(%s.%s); write adducts outside brackets with '*' or '\u00b7'." % (formula, head, tail)
                    )
                continue
            if not tail:
                # No digit after it: no decimal point, so the next adduct starts here.
                return [
                    (_parse_simple(text[:position], formula), None),
                    (None, _parse_adduct(text[position + 1 :], formula)),
                ]
            if could_be_adduct:
                left = _parse_simple(text[:position], formula)
                right = _parse_adduct(text[position + 1 :], formula)
                if set(left) & set(right):
                    return [(left, None), (None, right)]
                decimal = _parse_simple(text, formula)
                raise ValueError(
                    "The formula %r can be read two ways: with %s.%s as a decimal subscript it is %s; "
                    "as the adduct %s + %s it is %s. Write '*' or '\u00b7' between adducts, or put the element with the decimal subscript last."
                    % (
                        formula,
                        head,
                        tail,
                        _amounts_text(decimal),
                        text[:position].strip(),
                        text[position + 1 :].strip(),
                        _amounts_text(_summed(left, right)),
                    )
                )
    return [(_parse_simple(text, formula), None)]


def _summed(*parts: dict[str, float]) -> dict[str, float]:
    total: dict[str, float] = {}
    for amounts in parts:
        _add_amounts(total, amounts)
    return total


def _amounts_text(amounts: dict[str, float]) -> str:
    return ", ".join("%s %g" % (element, amount) for element, amount in amounts.items())


def _parse_simple(formula_text: str, formula: str) -> dict[str, float]:
    """Element amounts of a formula without adducts; every "." in it is a decimal point."""
    stack: list[dict[str, float]] = [{}]
    pos = 0
    last: tuple[str, Any] | None = None  # what a following number multiplies: ("element", symbol) or ("group", dict)
    text = formula_text.rstrip()
    while pos < len(text):
        match = _FORMULA_TOKEN.match(text, pos)
        if match is None:
            raise ValueError(f"Cannot read the formula {formula!r} at position {pos + 1}")
        pos = match.end()
        symbol, opening, closing, number = match.groups()
        if symbol:
            before = stack[-1].get(symbol, 0)
            stack[-1][symbol] = before + 1
            last = ("element", (symbol, before))
        elif opening:
            stack.append({})
            last = None
        elif closing:
            if len(stack) == 1:
                raise ValueError(f"Unbalanced bracket in the formula {formula!r}")
            group = stack.pop()
            for element, amount in group.items():
                stack[-1][element] = stack[-1].get(element, 0) + amount
            last = ("group", group)
        else:
            if last is None:
                raise ValueError(f"A number without an element or group in the formula {formula!r}")
            factor = float(number) if "." in number else int(number)
            kind, what = last
            if kind == "element":
                symbol, before = what
                stack[-1][symbol] = before + factor  # exactly the subscript, "Al0.03" is 0.03
            else:
                for element, amount in what.items():
                    stack[-1][element] += amount * (factor - 1)
            last = None
    if len(stack) != 1:
        raise ValueError(f"Unbalanced bracket in the formula {formula!r}")
    return stack[0]


def _is_electron_name(name: str) -> bool:
    upper = name.upper()
    return upper.startswith("E(") or upper == "EA" or upper.startswith("E[")


class Composition:
    """Amounts of elements: `Composition("Fe2O3")` or `Composition({"Fe": 2, "O": 3})`.

    Entries of zero amount are dropped. Electron components (names such as "e(-)", "EA" or
    "e[1]") are kept as elements but are not atoms, so they do not count in `num_atoms`.
    """

    def __init__(self, formula_or_amounts: str | dict[str, float]) -> None:
        if isinstance(formula_or_amounts, str):
            amounts = _parse_formula(formula_or_amounts)
        elif isinstance(formula_or_amounts, dict):
            amounts = dict(formula_or_amounts)
        else:
            raise TypeError("Composition expects a formula text or a dictionary of element amounts")
        self._amounts = {element: amount for element, amount in amounts.items() if amount != 0}

    @property
    def elements(self) -> set[str]:
        """The element symbols, as a new set."""
        return set(self._amounts)

    @property
    def num_atoms(self) -> float:
        """Number of atoms in one formula unit; electrons do not count."""
        return sum(amount for element, amount in self._amounts.items() if not _is_electron_name(element))

    def to_dict(self) -> dict[str, float]:
        """A new dictionary from element symbol to amount, in the order of the formula."""
        return dict(self._amounts)

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Composition):
            return NotImplemented
        return self._amounts == other._amounts

    def __repr__(self) -> str:
        return f"Composition({self._amounts!r})"


class Object:
    """Holder of the density setting: when result records use estimated volumes.

    `friendly` publishes the setting of the user configuration file here at every read.
    """

    _density_config = VolumeEstimateSetting.IFMISSING
    _volume_char = "V+~"


@_dataclass
class QuorvinInfo:
    """Library information: copyright banner, package version and the core's array sizes.

    The user-configuration reader of `friendly` publishes `_CONFIG_FILENAME`,
    `_UPDATES_ENABLED` and `_NEXT_CHECK` as class attributes.
    """

    copyright_message: str
    version_number: str
    array_size_max: dict[str, int] = _field(default_factory=dict)  # keys "na" to "nk"
    array_size_used: dict[str, int] = _field(default_factory=dict)  # keys "na" to "nk"

    _CONFIG_FILENAME = None
    _UPDATES_ENABLED = None
    _NEXT_CHECK = None


# ---------------------------------------------------------------------------------------------
# Configuration records of a loaded thermochemical system, built by friendly.ThermochemicalSystem
# from its caches. Molar masses are the amount, in the amount unit current at the build, of one
# mole of the item (1.0 under mol, g/mol under gram).
# ---------------------------------------------------------------------------------------------

__all__ += ["ThermochemicalSystemConfig", "SystemComponentConfig", "PhaseConfig", "PhaseConstituentConfig"]


@_dataclass
class SystemComponentConfig:
    """A system component: zero-based index, name and molar mass."""

    index: int
    name: str
    mm: float


@_dataclass
class PhaseConstituentConfig:
    """A phase constituent: zero-based index within its phase, name, molar mass, and per system
    component name its stoichiometric coefficient and its fraction (amount of the component in
    one amount of the constituent: the coefficient under mol, the mass fraction under a mass unit).
    """

    index: int
    name: str
    mm: float
    stoich: dict[str, float]
    y_scs: dict[str, float]


@_dataclass
class PhaseConfig:
    """A phase: zero-based index, name, solution model and its constituents by name."""

    index: int
    name: str
    model: "SolutionModel"
    pcs: dict[str, PhaseConstituentConfig] = _field(default_factory=dict)


@_dataclass
class ThermochemicalSystemConfig:
    """A loaded thermochemical system: data-file path, its digest (None unless a program sets
    one), the units of the build (keys "P", "V", "T", "E", "A"), its system components and its
    phases by name.
    """

    file_path: object
    md5: object
    units: dict[str, Any]
    scs: dict[str, SystemComponentConfig] = _field(default_factory=dict)
    phs: dict[str, PhaseConfig] = _field(default_factory=dict)


class ErrorStrings:
    """Texts of the errors that friendly raises itself."""

    ERROR_PHASE_TRANSITION_LIMIT_EXCEEDED = (
        "The phase map found more than 100 phase transitions along the incoming amounts; it was stopped."
    )


def switch_components(*args: Any, **kwargs: Any) -> None:
    """Change the system components of a loaded system."""
    raise NotImplementedError("switch_components is not available in this build")


# ---------------------------------------------------------------------------------------------
# Result records filled by the equilibrium calculations of quorvinvesk.friendly, and the helpers
# they call. Amounts, energies and volumes are in the units current when the record was built
# (record.units); densities are in g/cm3.
# ---------------------------------------------------------------------------------------------


__all__ += [
    "EquilibriumCalculationResult",
    "PhaseState",
    "PhaseConstituentState",
    "SystemComponentState",
    "PhaseConstituentIncomingAmountState",
    "SystemComponentIncomingAmountState",
    "ChemicalFormulaIncomingAmountState",
    "get_error_info_dict",
    "calculate_aggregate_Vs_rhos",
]

_NAN = float("nan")


class SystemComponentState:
    """A system component in a result: amount A, fraction X, activity AC, chemical potential MU.

    Values not filled by the calculation stay NaN (AC, MU) or 0.0 (A, X).
    """

    def __init__(self, index: int, name: str) -> None:
        self.index = index
        self.name = name
        self.A = 0.0
        self.X = 0.0
        self.AC = _NAN
        self.MU = _NAN

    def __repr__(self) -> str:
        return f"SystemComponentState({self.index!r}, {self.name!r}, A={self.A!r}, X={self.X!r})"


class PhaseConstituentState:
    """A phase constituent in a result: amounts, activity, potential, properties and densities.

    The properties (Cp .. VM), densities and volume estimates are filled only for a constituent
    with a positive amount; otherwise they keep 0.0 and `is_rho_estimated` keeps False.
    """

    def __init__(self, index: int, name: str, status: Status) -> None:
        self.index = index
        self.name = name
        self.status = status
        self.A = 0.0
        self.AC = _NAN
        self.MU = _NAN
        self.X = 0.0
        self.Cp = self.H = self.S = self.G = self.V = 0.0
        self.CpM = self.HM = self.SM = self.GM = self.VM = 0.0
        self.rho = 0.0
        self.rho_estimated = 0.0
        self.V_estimated = 0.0
        self.VM_estimated = 0.0
        self.is_rho_estimated = False

    def __repr__(self) -> str:
        return f"{type(self).__name__}({self.index!r}, {self.name!r}, {self.status!r}, A={self.A!r})"


class PhaseState(PhaseConstituentState):
    """A phase in a result: the values of a constituent state plus the states of its system
    components (`scs`) and of its constituents (`pcs`), both by name."""

    def __init__(self, index: int, name: str, status: Status) -> None:
        super().__init__(index, name, status)
        self.scs: dict[str, SystemComponentState] = {}
        self.pcs: dict[str, PhaseConstituentState] = {}


class EquilibriumCalculationResult:
    """The record of one calculation: units, timing, system values and the states of every
    system component (`scs`) and phase (`phs`), the incoming amounts in force (`IAs`) and the
    core's settings listing (`str_inputs`). An error record carries `error` instead of results;
    its system values stay None.
    """

    def __init__(
        self,
        units: dict[str, Any] | None = None,
        ts_md5: str | None = None,
        t_start: Any = None,
        t_end: Any = None,
        dt: float | None = None,
    ) -> None:
        self.units = units
        self.ts_md5 = ts_md5
        self.t_start = t_start
        self.t_end = t_end
        self.dt = dt
        self.error: dict[str, Any] | None = None
        self.P: float | None = None
        self.T: float | None = None
        self.A: float | None = None
        self.Cp: float | None = None
        self.H: float | None = None
        self.S: float | None = None
        self.G: float | None = None
        self.V: float | None = None
        self.CpM: float | None = None
        self.HM: float | None = None
        self.SM: float | None = None
        self.GM: float | None = None
        self.VM: float | None = None
        self.V_estimated: float | None = None
        self.VM_estimated: float | None = None
        self.rho: float | None = None
        self.rho_estimated: float | None = None
        self.is_rho_estimated = False
        self.scs: dict[str, SystemComponentState] = {}
        self.phs: dict[str, PhaseState] = {}
        self.IAs: list[PhaseConstituentIncomingAmountState | SystemComponentIncomingAmountState] = []
        self.str_inputs = ""

    def get_stable_phases(self) -> list[PhaseState]:
        """The states of the phases with an amount above 0, in phase order."""
        return [phase for phase in self.phs.values() if phase.A is not None and phase.A > 0.0]

    def create_stream(self, name: str | None = None) -> "StreamState":
        """A stream named `name` holding this result's equilibrium: its temperature, pressure and
        units, and one incoming amount per phase constituent with an amount above 0, in phase
        and constituent order."""
        stream = StreamState(name, self.T, self.P, dict(self.units) if self.units is not None else None)
        for phase in self.phs.values():
            for constituent in phase.pcs.values():
                if constituent.A is not None and constituent.A > 0.0:
                    stream.A_pcs.append(
                        PhaseConstituentIncomingAmountState(phase.name, constituent.name, constituent.A)
                    )
        return stream

    def __repr__(self) -> str:
        return f"EquilibriumCalculationResult(T={self.T!r}, P={self.P!r}, A={self.A!r}, phases={list(self.phs)!r})"


class PhaseConstituentIncomingAmountState:
    """An incoming amount of a phase constituent: phase name `ph`, constituent name `pc`, amount `A`."""

    def __init__(self, ph: str, pc: str, A: float) -> None:
        self.ph = ph
        self.pc = pc
        self._A = A

    @property
    def A(self) -> float:
        return self._A

    def __repr__(self) -> str:
        return f"PhaseConstituentIncomingAmountState({self.ph!r}, {self.pc!r}, {self._A!r})"


class StreamState:
    """An input stream: `name`, temperature `T` and pressure `P` with the `units` they are given
    in, and its amounts `A_pcs` (PhaseConstituentIncomingAmountState records). `A` is the total
    of those amounts. `Cp`, `H`, `S`, `G`, `V` hold the stream's extensive properties once a
    result asked for them, None before."""

    def __init__(self, name: str | None, T: Any, P: Any, units: dict[str, Any] | None) -> None:
        self.name = name
        self.T = T
        self.P = P
        self.units = units
        self.A_pcs: list[PhaseConstituentIncomingAmountState] = []
        self.Cp: float | None = None
        self.H: float | None = None
        self.S: float | None = None
        self.G: float | None = None
        self.V: float | None = None

    @property
    def A(self) -> float:
        return sum((state.A for state in self.A_pcs), 0.0)

    def __repr__(self) -> str:
        return f"StreamState({self.name!r}, T={self.T!r}, P={self.P!r}, A={self.A!r}, A_pcs={self.A_pcs!r})"


class StreamCalculationResult(EquilibriumCalculationResult):
    """The record of a stream calculation: the equilibrium record, whose `Cp`, `H`, `S`, `G`, `V`
    are the totals of the equilibrium system, plus the changes from the incoming streams to the
    equilibrium (`dCp`, `dH`, `dS`, `dG`, `dV`, `dV_estimated`) and the streams by name."""

    def __init__(
        self,
        units: dict[str, Any] | None = None,
        ts_md5: str | None = None,
        t_start: Any = None,
        t_end: Any = None,
        dt: float | None = None,
    ) -> None:
        super().__init__(units=units, ts_md5=ts_md5, t_start=t_start, t_end=t_end, dt=dt)
        self.dCp: float | None = None
        self.dH: float | None = None
        self.dS: float | None = None
        self.dG: float | None = None
        self.dV: float | None = None
        self.dV_estimated: float | None = None
        self.streams: dict[str, StreamState] = {}

    def __repr__(self) -> str:
        return (
            f"StreamCalculationResult(T={self.T!r}, P={self.P!r}, A={self.A!r}, dH={self.dH!r}, "
            f"streams={list(self.streams)!r})"
        )


class SystemComponentIncomingAmountState:
    """An incoming amount of a system component: name `sc`, amount `A`."""

    def __init__(self, sc: str, A: float) -> None:
        self.sc = sc
        self._A = A

    @property
    def A(self) -> float:
        return self._A

    def __repr__(self) -> str:
        return f"SystemComponentIncomingAmountState({self.sc!r}, {self._A!r})"


class ChemicalFormulaIncomingAmountState:
    """An incoming amount given by a formula: `scs_A` maps each element of the formula, in the
    formula's order, to its coefficient times the amount. A formula that cannot be read raises
    ValueError."""

    def __init__(self, formula: str, A: float) -> None:
        if not isinstance(formula, str):
            raise TypeError("A chemical formula must be a str, not %s" % type(formula).__name__)
        self.formula = formula
        self._A = A
        self.scs_A = {
            element: coefficient * A for element, coefficient in _parse_formula(formula).items() if coefficient != 0
        }

    @property
    def A(self) -> float:
        return self._A

    def __repr__(self) -> str:
        return f"ChemicalFormulaIncomingAmountState({self.formula!r}, {self._A!r})"


def get_error_info_dict() -> dict[str, Any]:
    """The last core error raised as QuorvinError: {"number": int or None, "message": str or None}."""
    return dict(_last_core_error)


def _finite(value: float | None) -> bool:
    return value is not None and not _math.isnan(value)


def calculate_aggregate_Vs_rhos(states: list[Any]) -> tuple[float, float, float, float, bool]:
    """(V, V_estimated, rho, rho_estimated, is_rho_estimated) of a list of phase or constituent states.

    The volumes add up; each density is the summed mass (rho times V of each state) over the
    summed volume, 0.0 when that volume is 0. Values that are NaN count as 0. The flag is true
    when any state's density is estimated.
    """
    V = V_estimated = mass = mass_estimated = 0.0
    is_rho_estimated = False
    for state in states:
        if _finite(state.V):
            V += state.V
            if _finite(state.rho):
                mass += state.rho * state.V
        if _finite(state.V_estimated):
            V_estimated += state.V_estimated
            if _finite(state.rho_estimated):
                mass_estimated += state.rho_estimated * state.V_estimated
        is_rho_estimated = is_rho_estimated or bool(state.is_rho_estimated)
    rho = mass / V if V > 0.0 else 0.0
    rho_estimated = mass_estimated / V_estimated if V_estimated > 0.0 else 0.0
    return V, V_estimated, rho, rho_estimated, is_rho_estimated


# ---------------------------------------------------------------------------------------------
# Temporary listing files: the core opens only ASCII paths, so a capture file must have one
# (used by the capture decorator of quorvinvesk.basic and the listing capture of friendly)
# ---------------------------------------------------------------------------------------------


def _short_path(path: str) -> str | None:
    """The short (8.3) alias of a Windows path, None where there is none."""
    try:
        import ctypes

        # Windows only; elsewhere the attribute is missing and the alias None.
        size = ctypes.windll.kernel32.GetShortPathNameW(path, None, 0)  # type: ignore[attr-defined]
        if size == 0:
            return None
        buffer = ctypes.create_unicode_buffer(size)
        if ctypes.windll.kernel32.GetShortPathNameW(path, buffer, size) == 0:  # type: ignore[attr-defined]
            return None
        return str(buffer.value)
    except Exception:
        return None


def _usable_folder(folder: str | None) -> bool:
    if not folder:
        return False
    return folder.isascii() and _os.path.isdir(folder) and _os.access(folder, _os.W_OK | _os.X_OK)


def _capture_folder() -> str:
    """A folder for temporary listing files whose path the core can open.

    The temporary folder when its path is ASCII; else (on Windows) its short alias when that is
    ASCII; else the first writable of the system's usual temporary folders with an ASCII path;
    else the working folder, whose files are named relative to it ("."), which is ASCII whatever
    the folder's own name. Raises QuorvinPyError, saying why, when none is writable.
    """
    folder = _tempfile.gettempdir()
    if folder.isascii():
        return folder
    candidates = []
    if _os.name == "nt":
        candidates += [_short_path(folder), r"C:\TEMP", r"C:\TMP", r"\TEMP", r"\TMP"]
    else:
        candidates += ["/tmp", "/var/tmp", "/usr/tmp"]
    for candidate in candidates:
        if candidate is not None and _usable_folder(candidate):
            return candidate
    if _os.access(_os.curdir, _os.W_OK | _os.X_OK):
        return _os.curdir
    raise QuorvinPyError(
        "No folder for a temporary listing file: the path of the temporary folder %r is not ASCII, which "
        "the core cannot open, and neither another temporary folder nor the working folder is writable; "
        "set TMPDIR (TEMP on Windows) to a folder with an ASCII path." % folder
    )


@_contextmanager
def _interrupts_held() -> Iterator[None]:
    """Holds SIGINT back while the block runs, so that a KeyboardInterrupt cannot come between
    the opening of a file and the assignment of its handle, where nothing could close it; a
    Ctrl-C meanwhile is raised when the block ends. Holds nest: an inner one leaves SIGINT held
    for the outer. Elsewhere than in the main thread, and where signals cannot be held, the block
    simply runs."""
    if not hasattr(_signal, "pthread_sigmask") or _threading.current_thread() is not _threading.main_thread():
        yield
        return
    try:
        held_before = _signal.SIGINT in _signal.pthread_sigmask(_signal.SIG_BLOCK, ())
    except (OSError, ValueError):
        yield
        return
    try:
        # A Ctrl-C already on its way is raised as this call returns, before the block has begun;
        # the finally below lets SIGINT through again all the same.
        _signal.pthread_sigmask(_signal.SIG_BLOCK, {_signal.SIGINT})
        yield
    finally:
        if not held_before:
            _signal.pthread_sigmask(_signal.SIG_UNBLOCK, {_signal.SIGINT})


def _new_capture_file(prefix: str, suffix: str = "") -> str:
    """A new empty file for a listing capture, closed; returns a path of it that the core can open."""
    folder = _capture_folder()
    with _interrupts_held():
        handle, path = _tempfile.mkstemp(suffix=suffix, prefix=prefix, dir=folder)
        _os.close(handle)
    if folder == _os.curdir:
        path = _os.path.basename(path)  # relative to the working folder, so ASCII
    return path
