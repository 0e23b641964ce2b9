#!/usr/bin/env python3
"""Writes the data-files of the speed suite (run from this folder; the files are committed).

Made-up but physically shaped data: G = a + b T per constituent (a ~ enthalpy of formation,
-b ~ entropy), a few T ln T terms for heat capacity, one range up to 6000 K.
"""

W = 25  # column width of name records


def title(text):
    return text.ljust(80)


def names(items):
    return "".join(n.ljust(W) for n in items).rstrip()


def species(name, stoich, a, b, c=0.0):
    return [name.ljust(W + 1), "1 1 " + " ".join(str(s) for s in stoich),
            f"6000.0 {a:.1f} {b:.3f} {c:.3f} 0.0 0.0 0.0"]


def header(text, elements, masses, counts, pure):
    return [title(text), " ".join(str(v) for v in [len(elements), len(counts)] + counts + [pure]),
            names(elements), " ".join(f"{m}" for m in masses), "6 1 2 3 4 5 6", "2 1 2"]


# --- 1: C-H-O ideal gas with graphite-like solids -------------------------------------------
CHO_GAS = [  # name, (C, H, O), H, S
    ("CO", (1, 0, 1), -110530.0, 197.66), ("CO2", (1, 0, 2), -393520.0, 213.79),
    ("H2", (0, 2, 0), 0.0, 130.68), ("H2O", (0, 2, 1), -241826.0, 188.84),
    ("CH4", (1, 4, 0), -74870.0, 186.25), ("O2", (0, 0, 2), 0.0, 205.15),
    ("H", (0, 1, 0), 217998.0, 114.72), ("O", (0, 0, 1), 249170.0, 161.06),
    ("OH", (0, 1, 1), 37300.0, 183.74), ("C2H2", (2, 2, 0), 226730.0, 200.96),
    ("C", (1, 0, 0), 716680.0, 158.10), ("HO2", (0, 1, 2), 12020.0, 229.10),
    ("C2H4", (2, 4, 0), 52470.0, 219.32), ("CH2O", (1, 2, 1), -108580.0, 218.95),
]
CHO_SOLIDS = [("C(graphite)", (1, 0, 0), 0.0, 5.74), ("C(diamond)", (1, 0, 0), 1895.0, 2.38),
              ("C(glassy)", (1, 0, 0), 4000.0, 6.0)]


def gas_graphite(n):
    gas = CHO_GAS[:n]
    out = header(f"Speed suite: C-H-O ideal gas of {n} species with graphite-like solids",
                 ["C", "H", "O"], [12.011, 1.008, 15.999], [n], len(CHO_SOLIDS))
    out += ["GAS", "IDMX"]
    for name, s, h, entropy in gas:
        out += species(name, s, h, -entropy)
    for name, s, h, entropy in CHO_SOLIDS:
        out += species(name, s, h, -entropy)
    return out


# --- 1b: two-element gases beside their condensed phases ----------------------------------
CO_GAS = [  # name, (C, O), H, S
    ("CO", (1, 1), -110530.0, 197.66), ("CO2", (1, 2), -393520.0, 213.79), ("O2", (0, 2), 0.0, 205.15),
    ("O", (0, 1), 249170.0, 161.06), ("C", (1, 0), 716680.0, 158.10), ("C2", (2, 0), 830460.0, 199.40),
    ("C3", (3, 0), 839960.0, 237.20), ("C2O", (2, 1), 286600.0, 233.10), ("O3", (0, 3), 142670.0, 238.93),
]
HO_GAS = [  # name, (H, O), H, S
    ("H2", (2, 0), 0.0, 130.68), ("H2O", (2, 1), -241826.0, 188.84), ("O2", (0, 2), 0.0, 205.15),
    ("H", (1, 0), 217998.0, 114.72), ("O", (0, 1), 249170.0, 161.06), ("OH", (1, 1), 37300.0, 183.74),
    ("HO2", (1, 2), 12020.0, 229.10), ("H2O2", (2, 2), -135880.0, 232.99),
]


def two_element_gas(text, elements, masses, gas, solids):
    out = header(text, elements, masses, [len(gas)], len(solids))
    out += ["GAS", "IDMX"]
    for name, s, h, entropy in gas + solids:
        out += species(name, s, h, -entropy)
    return out


def co_gas_graphite():
    return two_element_gas("Speed suite: C-O ideal gas of 9 species with graphite", ["C", "O"], [12.011, 15.999],
                           CO_GAS, [("C(graphite)", (1, 0), 0.0, 5.74)])


def ho_gas_water():
    # Liquid water with a constant heat of vaporisation: it condenses below some 370 K at 1 bar.
    return two_element_gas("Speed suite: H-O ideal gas of 8 species with liquid water", ["H", "O"], [1.008, 15.999],
                           HO_GAS, [("H2O(l)", (2, 1), -285830.0, 69.95)])


# --- 2: binary polynomial liquid, a gas of 6 species, 8 compounds --------------------------
# Volatile enough to matter at high temperature, not to take the condensed phases.
AB_GAS6 = [("A(g)", (1, 0), 300000.0, 110.0), ("A2(g)", (2, 0), 430000.0, 180.0), ("B(g)", (0, 1), 290000.0, 105.0),
           ("B2(g)", (0, 2), 400000.0, 170.0), ("AB(g)", (1, 1), 380000.0, 175.0), ("A2B(g)", (2, 1), 520000.0, 230.0)]
# name, stoichiometry, a, -b: near the liquid at 1200 K, below it some 200 K lower.
AB_COMPOUNDS8 = [("A(s)", (1, 0), -12000.0, -10.0), ("B(s)", (0, 1), -14000.0, -10.0),
                 ("A3B(s)", (3, 1), -80000.0, -50.0), ("A2B(s)", (2, 1), -70000.0, -40.0),
                 ("AB(s)", (1, 1), -56000.0, -30.0), ("AB2(s)", (1, 2), -72000.0, -40.0),
                 ("AB3(s)", (1, 3), -84000.0, -50.0), ("A2B3(s)", (2, 3), -135000.0, -80.0)]


def polynomial_liquid():
    out = header("Speed suite: binary polynomial liquid, a gas of 6 species and 8 compounds",
                 ["A", "B"], [30.0, 40.0], [len(AB_GAS6), 2], len(AB_COMPOUNDS8))
    out += ["GAS", "IDMX"]
    for name, s, h, entropy in AB_GAS6:
        out += species(name, s, h, -entropy)
    out += ["LIQUID", "RKMP"]
    out += species("A(l)", (1, 0), 0.0, 0.0)
    out += species("B(l)", (0, 1), 0.0, 0.0)
    out += ["2", "1 2 3", "-24000.0 4.0", "6000.0 -1.5", "-2000.0 0.5", "0"]
    for name, s, h, entropy in AB_COMPOUNDS8:
        out += species(name, s, h, -entropy)
    return out


# --- 3: binary ionic liquid, 12 compounds, a two-constituent sublattice phase, gas of 14 ---
AB_GAS14 = AB_GAS6 + [("A3(g)", (3, 0), 560000.0, 240.0), ("A4(g)", (4, 0), 690000.0, 290.0),
                      ("B3(g)", (0, 3), 520000.0, 230.0), ("B4(g)", (0, 4), 640000.0, 280.0),
                      ("AB2(g)", (1, 2), 500000.0, 225.0), ("A2B2(g)", (2, 2), 640000.0, 280.0),
                      ("A3B(g)", (3, 1), 660000.0, 285.0), ("AB3(g)", (1, 3), 650000.0, 285.0)]
IONIC_COMPOUNDS12 = [("A(s)", (1, 0), 0.0, 0.0), ("B(s)", (0, 1), 0.0, 0.0),
                     ("A2B(s)", (2, 1), -370000.0, -25.0), ("AB(s)", (1, 1), -215000.0, -20.0),
                     ("A2B3(s)", (2, 3), -460000.0, -40.0), ("A3B(s)", (3, 1), -360000.0, -30.0),
                     ("AB2(s)", (1, 2), -240000.0, -28.0), ("A3B2(s)", (3, 2), -560000.0, -45.0),
                     ("A4B(s)", (4, 1), -350000.0, -35.0), ("AB3(s)", (1, 3), -250000.0, -35.0),
                     ("A4B3(s)", (4, 3), -780000.0, -60.0), ("A3B4(s)", (3, 4), -690000.0, -62.0)]
IONIC_LIQUID_BLOCK = """IONIC_LIQ
SUBI
A+1:B-2                   
1 1 2 1
6000.0 -330000.0 -10.00 0.0 0.0 0.0 0.0
A+1:Va                    
1 1 1 0
6000.0 2100.0 -6.95 0.0 0.0 0.0 0.0
B                         
1 1 0 1
6000.0 17500.0 -24.20 0.0 0.0 0.0 0.0
1 3
A+1                      
B-2                      Va                       B                        
2
1.0
-2.0 -1.0 0.0
1 1 1
1 2 3
3
1 2 4 1
-30000.0 0.0
3
1 2 3 1
20000.0 0.0
0""".split("\n")


def sublattice_block(name, shift):
    """(A)1(B,Va)1: two end members and one interaction."""
    out = [name, "SUBL"]
    out += species("A:B", (1, 1), -200000.0 + shift, 15.0)
    out += species("A:Va", (1, 0), 5000.0 + shift, 5.0)
    out += ["2", "1.0 1.0", "1 2", names(["A"]), names(["B", "Va"]), "1 1", "1 2",
            "3", "1 2 3 1", "-8000.0 1.0", "0"]
    return out


def raised(block, name, shift):
    """A copy of a phase block under another name, its end members `shift` J/mol higher."""
    out = [name]
    for line in block[1:]:
        if line.startswith("6000.0 "):
            v = line.split()
            v[1] = f"{float(v[1]) + shift:.1f}"
            line = " ".join(v)
        out.append(line)
    return out


def ionic_liquid(sublattice_phases=1, absent_copy=False):
    gas = AB_GAS14
    liquids = [3, 3] if absent_copy else [3]
    out = header("Speed suite: binary ionic liquid, 12 compounds, sublattice phases, gas of 14",
                 ["A", "B"], [30.0, 40.0], [len(gas)] + liquids + [2] * sublattice_phases, len(IONIC_COMPOUNDS12))
    out += ["GAS", "IDMX"]
    for name, s, h, entropy in gas:
        out += species(name, s, h, -entropy)
    out += IONIC_LIQUID_BLOCK
    if absent_copy:
        out += raised(IONIC_LIQUID_BLOCK, "IONIC_LIQ_HIGH", 30000.0)
    for k in range(sublattice_phases):
        out += sublattice_block(f"SUBLATTICE_{k + 1}", 3000.0 * k)
    for name, s, h, entropy in IONIC_COMPOUNDS12:
        out += species(name, s, h, -entropy)
    return out


# --- 4: ternary sublattice system -----------------------------------------------------------
def spinel_block(name, shift):
    """(Fe+2,Fe+3,Ni+2)1(O-2,Va)1 with two interactions."""
    end = [("Fe+2:O-2", (1, 0, 1), -270000.0), ("Fe+2:Va", (1, 0, 0), 10000.0),
           ("Fe+3:O-2", (1, 0, 1), -250000.0), ("Fe+3:Va", (1, 0, 0), 12000.0),
           ("Ni+2:O-2", (0, 1, 1), -240000.0), ("Ni+2:Va", (0, 1, 0), 8000.0)]
    out = [name, "SUBL"]
    for n, s, a in end:
        out += [n.ljust(W + 1), "1 1 " + " ".join(map(str, s)), f"6000.0 {a + shift:.1f} 100.0 -20.0 0.0 0.0 0.0"]
    out += ["2", "1.0 1.0", "3 2", names(["Fe+2", "Fe+3", "ni"]), names(["O-2", "va"]),
            "1 1 2 2 3 3", "1 2 1 2 1 2", "3", "1 2 4 1", "-5000.0 2.0", "3", "1 3 5 1", "-3000.0 1.0", "0"]
    return out


TERNARY_SOLIDS = [("Fe(s)", (1, 0, 0), 0.0, 27.3), ("Ni(s)", (0, 1, 0), 0.0, 29.9),
                  ("NiO(s)", (0, 1, 1), -240000.0, 38.0), ("FeO(s)", (1, 0, 1), -272000.0, 60.8),
                  ("Fe3O4(s)", (3, 0, 4), -1118000.0, 146.4), ("Fe2O3(s)", (2, 0, 3), -824000.0, 87.4)]


def ternary_sublattice(sublattice_phases=1):
    out = header(f"Speed suite: ternary sublattice system with {sublattice_phases} sublattice phase(s)",
                 ["Fe", "Ni", "O"], [55.845, 58.6934, 15.9994], [2] + [6] * sublattice_phases, len(TERNARY_SOLIDS))
    out += ["GAS", "IDMX"]
    out += species("O2", (0, 0, 2), 0.0, -205.15)
    out += species("Ni(g)", (0, 1, 0), 430000.0, -182.0)
    for k in range(sublattice_phases):
        out += spinel_block(f"SPINEL_{k + 1}", 4000.0 * k)
    for name, s, h, entropy in TERNARY_SOLIDS:
        out += species(name, s, h, -entropy)
    return out


# --- 5: the oxysulfide quadruplet melt with a never-stable second melt -------------------------
def quadruplet_melt_with_absent_copy():
    with open("../../tests/data/oxysulfide_melt.dat") as f:
        lines = f.read().split("\n")
    start = lines.index("OXYSULFIDE")
    end = next(i for i in range(start, len(lines)) if lines[i].startswith("Cu(s)"))
    block = lines[start:end]
    counts = lines[1].split()
    lines[0] = title("Speed suite: the oxysulfide quadruplet melt beside a copy 30 kJ/mol higher")
    lines[1] = " ".join([counts[0], "3"] + counts[2:4] + [counts[3], counts[4]])
    return lines[:end] + raised(block, "OXYSULFIDE_HIGH", 30000.0) + lines[end:-1]


def write(name, lines):
    with open(name, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    for n in (4, 8, 12, 14):
        write(f"speed_gas_graphite_{n}.dat", gas_graphite(n))
    write("speed_gas_co_graphite.dat", co_gas_graphite())
    write("speed_gas_ho_water.dat", ho_gas_water())
    write("speed_polynomial_liquid.dat", polynomial_liquid())
    write("speed_ionic_liquid_absent_copy.dat", ionic_liquid(1, absent_copy=True))
    write("speed_quadruplet_melt_absent_copy.dat", quadruplet_melt_with_absent_copy())
    for k in (1, 2, 3):
        write(f"speed_ionic_liquid_{k}.dat", ionic_liquid(k))
        write(f"speed_ternary_sublattice_{k}.dat", ternary_sublattice(k))
