"""Adiabatic flame temperature of carbon monoxide burnt in oxygen at 1 bar.

Fuel 1 mol CO and oxidant 3 mol O2 (the excess oxygen keeps the flame within the data's range),
both at 298.15 K. The streams are defined from their phase constituents with `create_st`, and
`reaction_adiabatic` finds the temperature at which the equilibrium of the burnt gas has the
enthalpy of the two streams.

The same fuel made from the formula "CO" with `create_st_cfs` is another stream: a stream made
from formulas is the equilibrium of their amounts at the stream's temperature, and at 298.15 K
CO is not stable: it becomes graphite and CO2 (2 CO = C + CO2), and the heat of that change is
gone before the fuel reaches the flame. The second figure printed is that flame's temperature.

The data's heat capacities are fitted up to 1500 K (see python/quorvinvesk/data/README.md); the
flame temperatures lie above, on that fit's extrapolation.

Run: python examples/adiabatic_flame.py
"""

from importlib.resources import as_file, files

from quorvinvesk.friendly import StreamCalculation, ThermochemicalSystem

T_IN = 298.15  # K, both streams
P_BAR = 1.0
FUEL_CO = 1.0  # mol
OXIDANT_O2 = 3.0  # mol


def load():
    """Load the example data-file bundled with the package (units after loading: K, bar, J, mol)."""
    with as_file(files("quorvinvesk") / "data" / "carbon_hydrogen_oxygen.dat") as path:
        ThermochemicalSystem.load(path)


def formula_fuel():
    """The fuel stream made from the formula CO: the equilibrium of 1 mol CO at T_IN.

    That equilibrium is an ordinary calculation: it is made before any stream is given amounts
    of its own, and the conditions it leaves are removed after it.
    """
    fuel = StreamCalculation.create_st_cfs("fuel", ["CO"], [FUEL_CO], T=T_IN, P=P_BAR)
    StreamCalculation.remove_eq_conditions_all()
    return fuel


def stream_of_constituent(name, constituent, amount):
    """A stream of one gas constituent at T_IN, defined by its amount: nothing is equilibrated."""
    StreamCalculation.create_st(name, T_IN, P_BAR)
    StreamCalculation.set_IA_pc(name, "GAS", constituent, amount)
    return StreamCalculation.streams[name]


def flame(fuel):
    """The result record of the adiabatic reaction of the stream record `fuel` with the oxidant."""
    oxidant = stream_of_constituent("oxidant", "O2", OXIDANT_O2)
    return StreamCalculation.reaction_adiabatic([fuel, oxidant], P=P_BAR)


def main():
    load()
    fuel_from_formula = formula_fuel()
    result = flame(stream_of_constituent("fuel", "CO", FUEL_CO))
    print("Adiabatic flame of %g mol CO and %g mol O2 from %.2f K at %g bar" % (FUEL_CO, OXIDANT_O2, T_IN, P_BAR))
    print("  flame temperature: %.2f K" % result.T)
    print("  enthalpy change:   %.3g J" % result.dH)
    for name, state in result.phs["GAS"].pcs.items():
        if state.A > 1e-6:
            print("  %-4s %9.6f mol" % (name, state.A))
    print("Fuel made from the formula CO at %.2f K holds:" % T_IN)
    for record in fuel_from_formula.A_pcs:
        if record.A > 1e-6:
            print("  %-12s %9.6f mol" % (record.pc, record.A))
    print("  flame temperature with that fuel: %.2f K" % flame(fuel_from_formula).T)


if __name__ == "__main__":
    main()
