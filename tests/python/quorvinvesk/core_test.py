"""The package module of enumerations and error classes, as basic and friendly use it."""

import pytest

import quorvinvesk.core as core
from quorvinvesk.core import QuorvinError, QuorvinPyError

ENUMERATIONS = [
    "Status", "SolutionModel", "ConfigurationOption", "IoOption", "Quantity", "PressureUnit",
    "VolumeUnit", "TemperatureUnit", "EnergyUnit", "AmountUnit", "ConditionVariable",
    "TargetVariable", "PhaseMapVariable", "ResultVariable", "PhaseConstituentVariable",
    "StreamVariable", "PhaseConstituentData", "InteractionVariable", "LimitVariable",
    "FunctionData", "FunctionSumVariable", "VolumeEstimateSetting",
]


@pytest.mark.parametrize("name", ENUMERATIONS)
def test_every_member_is_found_by_its_own_name(name):
    enumeration = getattr(core, name)
    for member in enumeration:
        assert enumeration[member.name] is member
        assert isinstance(member, enumeration)
        assert hash(member) == hash(enumeration[member.name])
    with pytest.raises(KeyError):
        enumeration["no such member"]


@pytest.mark.parametrize(
    "name, members",
    [
        ("Status", "ENTERED DORMANT ELIMINATED"),
        ("IoOption", "FILE ERROR LIST PLOT LANGUAGE"),
        ("Quantity", "Pressure Volume Temperature Energy Amount"),
        ("PressureUnit", "bar atm Pa kPa psi torr"),
        ("VolumeUnit", "dm3 cm3 m3 ft3 in3"),
        ("TemperatureUnit", "K C F"),
        ("EnergyUnit", "J cal Btu kWh"),
        ("AmountUnit", "mol gram kg tonne lb"),
        ("ConditionVariable", "P VT T A IA MU AC CP H S G V AT XT XPT"),
        ("TargetVariable", "NoTarget P V T IA IA0 MU"),
        ("PhaseMapVariable", "TF TN PF PN IA0 IAF IAN"),
        ("LimitVariable", "PLOW PHIGH VLOW VHIGH TLOW THIGH"),
        ("FunctionData", "H S Cp Tt Ht V"),
        ("FunctionSumVariable", "G V"),
        ("InteractionVariable", "G M"),
        ("ConfigurationOption", "E"),
        ("VolumeEstimateSetting", "ALWAYS IFMISSING NEVER"),
        ("SolutionModel", "PURE IDMX RKMP RKMPM QKTO SUBL SUBG QUAS PICZ"),
    ],
)
def test_the_members_callers_rely_on_exist(name, members):
    enumeration = getattr(core, name)
    for member in members.split():
        assert enumeration[member].name == member


def test_the_error_classes_are_unrelated():
    assert not issubclass(QuorvinError, QuorvinPyError)
    assert not issubclass(QuorvinPyError, QuorvinError)
    assert issubclass(QuorvinError, Exception) and issubclass(QuorvinPyError, Exception)


def test_a_core_error_carries_its_number_and_message():
    error = QuorvinError(107, 'The file "x" cannot be opened')
    assert error.args == (107, 'The file "x" cannot be opened')
    assert (error.number, error.message) == (107, 'The file "x" cannot be opened')
    assert str(error) == 'Error 107: The file "x" cannot be opened'


def test_a_core_error_can_be_re_raised_as_one_text():
    error = QuorvinError(str(QuorvinError(104, "A data-file must be read first")) + "\nsystem.dat")
    assert error.number is None
    assert str(error) == "Error 104: A data-file must be read first\nsystem.dat"
