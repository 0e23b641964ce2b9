"""Steam reforming: the equilibrium gas of 1 mol CH4 and 1 mol H2O at 1 bar from 600 to 1400 K.

Loads the example data-file that comes with the package (C-H-O: an ideal gas and graphite),
prints the gas composition and the amount of graphite every 100 K, and finds the temperatures
where graphite appears and vanishes with one temperature map over the whole range.

Run: python examples/steam_reforming.py
"""

from importlib.resources import as_file, files

from quorvinvesk.friendly import EquilibriumCalculation, PhaseMapCalculation, ThermochemicalSystem

FEED = {"CH4": 1.0, "H2O": 1.0}  # mol
P_BAR = 1.0
T_LOW, T_HIGH = 600.0, 1400.0  # K
TABLE_STEP = 100.0  # K
GRAPHITE = "C(graphite)"
GAS_SPECIES = ("H2", "CO", "CO2", "CH4", "H2O")


def load():
    """Load the example data-file bundled with the package."""
    with as_file(files("quorvinvesk") / "data" / "carbon_hydrogen_oxygen.dat") as path:
        ThermochemicalSystem.load(path)


def set_feed(calculation):
    """Remove every condition, then set the pressure and the feed (units: bar and mol, the defaults)."""
    calculation.remove_eq_conditions_all()
    calculation.set_eq_P(P_BAR)
    calculation.set_IA_cfs(list(FEED), list(FEED.values()))


def equilibrium(T):
    """The result record of the feed's equilibrium at T (K)."""
    EquilibriumCalculation.set_eq_T(T)
    return EquilibriumCalculation.calculate_eq(return_result=True)


def temperatures(step):
    count = int(round((T_HIGH - T_LOW) / step))
    return [T_LOW + i * step for i in range(count + 1)]


def graphite_amount(result):
    """mol of graphite in the equilibrium (0 when it is not stable)."""
    return result.phs[GRAPHITE].A


def gas_table():
    """Rows (T, {species: mole fraction in the gas}, mol of graphite) every TABLE_STEP kelvin."""
    set_feed(EquilibriumCalculation)
    rows = []
    for T in temperatures(TABLE_STEP):
        result = equilibrium(T)
        gas = result.phs["GAS"].pcs
        rows.append((T, {name: gas[name].X for name in GAS_SPECIES}, graphite_amount(result)))
    return rows


def graphite_boundaries():
    """[(T, "appears" or "vanishes")] on heating, from one temperature map over the whole range.

    Both ends of the range hold the gas alone; the map looks between them all the same. Graphite
    is the only phase that comes and goes, so its boundaries alternate.
    """
    set_feed(PhaseMapCalculation)
    # The first record is the start of the map and the last its end; those between are boundaries.
    records = PhaseMapCalculation.calculate_ph_txs_T(T_LOW, T_HIGH)
    stable = graphite_amount(records[0]) > 0.0
    found = []
    for record in records[1:-1]:
        stable = not stable
        found.append((record.T, "appears" if stable else "vanishes"))
    return found


def main():
    load()
    print("Equilibrium of %s at %g bar" % (" + ".join("%g mol %s" % (n, f) for f, n in FEED.items()), P_BAR))
    print("   T/K  " + "".join("%9s" % ("x(%s)" % name) for name in GAS_SPECIES) + "   graphite/mol")
    for T, x, n_graphite in gas_table():
        print("%7.1f " % T + "".join("%9.5f" % x[name] for name in GAS_SPECIES) + "   %10.6f" % n_graphite)
    for T, change in graphite_boundaries():
        print("Graphite %s at %.2f K" % (change, T))


if __name__ == "__main__":
    main()
