"""Standard Gibbs energies and enthalpies worked out from the coefficient lines of a data-file
with one range per species and the term list 6 1 2 3 4 5 6 (G = A + B T + C T ln T + D T^2 +
E T^3 + F/T, J/mol), read here without the core."""

import math
from pathlib import Path

import numpy as np

from reference import Phase, R

BUNDLED = Path(__file__).resolve().parents[3] / "python" / "quorvinvesk" / "data" / "carbon_hydrogen_oxygen.dat"


def species(path):
    """{name: (stoichiometry row, (A, B, C, D, E, F))} of every species of the file."""
    lines = Path(path).read_text().splitlines()
    found = {}
    for i in range(6, len(lines) - 2):
        head = lines[i + 1].split()
        numbers = lines[i + 2].split()
        if head[:2] == ["1", "1"] and len(numbers) == 7:
            found[lines[i].strip()] = (tuple(float(v) for v in head[2:]), tuple(float(v) for v in numbers[1:]))
    return found


def gibbs(coefficients, T):
    a, b, c, d, e, f = coefficients
    return a + b * T + c * T * math.log(T) + d * T**2 + e * T**3 + f / T


def enthalpy(coefficients, T):
    """H = G - T dG/dT of the same coefficients."""
    a, b, c, d, e, f = coefficients
    return a - c * T - d * T**2 - 2 * e * T**3 + 2 * f / T


def phase(data, name, members, T, columns=None):
    """A phase of the reference minimiser: `members` of `data` at T and 1 bar, with the stoichiometry
    columns `columns` (all when None)."""
    rows = np.array([data[m][0] for m in members], dtype=float)
    if columns is not None:
        rows = rows[:, columns]
    g = np.array([gibbs(data[m][1], T) / (R * T) for m in members])
    return Phase(name, rows, g)
