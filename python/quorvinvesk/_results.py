"""The states of a result record: what the builders of EquilibriumCalculationBase read of the last calculation.

The record itself is put together by `EquilibriumCalculationBase.get_result_object`, from the
states of the system components and of the phases (with their constituents) built here. Masses
and volumes are read with the core's units switched for the query and set back at once; the
density setting decides where an estimated volume stands in for the core's.
"""

from math import isnan

from . import basic as qvb
from .core import (
    AmountUnit,
    PhaseConstituentState,
    PhaseState,
    Quantity,
    QuorvinError,
    ResultVariable,
    SystemComponentState,
    VolumeEstimateSetting,
    VolumeUnit,
    calculate_aggregate_Vs_rhos,
)
from .friendly.base import _int32, _loaded_phs, _loaded_scs, _real

# The core's refusal of a mass amount unit while a constituent has no mass (an electron).
_NO_MASS_UNIT_ERROR = 204

# Chemical elements of atomic numbers 1 to 103: a system component of one of these names counts
# in the element total of a result record.
_ELEMENT_SYMBOLS = frozenset(
    """H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn Ga Ge As Se Br Kr
    Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb
    Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am Cm Bk Cf Es Fm Md No Lr""".split()
)


def _override_volume(state, setting):
    """Puts the estimated density, volume and volume per amount of a constituent or phase state in
    place of the core's where the density setting asks for it (for IFMISSING: where the core gives
    no volume), and records in `is_rho_estimated` which of the two the state holds."""
    if setting == VolumeEstimateSetting.NEVER:
        state.is_rho_estimated = False
        return
    if setting == VolumeEstimateSetting.IFMISSING and not (isnan(state.V) or state.V == 0.0):
        return
    if setting in (VolumeEstimateSetting.IFMISSING, VolumeEstimateSetting.ALWAYS):
        state.is_rho_estimated = True
        state.rho = state.rho_estimated
        state.V = state.V_estimated
        state.VM = state.VM_estimated


def _mass_and_volume(i_ph, i_pc, A, mm_g, to_g):
    """(amount unit, volume unit, mass in g, volume in cm3) of a constituent.

    The core's units are switched to gram and cm3 for the two queries and set back whatever
    happens. Where the core refuses the gram unit (a system with a massless electron
    constituent), the mass comes from the amount and the cached molar mass instead.
    """
    A_unit = qvb.tqgsu(Quantity.Amount)
    V_unit = qvb.tqgsu(Quantity.Volume)
    try:
        try:
            qvb.tqcsu(Quantity.Amount, AmountUnit.gram)
            in_grams = True
        except QuorvinError as error:
            if error.number != _NO_MASS_UNIT_ERROR:
                raise
            in_grams = False
        qvb.tqcsu(Quantity.Volume, VolumeUnit.cm3)
        if in_grams:
            A_g = qvb.tqgetr(ResultVariable.A, i_ph, i_pc)
        elif A_unit == AmountUnit.mol:
            A_g = A * mm_g
        else:
            A_g = A * to_g[A_unit]
        V_cm3 = qvb.tqgetr(ResultVariable.V, i_ph, i_pc)
    finally:
        try:
            qvb.tqcsu(Quantity.Amount, A_unit)
        finally:
            qvb.tqcsu(Quantity.Volume, V_unit)
    return A_unit, V_unit, A_g, V_cm3


def _amount_in_mol(query):
    """Runs the amount query `query` with the amount unit mol and sets the previous unit back whatever happens."""
    unit = qvb.tqgsu(Quantity.Amount)
    try:
        qvb.tqcsu(Quantity.Amount, AmountUnit.mol)
        return query()
    finally:
        qvb.tqcsu(Quantity.Amount, unit)


class _ResultStates:
    """The states of a result record of `EquilibriumCalculationBase`: system components and phases with their constituents. A mixin."""

    # Set by EquilibriumCalculationBase.
    _density_config: VolumeEstimateSetting
    _to_g: dict[AmountUnit, float | None]
    _to_cm3: dict[VolumeUnit, float]

    @classmethod
    def _get_result_ph_pcs(cls, i_ph, A_ph):
        """EquilibriumCalculationBase._get_result_ph_pcs(cls, i_ph, A_ph)

        The states of the constituents of one phase, by constituent name.
        """
        i_ph = _int32(i_ph)
        A_ph = _real(A_ph)
        result = {}
        A_ph = float(qvb.tqgetr(ResultVariable.A, i_ph, -1))
        for i_pc in range(_loaded_phs()[i_ph]["pcs"]["count"]):
            name = _loaded_phs()[i_ph]["pcs"][i_pc]["name"]
            pc = PhaseConstituentState(i_pc, name, qvb.tqgspc(i_ph, i_pc))
            result[name] = pc
            pc.A = qvb.tqgetr(ResultVariable.A, i_ph, i_pc)
            pc.AC = qvb.tqgetr(ResultVariable.AC, i_ph, i_pc)
            pc.MU = qvb.tqgetr(ResultVariable.MU, i_ph, i_pc)
            if not pc.A > 0.0:
                continue
            pc.X = pc.A / A_ph
            pc.Cp = qvb.tqgetr(ResultVariable.CP, i_ph, i_pc)
            pc.H = qvb.tqgetr(ResultVariable.H, i_ph, i_pc)
            pc.S = qvb.tqgetr(ResultVariable.S, i_ph, i_pc)
            pc.G = qvb.tqgetr(ResultVariable.G, i_ph, i_pc)
            pc.V = qvb.tqgetr(ResultVariable.V, i_ph, i_pc)
            pc.CpM = qvb.tqgetr(ResultVariable.CPM, i_ph, i_pc)
            pc.HM = qvb.tqgetr(ResultVariable.HM, i_ph, i_pc)
            pc.SM = qvb.tqgetr(ResultVariable.SM, i_ph, i_pc)
            pc.GM = qvb.tqgetr(ResultVariable.GM, i_ph, i_pc)
            pc.VM = qvb.tqgetr(ResultVariable.VM, i_ph, i_pc)
            entry = _loaded_phs()[i_ph]["pcs"][i_pc]
            A_unit, V_unit, A_g, V_cm3 = _mass_and_volume(i_ph, i_pc, pc.A, entry["mm_g"], cls._to_g)
            pc.rho = A_g / V_cm3 if V_cm3 > 0.0 else 0.0
            pc.rho_estimated = _loaded_phs()[i_ph]["pcs"][i_pc]["rho_estimated"]
            V_conversion = cls._to_cm3[V_unit]
            V_cm3_estimated = 0.0
            if pc.rho_estimated > 0.0:
                if A_unit == AmountUnit.mol:
                    A_g = pc.A * _loaded_phs()[i_ph]["pcs"][i_pc]["mm_g"]
                else:
                    A_conversion = cls._to_g[A_unit]
                    A_g = pc.A * A_conversion
                V_cm3_estimated = A_g / pc.rho_estimated
            pc.V_estimated = V_cm3_estimated / V_conversion
            # A constituent without mass (an electron) has no estimated volume: 0.0, not a division by zero.
            if A_g > 0.0:
                pc.VM_estimated = (V_cm3_estimated * _loaded_phs()[i_ph]["pcs"][i_pc]["mm_g"]) / (A_g * V_conversion)
            else:
                pc.VM_estimated = 0.0
                _override_volume(pc, cls._density_config)
        return result

    @classmethod
    def _get_result_ph_scs(cls, i_ph, A_ph):
        """EquilibriumCalculationBase._get_result_ph_scs(cls, i_ph, A_ph)

        The amounts and fractions of the system components within one phase, by component name.
        """
        i_ph = _int32(i_ph)
        A_ph = _real(A_ph)
        result = {}
        for i_sc in range(_loaded_scs()["count"]):
            name = _loaded_scs()[i_sc]["name"]
            sc = SystemComponentState(i_sc, name)
            result[name] = sc
            if A_ph > 0.0:
                try:
                    sc.A = qvb.tqgetr(ResultVariable.AP, i_ph, i_sc)
                except QuorvinError:
                    pass
                try:
                    sc.X = qvb.tqgetr(ResultVariable.XP, i_ph, i_sc)
                except QuorvinError:
                    pass
            else:
                sc.A = 0.0
        return result

    @classmethod
    def _get_result_phs(cls):
        """EquilibriumCalculationBase._get_result_phs(cls)

        The states of all phases, by phase name, in phase index order.
        """
        result = {}
        A_sys = qvb.tqgetr(ResultVariable.A)
        for i_ph in range(_loaded_phs()["count"]):
            A_ph = qvb.tqgetr(ResultVariable.A, i_ph)
            ph = PhaseState(i_ph, _loaded_phs()[i_ph]["name"], qvb.tqgsp(i_ph))
            ph.A = A_ph
            ph.AC = qvb.tqgetr(ResultVariable.AC, i_ph)
            ph.MU = qvb.tqgetr(ResultVariable.MU, i_ph)
            ph.scs.update(cls._get_result_ph_scs(i_ph, A_ph))
            ph.pcs.update(cls._get_result_ph_pcs(i_ph, A_ph))
            if A_ph > 0.0:
                ph.X = A_ph / A_sys
                ph.Cp = qvb.tqgetr(ResultVariable.CP, i_ph)
                ph.H = qvb.tqgetr(ResultVariable.H, i_ph)
                ph.S = qvb.tqgetr(ResultVariable.S, i_ph)
                ph.G = qvb.tqgetr(ResultVariable.G, i_ph)
                ph.V = qvb.tqgetr(ResultVariable.V, i_ph)
                ph.CpM = qvb.tqgetr(ResultVariable.CPM, i_ph)
                ph.HM = qvb.tqgetr(ResultVariable.HM, i_ph)
                ph.SM = qvb.tqgetr(ResultVariable.SM, i_ph)
                ph.GM = qvb.tqgetr(ResultVariable.GM, i_ph)
                ph.VM = qvb.tqgetr(ResultVariable.VM, i_ph)
                _, ph.V_estimated, ph.rho, ph.rho_estimated, ph.is_rho_estimated = calculate_aggregate_Vs_rhos(
                    list(ph.pcs.values())
                )
                A_mol = _amount_in_mol(lambda i_ph=i_ph: qvb.tqgetr(ResultVariable.A, i_ph))
                ph.VM_estimated = ph.V_estimated / A_mol if A_mol > 0.0 else 0.0
                _override_volume(ph, cls._density_config)
            result[ph.name] = ph
        return result

    @classmethod
    def _get_result_scs(cls):
        """EquilibriumCalculationBase._get_result_scs(cls)

        The states of all system components in the whole system, by component name. X is the
        amount relative to the summed amount of the components that are chemical elements
        (NaN when there are none); AC and MU are NaN where the amount is 0 or the core refuses them.
        """
        n = _loaded_scs()["count"]
        element_total = 0.0
        for i in range(n):
            if _loaded_scs()[i]["name"] in _ELEMENT_SYMBOLS:
                element_total += qvb.tqgetr(ResultVariable.A, -1, i)
        result = {}
        for i in range(n):
            A = qvb.tqgetr(ResultVariable.A, -1, i)
            X = A / element_total if element_total > 0.0 else float("nan")
            if A == 0.0:
                AC = MU = float("nan")
            else:
                try:
                    AC = qvb.tqgetr(ResultVariable.AC, -1, i)
                except QuorvinError:
                    AC = float("nan")
                try:
                    MU = qvb.tqgetr(ResultVariable.MU, -1, i)
                except QuorvinError:
                    MU = float("nan")
            name = _loaded_scs()[i]["name"]
            sc = SystemComponentState(i, name)
            result[name] = sc
            sc.A = A
            sc.X = X
            sc.AC = AC
            sc.MU = MU
        return result
