"""Units: the units of measure of the values that cross the interface."""

from typing import Any, cast

from .. import _units
from .. import basic as qvb
from ..core import AmountUnit, EnergyUnit, PressureUnit, Quantity, TemperatureUnit, VolumeUnit
from .base import FRIENDLY, _current_units, _StaticClass
from .system import ThermochemicalSystem


class Units(metaclass=_StaticClass):
    """Units of measure of the values that cross the interface: a static class, used without instances.

    The current units live in the core; every change rebuilds the caches of the loaded
    thermochemical system, whose values depend on them.
    """

    __module__ = FRIENDLY

    @classmethod
    def set(
        cls,
        P: PressureUnit = PressureUnit.atm,
        V: VolumeUnit = VolumeUnit.m3,
        T: TemperatureUnit = TemperatureUnit.C,
        E: EnergyUnit = EnergyUnit.kWh,
        A: AmountUnit = AmountUnit.kg,
    ) -> None:
        """Units.set(cls, P=PressureUnit.atm, V=VolumeUnit.m3, T=TemperatureUnit.C, E=EnergyUnit.kWh, A=AmountUnit.kg)

        Set all five units at once: a unit not given takes the default shown (atm, m3, C, kWh,
        kg), not its current value, so ``Units.set(T=TemperatureUnit.C)`` also changes pressure,
        volume, energy and amount. To change one unit alone, use set_P_unit, set_V_unit,
        set_T_unit, set_E_unit or set_A_unit. When one unit is refused, none is changed.

        :return: None; the caches and the record of the loaded system are rebuilt in the new units
        """
        _units.set_units_together(
            [
                (Quantity.Pressure, P),
                (Quantity.Volume, V),
                (Quantity.Temperature, T),
                (Quantity.Energy, E),
                (Quantity.Amount, A),
            ]
        )
        ThermochemicalSystem._update()

    @classmethod
    def use_quorvin_defaults(cls) -> None:
        """Units.use_quorvin_defaults(cls)

        Set the units atm, m3, C, kWh and kg.

        :return: None; the caches and the record of the loaded system are rebuilt in the new units
        """
        cls.set(P=PressureUnit.atm, V=VolumeUnit.m3, T=TemperatureUnit.C, E=EnergyUnit.kWh, A=AmountUnit.kg)

    @classmethod
    def set_P_unit(cls, unit: PressureUnit) -> None:
        """Units.set_P_unit(cls, unit)

        Set the pressure unit (a PressureUnit member).

        :return: None; the caches and the record of the loaded system are rebuilt in the new units
        """
        qvb.tqcsu(Quantity.Pressure, unit)
        ThermochemicalSystem._update()

    @classmethod
    def set_V_unit(cls, unit: VolumeUnit) -> None:
        """Units.set_V_unit(cls, unit)

        Set the volume unit (a VolumeUnit member).

        :return: None; the caches and the record of the loaded system are rebuilt in the new units
        """
        qvb.tqcsu(Quantity.Volume, unit)
        ThermochemicalSystem._update()

    @classmethod
    def set_T_unit(cls, unit: TemperatureUnit) -> None:
        """Units.set_T_unit(cls, unit)

        Set the temperature unit (a TemperatureUnit member).

        :return: None; the caches and the record of the loaded system are rebuilt in the new units
        """
        qvb.tqcsu(Quantity.Temperature, unit)
        ThermochemicalSystem._update()

    @classmethod
    def set_E_unit(cls, unit: EnergyUnit) -> None:
        """Units.set_E_unit(cls, unit)

        Set the energy unit (an EnergyUnit member).

        :return: None; the caches and the record of the loaded system are rebuilt in the new units
        """
        qvb.tqcsu(Quantity.Energy, unit)
        ThermochemicalSystem._update()

    @classmethod
    def set_A_unit(cls, unit: AmountUnit) -> None:
        """Units.set_A_unit(cls, unit)

        Set the amount unit (an AmountUnit member).

        :return: None; the caches and the record of the loaded system are rebuilt in the new units
        """
        qvb.tqcsu(Quantity.Amount, unit)
        ThermochemicalSystem._update()

    @classmethod
    def get(cls) -> dict[str, Any]:
        """Units.get(cls)

        The current units as a new dictionary with the keys "P", "V", "T", "E", "A".

        :return: dict of "P", "V", "T", "E", "A" to a PressureUnit, VolumeUnit, TemperatureUnit, EnergyUnit and AmountUnit member
        """
        return _current_units()

    @classmethod
    def get_P_unit(cls) -> PressureUnit:
        """Units.get_P_unit(cls)

        The current pressure unit.

        :return: PressureUnit
        """
        return cast(PressureUnit, qvb.tqgsu(Quantity.Pressure))

    @classmethod
    def get_V_unit(cls) -> VolumeUnit:
        """Units.get_V_unit(cls)

        The current volume unit.

        :return: VolumeUnit
        """
        return cast(VolumeUnit, qvb.tqgsu(Quantity.Volume))

    @classmethod
    def get_T_unit(cls) -> TemperatureUnit:
        """Units.get_T_unit(cls)

        The current temperature unit.

        :return: TemperatureUnit
        """
        return cast(TemperatureUnit, qvb.tqgsu(Quantity.Temperature))

    @classmethod
    def get_E_unit(cls) -> EnergyUnit:
        """Units.get_E_unit(cls)

        The current energy unit.

        :return: EnergyUnit
        """
        return cast(EnergyUnit, qvb.tqgsu(Quantity.Energy))

    @classmethod
    def get_A_unit(cls) -> AmountUnit:
        """Units.get_A_unit(cls)

        The current amount unit.

        :return: AmountUnit
        """
        return cast(AmountUnit, qvb.tqgsu(Quantity.Amount))

    @classmethod
    def get_str(cls) -> str:
        """Units.get_str(cls)

        A report of the current units, one row per quantity.

        :return: str: a title, its underline and one row per quantity
        """
        text = "Units Currently Used by Quorvin\n" + "=" * 31 + "\n"
        text += "Pressure:    %s\n" % qvb.tqgsu(Quantity.Pressure).name
        text += "Volume:      %s\n" % qvb.tqgsu(Quantity.Volume).name
        text += "Temperature: %s\n" % qvb.tqgsu(Quantity.Temperature).name
        text += "Energy:      %s\n" % qvb.tqgsu(Quantity.Energy).name
        text += "Amount:      %s\n" % qvb.tqgsu(Quantity.Amount).name
        return text
