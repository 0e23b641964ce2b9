"""A T-x section of the binary salt LiF-NaF at 1 bar, with the phase-map routines.

The data-file examples/data/lithium_sodium_fluoride.dat (written for this example: an ideal
liquid and the two pure solid salts, see examples/data/README.md) makes a simple eutectic. A
temperature map at each composition gives the temperatures where the stable phases change: the
eutectic (the first liquid on heating) and the liquidus (the last solid). An amount map at
1050 K then adds NaF to 1 mol LiF and gives the compositions of the liquidus at that
temperature.

Run: python examples/salt_phase_diagram.py
"""

from pathlib import Path

from quorvinvesk.friendly import PhaseMapCalculation, ThermochemicalSystem

DATA_FILE = Path(__file__).resolve().parent / "data" / "lithium_sodium_fluoride.dat"
P_BAR = 1.0
T_MIN, T_MAX = 800.0, 1400.0  # K, the range of every temperature map
X_NAF = [i / 10 for i in range(11)]  # mole fraction of NaF
T_ISOTHERM = 1050.0  # K
NAF_MAX = 10.0  # mol of NaF added to 1 mol LiF along the isotherm


def load():
    ThermochemicalSystem.load(DATA_FILE)


def set_melt(n_lif, n_naf):
    """Remove every condition, then set the pressure and the salt, given as liquid constituents (mol)."""
    PhaseMapCalculation.remove_eq_conditions_all()
    PhaseMapCalculation.set_eq_P(P_BAR)
    PhaseMapCalculation.set_IA_pc("LIQUID", "LiF(l)", n_lif)
    PhaseMapCalculation.set_IA_pc("LIQUID", "NaF(l)", n_naf)


def boundaries_in_T(x_naf):
    """The temperatures (K) where the stable phases change, from T_MIN to T_MAX, for 1 mol of salt."""
    set_melt(1.0 - x_naf, x_naf)
    records = PhaseMapCalculation.calculate_ph_txs_T(T_MIN, T_MAX)
    # Records: the start of the map, every boundary, the end (sorted by T).
    return [record.T for record in records[1:-1]]


def section():
    """Rows (x_NaF, [boundary temperatures in K]) of the T-x section."""
    return [(x, boundaries_in_T(x)) for x in X_NAF]


def isotherm():
    """[(x_NaF of the liquid, solid salt)] at each boundary of the amount map at T_ISOTHERM.

    At a boundary the solid that vanishes or appears there has no amount but activity 1.
    """
    set_melt(1.0, 0.0)
    PhaseMapCalculation.set_eq_T(T_ISOTHERM)
    ranges = [PhaseMapCalculation.IA_range("LIQUID", "NaF(l)", 0.0, NAF_MAX)]
    records = PhaseMapCalculation.calculate_ph_txs_IA(ranges)
    found = []
    for record in records[1:-1]:
        liquid = record.phs["LIQUID"].pcs
        solid = max(("LiF(s)", "NaF(s)"), key=lambda name: record.phs[name].AC)
        found.append((liquid["NaF(l)"].X, solid))
    return found


def main():
    load()
    print("LiF-NaF at %g bar: temperatures where the stable phases change (K)" % P_BAR)
    print("  x(NaF)   boundaries")
    for x, temperatures in section():
        print("  %6.2f   %s" % (x, "  ".join("%8.2f" % T for T in temperatures)))
    print("At %.0f K, adding NaF to 1 mol LiF: boundaries at" % T_ISOTHERM)
    for x, solid in isotherm():
        print("  x(NaF) in the liquid = %.5f  (liquid saturated with %s)" % (x, solid))


if __name__ == "__main__":
    main()
