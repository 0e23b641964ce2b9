"""The demonstration job: methane and steam at 1000 K and 1 bar, calculated through quorvinvesk.friendly.

It loads the example data-file bundled with the package (C-H-O: an ideal gas and graphite,
data of the NIST-JANAF tables), sets the conditions, calculates the equilibrium and prints the
core's result table (or, in a build without it, the settings listing) and a short summary of
the stable phases.
"""

from importlib.resources import as_file, files

from quorvinvesk.friendly import EquilibriumCalculation, ThermochemicalSystem, qvb

T_K = 1000.0
P_BAR = 1.0
FEED = {"CH4": 1.0, "H2O": 1.0}  # mol


def stable_phase_summary(result):
    """Lines naming each stable phase with its amount and, for a mixture, its main constituents."""
    lines = ["Stable phases at %.2f K and %.5g bar:" % (result.T, result.P)]
    for phase in result.get_stable_phases():
        lines.append("  %-12s %10.6f mol" % (phase.name, phase.A))
        if len(phase.pcs) > 1:
            for pc in sorted(phase.pcs.values(), key=lambda state: state.X, reverse=True):
                if pc.X >= 1e-6:
                    lines.append("      %-10s x = %.6f" % (pc.name, pc.X))
    lines.append("Gibbs energy of the system: %.1f J" % result.G)
    return "\n".join(lines)


def main() -> None:
    resource = files("quorvinvesk") / "data" / "carbon_hydrogen_oxygen.dat"
    with as_file(resource) as path:
        ThermochemicalSystem.load(path)
    EquilibriumCalculation.set_eq_T(T_K)
    EquilibriumCalculation.set_eq_P(P_BAR)
    EquilibriumCalculation.set_IA_cfs(list(FEED), list(FEED.values()))
    # The core's result table where this build has the listing routine, else its settings listing.
    print_table = hasattr(qvb, "tqcel")
    result = EquilibriumCalculation.calculate_eq(print_results=print_table, return_result=True)
    assert result is not None
    if not print_table:
        print("Settings:")
        print(result.str_inputs.rstrip("\n"))
        print()
    print(stable_phase_summary(result))


if __name__ == "__main__":
    main()
