"""The package module of enumerations and error classes, as basic and friendly use it."""

import pytest

import quorvinvesk.core as core
from quorvinvesk.core import QuorvinError, QuorvinPyError

ENUMERATIONS = [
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


def test_a_stream_record_holds_its_amounts_and_their_total():
    units = {"P": core.PressureUnit.bar, "T": core.TemperatureUnit.K}
    stream = core.StreamState("feed", 1000.0, 1.0, units)
    assert (stream.name, stream.T, stream.P, stream.units, stream.A_pcs, stream.A) == (
        "feed",
        1000.0,
        1.0,
        units,
        [],
        0.0,
    )
    stream.A_pcs.append(core.PhaseConstituentIncomingAmountState("GAS", "O2", 2.0))
    stream.A_pcs.append(core.PhaseConstituentIncomingAmountState("C(s)", "C(s)", 0.5))
    assert stream.A == 2.5
    stream.A_pcs[0]._A = 1.0  # as a stream calculation changes an amount it holds
    assert stream.A == 1.5


def test_a_stream_made_from_a_result_takes_the_constituents_present():
    result = core.EquilibriumCalculationResult(units={"T": core.TemperatureUnit.K})
    result.T, result.P = 1500.0, 2.0
    gas = core.PhaseState(0, "GAS", core.Status.ENTERED)
    for i, (name, amount) in enumerate([("O2", 0.25), ("CO", 0.0), ("CO2", 1.0)]):
        gas.pcs[name] = core.PhaseConstituentState(i, name, core.Status.ENTERED)
        gas.pcs[name].A = amount
    solid = core.PhaseState(1, "C(s)", core.Status.ENTERED)
    solid.pcs["C(s)"] = core.PhaseConstituentState(0, "C(s)", core.Status.ENTERED)
    result.phs = {"GAS": gas, "C(s)": solid}

    stream = result.create_stream(name="burnt")
    assert (stream.name, stream.T, stream.P, stream.units) == ("burnt", 1500.0, 2.0, result.units)
    assert stream.units is not result.units
    assert [(s.ph, s.pc, s.A) for s in stream.A_pcs] == [("GAS", "O2", 0.25), ("GAS", "CO2", 1.0)]
    assert stream.A == 1.25


def test_a_stream_result_record_starts_without_changes_and_streams():
    record = core.StreamCalculationResult(units={}, ts_md5="x", t_start=1.0, t_end=2.0, dt=1.0)
    assert isinstance(record, core.EquilibriumCalculationResult)
    assert (record.dCp, record.dH, record.dS, record.dG, record.dV, record.dV_estimated) == (None,) * 6
    assert record.streams == {} and record.streams is not core.StreamCalculationResult().streams
