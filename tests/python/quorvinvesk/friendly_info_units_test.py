"""Library information and units of measure through the friendly classes, against the real core."""

import pytest

from quorvinvesk.core import (
    AmountUnit,
    EnergyUnit,
    PressureUnit,
    QuorvinInfo,
    TemperatureUnit,
    VolumeUnit,
)

KEYS = ["na", "nb", "nc", "nd", "ne", "nf", "ng", "nh", "ni", "nj", "nk"]


def test_array_size_reports(friendly):
    info = friendly.Info
    sizes = friendly.qvb.tqsize()
    assert info.get_array_size_max_dict() == dict(zip(KEYS, sizes))
    assert list(info.get_array_size_max_dict()) == KEYS
    first, second = info.get_array_size_max_list(), info.get_array_size_max_list()
    assert first == second == list(sizes) and first is not second
    lines = info.get_array_size_max_str().split("\n")
    assert lines[0] == "Quorvin Maximum Internal Array Dimensions" and lines[1] == "=" * 41
    assert len(lines) == 14 and lines[-1] == ""  # thirteen lines, the last one ended
    for line, key, letter in zip(lines[2:], KEYS, "abcdefghijk"):
        assert line.startswith(f"{letter} {info.get_array_size_max_dict()[key]:5d} ")
    assert lines[2] == f"a {sizes[0]:5d} Constituents."
    used = info.get_array_size_used_str().split("\n")
    assert used[0] == "Quorvin Currently Used Internal Array Dimensions" and used[1] == "=" * 48
    assert info.get_array_size_used_dict() == dict(zip(KEYS, friendly.qvb.tqused()))


def test_version_copyright_and_record(friendly):
    info = friendly.Info
    assert info.get_version_number() == "837.0.0"
    banner = info.get_copyright_message()
    assert banner == friendly.qvb.tqcprt() and banner.count("\n") == 2
    assert friendly.qvb.tqerr() == " ".join(banner.split("\n"))
    first, second = info.get_object(), info.get_object()
    assert isinstance(first, QuorvinInfo) and first is not second
    assert first.version_number == "837.0.0" and first.copyright_message == banner
    assert first.array_size_max == info.get_array_size_max_dict()
    assert first.array_size_max is not second.array_size_max


CORE_DEFAULTS = {
    "P": PressureUnit.bar,
    "V": VolumeUnit.dm3,
    "T": TemperatureUnit.K,
    "E": EnergyUnit.J,
    "A": AmountUnit.mol,
}
FRIENDLY_DEFAULTS = {
    "P": PressureUnit.atm,
    "V": VolumeUnit.m3,
    "T": TemperatureUnit.C,
    "E": EnergyUnit.kWh,
    "A": AmountUnit.kg,
}


def test_units_after_initialisation(friendly):
    friendly.qvb.tqini()
    assert friendly.Units.get() == CORE_DEFAULTS
    assert list(friendly.Units.get()) == ["P", "V", "T", "E", "A"]
    assert friendly.Units.get_str() == (
        "Units Currently Used by Quorvin\n" + "=" * 31 + "\n"
        "Pressure:    bar\nVolume:      dm3\nTemperature: K\nEnergy:      J\nAmount:      mol\n"
    )


def test_set_takes_its_defaults_not_the_current_units(friendly):
    friendly.Units.set()
    assert friendly.Units.get() == FRIENDLY_DEFAULTS
    friendly.qvb.tqini()
    friendly.Units.use_quorvin_defaults()
    assert friendly.Units.get() == FRIENDLY_DEFAULTS
    friendly.Units.set(T=TemperatureUnit.K)
    assert friendly.Units.get() == dict(FRIENDLY_DEFAULTS, T=TemperatureUnit.K)
    assert friendly.Units.get_str().split("\n")[2:7] == [
        "Pressure:    atm",
        "Volume:      m3",
        "Temperature: K",
        "Energy:      kWh",
        "Amount:      kg",
    ]


@pytest.mark.parametrize(
    "refused, message",
    [
        ({"P": VolumeUnit.m3}, "Invalid unit type. PressureUnit expected"),
        ({"V": PressureUnit.bar}, "Invalid unit type. VolumeUnit expected"),
        ({"T": EnergyUnit.J}, "Invalid unit type. TemperatureUnit expected"),
        ({"E": AmountUnit.mol}, "Invalid unit type. EnergyUnit expected"),
        ({"A": TemperatureUnit.K}, "Invalid unit type. AmountUnit expected"),
    ],
)
def test_a_refused_unit_leaves_every_unit_as_it_was(friendly, monkeypatch, refused, message):
    # The units before the refused one are set back too: the caches were built for the old units,
    # and a mass amount converted with a changed unit under them would be wrong.
    friendly.qvb.tqini()
    friendly.Units.set_A_unit(AmountUnit.gram)
    friendly.Units.set_T_unit(TemperatureUnit.F)
    before = friendly.Units.get()
    updates = []
    monkeypatch.setattr(friendly.ThermochemicalSystem, "_update", classmethod(lambda cls: updates.append(cls)))
    with pytest.raises(TypeError) as caught:
        friendly.Units.set(**refused)
    assert str(caught.value) == message
    assert friendly.Units.get() == before
    assert updates == []


@pytest.mark.parametrize(
    "setter, getter, unit",
    [
        ("set_P_unit", "get_P_unit", PressureUnit.Pa),
        ("set_V_unit", "get_V_unit", VolumeUnit.cm3),
        ("set_T_unit", "get_T_unit", TemperatureUnit.F),
        ("set_E_unit", "get_E_unit", EnergyUnit.cal),
        ("set_A_unit", "get_A_unit", AmountUnit.gram),
    ],
)
def test_single_setters_change_the_core_and_rebuild(friendly, monkeypatch, setter, getter, unit):
    seen = []
    monkeypatch.setattr(
        friendly.ThermochemicalSystem,
        "_update",
        classmethod(lambda cls: seen.append(getattr(friendly.Units, getter)())),
    )
    getattr(friendly.Units, setter)(unit)
    assert getattr(friendly.Units, getter)() is unit
    assert seen == [unit]  # the rebuild ran once, with the new unit already in force


def test_unit_change_without_data_leaves_no_system_record(friendly):
    friendly.Units.set_P_unit(PressureUnit.Pa)
    assert friendly.Units.get_P_unit() is PressureUnit.Pa
    assert friendly.ThermochemicalSystem.ts is None


def test_use_quorvin_defaults_goes_through_an_overriding_set(friendly):
    calls = []

    class MyUnits(friendly.Units):
        @classmethod
        def set(cls, **units):
            calls.append(units)

    MyUnits.use_quorvin_defaults()
    assert calls == [FRIENDLY_DEFAULTS]
