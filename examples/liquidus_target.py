"""Target searches: the temperatures where solids appear when a LiF-NaF melt cools.

A melt of 0.3 mol LiF and 0.7 mol NaF (examples/data/lithium_sodium_fluoride.dat) at 1 bar.
`set_target_formation_of_ph` names the phase whose appearance is the target, and
`calculate_eq_T` searches the temperature from a guess and returns it (in the current
temperature unit, K here). The first solid on cooling is NaF(s), at the liquidus; LiF(s) forms
at the eutectic.

Run: python examples/liquidus_target.py
"""

from pathlib import Path

from quorvinvesk.friendly import EquilibriumCalculation, ThermochemicalSystem

DATA_FILE = Path(__file__).resolve().parent / "data" / "lithium_sodium_fluoride.dat"
P_BAR = 1.0
MELT = {"LiF(l)": 0.3, "NaF(l)": 0.7}  # mol
T_GUESS = 1100.0  # K


def set_melt():
    EquilibriumCalculation.remove_eq_conditions_all()
    EquilibriumCalculation.set_eq_P(P_BAR)
    for constituent, amount in MELT.items():
        EquilibriumCalculation.set_IA_pc("LIQUID", constituent, amount)


def formation_temperature(phase):
    """The temperature (K) at which `phase` forms from the melt, searched from T_GUESS."""
    set_melt()
    EquilibriumCalculation.set_target_formation_of_ph(phase)
    return EquilibriumCalculation.calculate_eq_T(T_GUESS)


def main():
    ThermochemicalSystem.load(DATA_FILE)
    print("Melt of %s at %g bar" % (" + ".join("%g mol %s" % (n, c) for c, n in MELT.items()), P_BAR))
    for phase in ("NaF(s)", "LiF(s)"):
        print("  %s forms at %.2f K" % (phase, formation_temperature(phase)))


if __name__ == "__main__":
    main()
