"""Writes carbon_hydrogen_oxygen.dat from the standard values listed below (see README.md beside it).

Each species gets H298 (enthalpy of formation, elements in their standard states at 298.15 K
set to 0), S298 and a heat capacity Cp = a + b*T + c/T**2 fitted by least squares to the
tabulated Cp values. The Gibbs energy G(T) = H(T) - T*S(T) of that Cp is, exactly,

    G = A + B*T + C*T*ln(T) + D*T**2 + F/T
    C = -a,  D = -b/2,  F = -c/2,
    A = H298 - a*T0 - b*T0**2/2 + c/T0,
    B = a - (S298 - a*ln(T0) - b*T0 + c/(2*T0**2)),   T0 = 298.15 K,

which are the coefficients of the file's term list 1, T, T ln T, T^2, T^3, 1/T.
Run: python make_carbon_hydrogen_oxygen.py  (rewrites the .dat file next to this script).
"""

import math
from pathlib import Path

T0 = 298.15
T_MAX = 3000.0

# name, (C, H, O), H298 J/mol, S298 J/(mol K), {T: Cp J/(mol K)}; NIST-JANAF Thermochemical
# Tables, 4th edition (Chase 1998), values rounded as printed there.
GAS = [
    ("H2", (0, 2, 0), 0.0, 130.680, {298.15: 28.836, 500: 29.260, 1000: 30.205, 1500: 32.296}),
    ("O2", (0, 0, 2), 0.0, 205.147, {298.15: 29.376, 500: 31.091, 1000: 34.870, 1500: 36.966}),
    ("H2O", (0, 2, 1), -241826.0, 188.834, {298.15: 33.590, 500: 35.226, 1000: 41.268, 1500: 47.064}),
    ("CO", (1, 0, 1), -110527.0, 197.653, {298.15: 29.142, 500: 29.794, 1000: 33.183, 1500: 35.217}),
    ("CO2", (1, 0, 2), -393522.0, 213.795, {298.15: 37.135, 500: 44.627, 1000: 54.308, 1500: 58.379}),
    ("CH4", (1, 4, 0), -74873.0, 186.251, {298.15: 35.695, 500: 46.342, 1000: 71.795, 1500: 86.194}),
]
PURE = [
    ("C(graphite)", (1, 0, 0), 0.0, 5.740, {298.15: 8.517, 500: 14.623, 1000: 21.610, 1500: 23.904}),
]


def fit_cp(points):
    """Least-squares a, b, c of Cp = a + b*T + c/T**2 (exact through three points)."""
    rows = [(1.0, t, 1.0 / t**2, cp) for t, cp in points.items()]
    n = [[sum(r[i] * r[j] for r in rows) for j in range(3)] for i in range(3)]
    y = [sum(r[i] * r[3] for r in rows) for i in range(3)]
    # Gaussian elimination with partial pivoting on the 3x3 normal equations.
    m = [n[i] + [y[i]] for i in range(3)]
    for k in range(3):
        p = max(range(k, 3), key=lambda i: abs(m[i][k]))
        m[k], m[p] = m[p], m[k]
        for i in range(k + 1, 3):
            f = m[i][k] / m[k][k]
            m[i] = [m[i][j] - f * m[k][j] for j in range(4)]
    x = [0.0, 0.0, 0.0]
    for i in (2, 1, 0):
        x[i] = (m[i][3] - sum(m[i][j] * x[j] for j in range(i + 1, 3))) / m[i][i]
    return x


def gibbs_coefficients(h298, s298, cp_points):
    a, b, c = fit_cp(cp_points)
    big_a = h298 - a * T0 - b * T0**2 / 2 + c / T0
    s0 = s298 - a * math.log(T0) - b * T0 + c / (2 * T0**2)
    return [big_a, a - s0, -a, -b / 2, 0.0, -c / 2]


def species_lines(name, stoich, h298, s298, cp_points):
    coefficients = gibbs_coefficients(h298, s298, cp_points)
    return [
        f"{name:<25}",
        "1 1 " + " ".join(f"{v:.1f}" for v in stoich),
        f"{T_MAX:.1f} " + " ".join(f"{v:.10G}" for v in coefficients),
    ]


def main():
    title = "C-H-O ideal gas and graphite; data of NIST-JANAF 4th ed. 1998 (README)"
    assert len(title) <= 76  # columns 77-80 hold the flags of the title record
    lines = [f"{title:<80}"]
    lines.append(f"3 1 {len(GAS)} {len(PURE)}")
    lines.append(f"{'C':<25}{'H':<25}{'O':<25}")
    lines.append("12.011 1.008 15.999")
    lines.append("6 1 2 3 4 5 6")
    lines.append("2 1 2")
    lines.append("GAS")
    lines.append("IDMX")
    for species in GAS:
        lines.extend(species_lines(*species))
    for species in PURE:
        lines.extend(species_lines(*species))
    target = Path(__file__).with_name("carbon_hydrogen_oxygen.dat")
    target.write_text("\n".join(lines) + "\n", encoding="ascii")


if __name__ == "__main__":
    main()
