"""Fits the per-group element parameters of the density estimates and writes them into density.py.

Model, per chemical group g and composition with amounts n_e and N atoms:
    density-based:  rho ~ sum_e d[g][e] * n_e / N
    volume-based:   M / rho ~ sum_e v[g][e] * n_e          (cm3 per mole of formula units)
Both are linear in the parameters. Each group is fitted on the compounds of
measured_densities.csv that fall into it (the group rule of quorvinvesk.density), by ridge
least squares on relative residuals, pulled towards a prior for every element:
    d prior: density of the pure element;   v prior: its molar mass / that density.
The density of each pure element is a row of the group that the element alone falls into.
Elements held by fewer than MIN_COMPOUNDS rows of a group keep their prior. Fixed values are never changed; every other value is
kept within [0, upper bound]. The solver is plain cyclic coordinate descent, deterministic.

Re-run from the repository root:
    python3 scripts/density_fit/fit_density_parameters.py           # rewrites the block in density.py
    python3 scripts/density_fit/fit_density_parameters.py --check   # exit 1 when density.py differs
"""

import csv
import re
import sys
import types
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DENSITY_PY = ROOT / "python" / "quorvinvesk" / "density.py"
DATA = Path(__file__).with_name("measured_densities.csv")

# Import the group rule and the element tables from the source tree; the compiled basic module
# is not needed for that, so a stand-in takes its place.
sys.path.insert(0, str(ROOT / "python"))
sys.modules["quorvinvesk.basic"] = types.ModuleType("quorvinvesk.basic")
from quorvinvesk import density  # noqa: E402
from quorvinvesk.core import Composition  # noqa: E402

G = density.ChemicalGroup

ELEMENTS = {
    G.SPECIAL: "Ag Al As Au B Ba Be Bi Br C Ca Cd Ce Cl Co Cr Cs Cu Dy Er Eu F Fe Ga Gd Ge H Hf Hg Ho I In K La Li Lu Mg Mn Mo N Na Nb Nd Ni O P Pb Pd Pr Pt Pu Rb Re Rh Ru S Sb Sc Se Si Sm Sn Sr Ta Tb Te Th Ti Tm U V W Y Zn Zr",
    G.OXIDES: "Ag Al As Au B Ba Be Bi Br Ca Cd Ce Cl Co Cr Cs Cu Dy Er Eu F Fe Ga Gd Ge Hf Hg Ho I In K La Li Lu Mg Mn Mo Na Nb Nd Ni O P Pb Pd Pr Pt Pu Rb Re Rh Ru Sb Sc Se Si Sm Sn Sr Ta Tb Te Th Ti Tm U V W Y Zn Zr",
    G.IONIC: "Ag Al As Au B Ba Be Bi Br C Ca Cd Ce Cl Co Cr Cs Cu Dy Er Eu F Fe Ga Gd Ge H Hf Hg Ho I In K La Li Lu Mg Mn Mo N Na Nb Nd Ni P Pb Pd Pr Pt Pu Rb Re Rh Ru S Sb Sc Se Si Sm Sn Sr Ta Tb Te Th Ti Tm U V W Y Zn Zr",
    G.COVALENT: "Ag Al As Au B Ba Be Bi C Ca Cd Ce Co Cr Cs Cu Dy Er Eu Fe Ga Gd Ge H Hf Hg Ho In K La Li Lu Mg Mn Mo N Na Nb Nd Ni P Pb Pd Pr Pt Pu Rb Re Rh Ru Sb Sc Se Si Sm Sn Sr Ta Tb Te Th Ti Tm U V W Y Zn Zr",
    G.METALLIC: "Ag Al Au Ba Be Bi Ca Cd Ce Co Cr Cs Cu Dy Er Eu Fe Ga Gd H Hf Hg Ho In K La Li Lu Mg Mn Mo Na Nb Nd Ni Pb Pd Pr Pt Pu Rb Re Rh Ru Sc Sm Sn Sr Ta Tb Th Ti Tm U V W Y Zn Zr",
}

# Values that are given, not fitted: kept exactly as written here.
FIXED_D = {
    G.SPECIAL: {
        "O": 2.803086977083638,
        "Fe": 7.573616703301094,
        "C": 0.7837717057768152,
        "H": 1.3053436171711796,
        "Si": 2.2430650620904333,
        "Pu": 24.445349653173523,
    },
    G.OXIDES: {
        "O": 4.234973863874355,
        "Fe": 6.146147761739831,
        "Si": -0.435726941691965,
        "K": -0.163431777717433,
        "P": -1.77943265378295,
    },
    G.IONIC: {"Fe": 6.270310627269922, "C": 2.646450641713002, "H": 1.1505713427945583, "Si": 2.534645418530682},
    G.COVALENT: {
        "Fe": 8.66203602658465,
        "C": 4.880591873104211,
        "H": -0.167024758621456,
        "Si": 3.22797350194704,
        "K": -0.061890803311773,
    },
    G.METALLIC: {"Fe": 8.440177019358956, "H": 3.851890237219592, "K": -2.18374111044356, "Rb": -0.277166643409577},
}
FIXED_V = {
    G.SPECIAL: {
        "O": 7.116493082230652,
        "Fe": 2.2791703962656635,
        "C": 13.62745031894561,
        "H": 3.7377961473079324,
        "Si": 11.18548187067772,
        "Ni": -1.4490576687537,
        "Rh": -4.87546366043177,
    },
    G.OXIDES: {"O": 5.802996280425759, "Fe": 7.3704855773923255, "Si": 12.635159037982946},
    G.IONIC: {"Fe": 4.297814947844034, "C": 9.492909720076348, "H": 4.774852128960703, "Si": 11.177622587585303},
    G.COVALENT: {"Fe": 6.5844360285445775, "C": 5.415797499168082, "H": 7.00996441143203, "Si": 9.595183553431356},
    G.METALLIC: {"Fe": 6.732241132438064, "H": 1.0354436833379457, "Cs": 45.28238843286519},
}
D_UPPER = 24.445349653173523  # no fitted value may pass the largest given one
V_UPPER = 45.28238843286519

# Elements that are gases at room temperature: densities of the solid at its melting point,
# CRC Handbook of Chemistry and Physics, 97th ed. (2016), "Properties of the Elements"
# (rounded). Oxygen and hydrogen take the mean of the given values of the other groups.
GAS_SOLID_DENSITY = {"N": 1.03, "F": 1.7, "Cl": 2.03}

RIDGE = 0.05  # weight of the pull towards the prior, relative to one compound
SWEEPS = 5000
# An element held by fewer compounds of a group than this keeps its prior in that group: a single
# compound cannot tell the element's share from the misfit of the other elements it holds.
MIN_COMPOUNDS = 2


def read_compounds():
    rows = []
    with DATA.open(encoding="utf-8") as stream:
        lines = [line for line in stream if not line.startswith("#")]
    formulas_and_densities = [(row["formula"], float(row["density"])) for row in csv.DictReader(lines)]
    # Each element's own density is measured data too: a row of the group the element alone
    # falls into. It anchors elements whose only compounds hold an element of given value.
    formulas_and_densities += [(e, rho) for e, rho in density._unary_densities.items() if e in density._atomic_masses]
    for formula, rho in formulas_and_densities:
        composition = Composition(formula)
        amounts = composition.to_dict()
        molar_mass = sum(density._atomic_masses[e] * n for e, n in amounts.items())
        rows.append((density._find_chemical_group(composition), amounts, float(rho), molar_mass))
    return rows


def prior(table, group, element):
    fixed = FIXED_D if table == "d" else FIXED_V
    rho = density._unary_densities.get(element, GAS_SOLID_DENSITY.get(element))
    if rho is None:  # O or H: mean of the given values of this table
        given = [f[element] for f in fixed.values() if element in f]
        return sum(given) / len(given)
    return rho if table == "d" else density._atomic_masses[element] / rho


def fitted_elements(group, compounds, fixed):
    """The elements of a group that the fit changes; all others keep their given value or prior."""
    held_by = {}
    for amounts, _, _ in compounds:
        if all(e in ELEMENTS[group].split() for e in amounts):
            for e in amounts:
                held_by[e] = held_by.get(e, 0) + 1
    return [e for e in ELEMENTS[group].split() if e not in fixed and held_by.get(e, 0) >= MIN_COMPOUNDS]


def fit(table, group, compounds):
    names = ELEMENTS[group].split()
    fixed = (FIXED_D if table == "d" else FIXED_V)[group]
    upper = D_UPPER if table == "d" else V_UPPER
    # Priors beyond the bounds (the molar volumes of K, Rb and Cs) are cut to them.
    p = {e: fixed[e] if e in fixed else min(max(prior(table, group, e), 0.0), upper) for e in names}
    x = dict(p)
    rows = []  # (coefficients, target, weight): relative residuals
    for amounts, rho, molar_mass in compounds:
        if any(e not in x for e in amounts):
            continue
        atoms = sum(amounts.values())
        if table == "d":
            rows.append(({e: n / atoms for e, n in amounts.items()}, rho, 1.0 / rho))
        else:
            volume = molar_mass / rho
            rows.append((dict(amounts), volume, 1.0 / volume))
    free = fitted_elements(group, compounds, fixed)
    for _ in range(SWEEPS):
        largest_change = 0.0
        for e in free:
            scale = max(abs(p[e]), 1.0)
            a = RIDGE / scale**2
            b = RIDGE * p[e] / scale**2
            for coefficients, target, weight in rows:
                c = coefficients.get(e)
                if c is None:
                    continue
                rest = sum(x[k] * v for k, v in coefficients.items() if k != e)
                a += (weight * c) ** 2
                b += weight**2 * c * (target - rest)
            new = min(max(b / a, 0.0), upper)
            largest_change = max(largest_change, abs(new - x[e]))
            x[e] = new
        if largest_change < 1e-14:
            break
    return {e: float(x[e]) for e in sorted(names)}  # code-point order of the symbols


def render(name, comment, tables):
    lines = [comment, f"{name} = {{"]
    for group, values in tables.items():
        lines.append(f"    ChemicalGroup.{group.name}: {{")
        items = [f'"{e}": {v!r}' for e, v in values.items()]
        line = "       "
        for item in items:
            if len(line) + len(item) + 2 > 100:
                lines.append(line.rstrip())
                line = "       "
            line += " " + item + ","
        lines.append(line.rstrip())
        lines.append("    },")
    lines.append("}")
    return "\n".join(lines)


def main():
    compounds = read_compounds()
    by_group = {g: [(a, r, m) for grp, a, r, m in compounds if grp is g] for g in G}
    d_pars = {g: fit("d", g, by_group[g]) for g in G}
    v_pars = {g: fit("v", g, by_group[g]) for g in G}
    block = "\n".join(
        [
            "# BEGIN FITTED PARAMETERS (written by scripts/density_fit/fit_density_parameters.py)",
            render(
                "_D_PARS",
                "# Density contribution of one atom of the element in a composition of the group, g/cm3.",
                d_pars,
            ),
            "",
            render(
                "_V_PARS",
                "# Molar-volume contribution of the element in a composition of the group, cm3 per mole of atoms.",
                v_pars,
            ),
            "# END FITTED PARAMETERS",
        ]
    )
    source = DENSITY_PY.read_text(encoding="utf-8")
    pattern = re.compile(r"# BEGIN FITTED PARAMETERS.*?# END FITTED PARAMETERS", re.S)
    updated = pattern.sub(lambda _: block, source, count=1)
    for g in G:
        print(f"{g.name:9s} {len(by_group[g]):3d} compounds", file=sys.stderr)
    if "--check" in sys.argv:
        sys.exit(0 if updated == source else 1)
    DENSITY_PY.write_text(updated, encoding="utf-8")


if __name__ == "__main__":
    main()
