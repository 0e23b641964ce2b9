"""Density estimates of compositions and chemical formulas from element tables.

Two independent estimates exist for each composition: a density-based one, the atom-weighted
mean of per-element density contributions (`_D_PARS`), and a volume-based one, the molar mass
divided by a sum of per-element molar-volume contributions (`_V_PARS`). Both tables hold
parameters per chemical group; the public estimate is the mean of the two. Densities are in
g/cm3, molar masses in g/mol, molar volumes in cm3 per mole of atoms.
"""

from enum import Enum
from typing import Any

from . import basic as qvb  # noqa: F401  (these three names stay importable from here, as before)
from .core import AmountUnit, Composition, Quantity, QuorvinBaseError  # noqa: F401


class DensityError(QuorvinBaseError):
    """A density that cannot be estimated: no atoms, an element without parameters, an estimate that is not positive."""


class ChemicalGroup(Enum):
    """Chemical group of a composition; it selects the parameters of the density estimates.

    SPECIAL: holds both elements of one of the pairs C-O, S-O, H-O, C-N or N-O.
    OXIDES: holds O (and no special pair).
    IONIC: holds S, F, Cl, Br or I (and neither of the above).
    COVALENT: holds C, N, P, Se, B, Si, Ge, As, Sb or Te (and none of the above).
    METALLIC: all others, hydrogen alone included.
    """

    SPECIAL = 0
    OXIDES = 1
    IONIC = 2
    COVALENT = 3
    METALLIC = 4


# Molar masses in g/mol.
_atomic_masses = {
    "H": 1.008,
    "He": 4.002602,
    "Li": 6.94,
    "Be": 9.0122,
    "B": 10.81,
    "C": 12.011,
    "N": 14.007,
    "O": 15.999,
    "F": 18.99840316,
    "Ne": 20.1797,
    "Na": 22.98976928,
    "Mg": 24.305,
    "Al": 26.9815385,
    "Si": 28.085,
    "P": 30.973762,
    "S": 32.06,
    "Cl": 35.45,
    "Ar": 39.948,
    "K": 39.0983,
    "Ca": 40.078,
    "Sc": 44.955908,
    "Ti": 47.867,
    "V": 50.9415,
    "Cr": 51.9961,
    "Mn": 54.938044,
    "Fe": 55.845,
    "Co": 58.933194,
    "Ni": 58.6934,
    "Cu": 63.546,
    "Zn": 65.38,
    "Ga": 69.723,
    "Ge": 72.63,
    "As": 74.921595,
    "Se": 78.971,
    "Br": 79.904,
    "Kr": 83.798,
    "Rb": 85.4678,
    "Sr": 87.62,
    "Y": 88.90584,
    "Zr": 91.224,
    "Nb": 92.90637,
    "Mo": 95.95,
    "Tc": 98,
    "Ru": 101.07,
    "Rh": 102.9055,
    "Pd": 106.42,
    "Ag": 107.8682,
    "Cd": 112.414,
    "In": 114.818,
    "Sn": 118.71,
    "Sb": 121.76,
    "Te": 127.6,
    "I": 126.90447,
    "Xe": 131.293,
    "Cs": 132.905452,
    "Ba": 137.327,
    "La": 138.90547,
    "Ce": 140.116,
    "Pr": 140.90766,
    "Nd": 144.242,
    "Pm": 145,
    "Sm": 150.36,
    "Eu": 151.964,
    "Gd": 157.25,
    "Tb": 158.92535,
    "Dy": 162.5,
    "Ho": 164.93033,
    "Er": 167.259,
    "Tm": 168.93422,
    "Yb": 173.04,
    "Lu": 174.9668,
    "Hf": 178.49,
    "Ta": 180.94788,
    "W": 183.84,
    "Re": 186.207,
    "Os": 190.23,
    "Ir": 192.217,
    "Pt": 195.084,
    "Au": 196.966569,
    "Hg": 200.592,
    "Tl": 204.38,
    "Pb": 207.2,
    "Bi": 208.9804,
    "Th": 232.0377,
    "Pa": 231.03588,
    "U": 238.02891,
    "Np": 237.0482,
    "Pu": 244,
    "Am": 243,
    "Cm": 247,
    "Bk": 247,
    "Cf": 251,
    "Es": 252,
    "Fm": 257,
    "Md": 258,
    "No": 259,
    "Lr": 262,
    "Rf": 267,
    "Db": 270,
    "Sg": 271,
    "Bh": 270,
    "Hs": 277,
    "Mt": 278,
    "Ds": 281,
    "Rg": 282,
    "Cn": 285,
    "Nh": 286,
    "Fl": 289,
    "Mc": 290,
    "Lv": 293,
    "Ts": 294,
    "Og": 294,
}

# The fit script writes this block in its own layout, which the formatter leaves alone.
# fmt: off
# BEGIN FITTED PARAMETERS (written by scripts/density_fit/fit_density_parameters.py)
# Density contribution of one atom of the element in a composition of the group, g/cm3.
_D_PARS = {
    ChemicalGroup.SPECIAL: {
        "Ag": 10.92231527775228, "Al": 3.429271784324278, "As": 5.7385, "Au": 19.3, "B": 0.0,
        "Ba": 8.15415309734853, "Be": 1.85, "Bi": 9.8, "Br": 2.928, "C": 0.7837717057768152,
        "Ca": 2.7449567689574597, "Cd": 8.667, "Ce": 6.7635, "Cl": 2.03, "Co": 8.88, "Cr": 7.195,
        "Cs": 4.569709053020478, "Cu": 7.843410073611115, "Dy": 8.55, "Er": 9.038, "Eu": 5.243,
        "F": 1.7, "Fe": 7.573616703301094, "Ga": 5.907, "Gd": 7.8952, "Ge": 5.3367,
        "H": 1.3053436171711796, "Hf": 13.205, "Hg": 13.5336, "Ho": 8.79485, "I": 4.92, "In": 7.305,
        "K": 1.9825325797426343, "La": 6.145, "Li": 0.6725033789895705, "Lu": 9.8402,
        "Mg": 2.701834048179302, "Mn": 7.315, "Mo": 10.2, "N": 0.9819796137786123,
        "Na": 2.142176142093081, "Nb": 8.46, "Nd": 7.0085, "Ni": 11.01004998397676,
        "O": 2.803086977083638, "P": 1.9242622104510538, "Pb": 21.478395764503556, "Pd": 11.71,
        "Pr": 6.7775, "Pt": 21.45, "Pu": 24.445349653173523, "Rb": 1.532, "Re": 20.665, "Rh": 12.4,
        "Ru": 12.2, "S": 2.820214525757403, "Sb": 6.684, "Sc": 2.9905, "Se": 4.8145,
        "Si": 2.2430650620904333, "Sm": 7.528, "Sn": 7.2725, "Sr": 5.446329837608169, "Ta": 16.5,
        "Tb": 8.2505, "Te": 6.24, "Th": 11.7, "Ti": 4.503, "Tm": 9.3265, "U": 19.05, "V": 5.96,
        "W": 19.325, "Y": 4.405, "Zn": 7.040098185260773, "Zr": 6.4895,
    },
    ChemicalGroup.OXIDES: {
        "Ag": 10.5, "Al": 2.4381316035517444, "As": 5.7385, "Au": 19.3, "B": 2.355,
        "Ba": 6.484461246901735, "Be": 1.85, "Bi": 9.8, "Br": 2.928, "Ca": 2.2466358243230626,
        "Cd": 8.667, "Ce": 6.7635, "Cl": 2.03, "Co": 8.59295837953135, "Cr": 6.611400148011999,
        "Cs": 1.9045, "Cu": 7.442226159929668, "Dy": 8.55, "Er": 9.038, "Eu": 5.243, "F": 1.7,
        "Fe": 6.146147761739831, "Ga": 5.907, "Gd": 7.8952, "Ge": 5.3367, "Hf": 13.205,
        "Hg": 13.5336, "Ho": 8.79485, "I": 4.92, "In": 7.305, "K": -0.163431777717433, "La": 6.145,
        "Li": 0.8770594858421573, "Lu": 9.8402, "Mg": 2.6313012121001553, "Mn": 6.30149303549936,
        "Mo": 6.833183484146117, "Na": 1.2148255671016037, "Nb": 7.022707670710739, "Nd": 7.0085,
        "Ni": 9.010429718781321, "O": 4.234973863874355, "P": -1.77943265378295,
        "Pb": 15.468806084740043, "Pd": 11.71, "Pr": 6.7775, "Pt": 21.45, "Pu": 19.758, "Rb": 1.532,
        "Re": 20.665, "Rh": 12.4, "Ru": 12.2, "Sb": 6.684, "Sc": 2.9905, "Se": 4.8145,
        "Si": -0.435726941691965, "Sm": 7.528, "Sn": 7.2725, "Sr": 4.761430972665641, "Ta": 16.5,
        "Tb": 8.2505, "Te": 6.24, "Th": 11.7, "Ti": 5.492866518844333, "Tm": 9.3265, "U": 19.05,
        "V": 5.96, "W": 16.59429943692426, "Y": 4.405, "Zn": 7.0672325433026755,
        "Zr": 8.766138169819731,
    },
    ChemicalGroup.IONIC: {
        "Ag": 8.954418611994932, "Al": 3.723865142967412, "As": 5.7385, "Au": 19.3, "B": 2.355,
        "Ba": 6.961955568145427, "Be": 1.85, "Bi": 13.931646631832638, "Br": 3.494605252609953,
        "C": 2.646450641713002, "Ca": 2.9180331076059405, "Cd": 8.35051397832151, "Ce": 6.7635,
        "Cl": 1.6167523210461099, "Co": 7.956129097927577, "Cr": 7.195, "Cs": 4.824173713910865,
        "Cu": 7.17024959257664, "Dy": 8.55, "Er": 9.038, "Eu": 5.243, "F": 3.254677281737913,
        "Fe": 6.270310627269922, "Ga": 5.907, "Gd": 7.8952, "Ge": 5.3367, "H": 1.1505713427945583,
        "Hf": 13.205, "Hg": 13.508713479097345, "Ho": 8.79485, "I": 4.580212720877976, "In": 7.305,
        "K": 1.6969726177391498, "La": 6.145, "Li": 2.0620872160364976, "Lu": 9.8402,
        "Mg": 3.1939762055315106, "Mn": 6.054243842304495, "Mo": 10.751277257122005, "N": 1.03,
        "Na": 2.029127185911188, "Nb": 8.46, "Nd": 7.0085, "Ni": 8.269913793076313, "P": 1.8215,
        "Pb": 12.53623287516196, "Pd": 11.71, "Pr": 6.7775, "Pt": 21.45, "Pu": 19.758,
        "Rb": 2.849156380896756, "Re": 20.665, "Rh": 12.4, "Ru": 12.2, "S": 1.715958156674151,
        "Sb": 8.289630979298183, "Sc": 2.9905, "Se": 4.8145, "Si": 2.534645418530682, "Sm": 7.528,
        "Sn": 8.832645647517465, "Sr": 5.312505622139122, "Ta": 16.5, "Tb": 8.2505, "Te": 6.24,
        "Th": 11.7, "Ti": 4.031375125079793, "Tm": 9.3265, "U": 18.282894994170146, "V": 5.96,
        "W": 17.266892142819593, "Y": 4.405, "Zn": 6.045216736356801, "Zr": 6.4895,
    },
    ChemicalGroup.COVALENT: {
        "Ag": 10.5, "Al": 2.2338934991928436, "As": 5.28442693644799, "Au": 19.3,
        "B": 2.6203468365742646, "Ba": 3.565, "Be": 1.85, "Bi": 9.8, "C": 4.880591873104211,
        "Ca": 1.9918700470257773, "Cd": 6.430837065484884, "Ce": 6.7635, "Co": 8.88, "Cr": 7.195,
        "Cs": 1.9045, "Cu": 8.94, "Dy": 8.55, "Er": 9.038, "Eu": 5.243, "Fe": 8.66203602658465,
        "Ga": 6.62602291593039, "Gd": 7.8952, "Ge": 5.4818205961945345, "H": -0.167024758621456,
        "Hf": 13.205, "Hg": 13.5336, "Ho": 8.79485, "In": 7.199977994643077,
        "K": -0.061890803311773, "La": 6.145, "Li": 0.534, "Lu": 9.8402, "Mg": 1.8107918690803564,
        "Mn": 7.315, "Mo": 11.541249467859306, "N": 2.8516914083165115, "Na": 0.97, "Nb": 8.46,
        "Nd": 7.0085, "Ni": 8.9, "P": 2.063503706203716, "Pb": 10.950041315100142, "Pd": 11.71,
        "Pr": 6.7775, "Pt": 21.45, "Pu": 19.758, "Rb": 1.532, "Re": 20.665, "Rh": 12.4, "Ru": 12.2,
        "Sb": 6.255994104925905, "Sc": 2.9905, "Se": 4.677773603709262, "Si": 3.22797350194704,
        "Sm": 7.528, "Sn": 7.356075785491241, "Sr": 2.62, "Ta": 16.5, "Tb": 8.2505,
        "Te": 5.991372683667707, "Th": 11.7, "Ti": 6.300068757332595, "Tm": 9.3265,
        "U": 23.731920752073957, "V": 5.96, "W": 21.74895312970719, "Y": 4.405,
        "Zn": 6.256814192425381, "Zr": 10.245962900359103,
    },
    ChemicalGroup.METALLIC: {
        "Ag": 10.5, "Al": 2.7149690134806232, "Au": 19.3, "Ba": 3.565, "Be": 1.85, "Bi": 9.8,
        "Ca": 1.2115296952524428, "Cd": 8.667, "Ce": 6.7635, "Co": 8.853190556541364, "Cr": 7.195,
        "Cs": 1.9045, "Cu": 8.673383863399755, "Dy": 8.55, "Er": 9.038, "Eu": 5.243,
        "Fe": 8.440177019358956, "Ga": 5.907, "Gd": 7.8952, "H": 3.851890237219592, "Hf": 13.205,
        "Hg": 13.5336, "Ho": 8.79485, "In": 7.305, "K": -2.18374111044356, "La": 6.145,
        "Li": 0.25373805044801867, "Lu": 9.8402, "Mg": 1.576229550397859, "Mn": 7.315, "Mo": 10.2,
        "Na": 0.7573088122634163, "Nb": 8.46, "Nd": 7.0085, "Ni": 8.828150109877996,
        "Pb": 11.350894852110864, "Pd": 11.71, "Pr": 6.7775, "Pt": 21.45, "Pu": 19.758,
        "Rb": -0.277166643409577, "Re": 20.665, "Rh": 12.4, "Ru": 12.2, "Sc": 2.9905,
        "Sm": 7.524146537975295, "Sn": 7.383260086966506, "Sr": 2.62, "Ta": 16.5, "Tb": 8.2505,
        "Th": 11.7, "Ti": 4.514391704522523, "Tm": 9.3265, "U": 21.06418692979357, "V": 5.96,
        "W": 19.325, "Y": 4.405, "Zn": 7.260877804470194, "Zr": 6.815681568861211,
    },
}

# Molar-volume contribution of the element in a composition of the group, cm3 per mole of atoms.
_V_PARS = {
    ChemicalGroup.SPECIAL: {
        "Ag": 9.38458732285802, "Al": 2.2856020250941427, "As": 13.055954517731113,
        "Au": 10.20552170984456, "B": 5.429593415317144, "Ba": 13.95732207404753,
        "Be": 4.87145945945946, "Bi": 21.324530612244896, "Br": 27.2896174863388,
        "C": 13.62745031894561, "Ca": 7.029342619915781, "Cd": 12.970347294334834,
        "Ce": 20.71649294004584, "Cl": 17.46305418719212, "Co": 6.636620945945945,
        "Cr": 7.226699096594857, "Cs": 22.597745183765028, "Cu": 4.872035104247945,
        "Dy": 19.005847953216374, "Er": 18.506196061075457, "Eu": 28.98416936868205,
        "F": 11.175531270588236, "Fe": 2.2791703962656635, "Ga": 11.803453529710513,
        "Gd": 19.91716485966157, "Ge": 13.609533981674065, "H": 3.7377961473079324,
        "Hf": 13.516849678152216, "Hg": 14.821776910799787, "Ho": 18.753057755390937,
        "I": 25.793591463414636, "In": 15.717727583846681, "K": 14.755786892351917,
        "La": 22.6046330349878, "Li": 3.804450909642646, "Lu": 17.780817463059694,
        "Mg": 0.9094739571702016, "Mn": 7.510327272727272, "Mo": 9.40686274509804,
        "N": 10.208965706620118, "Na": 6.065125083812454, "Nb": 10.981840425531914,
        "Nd": 20.581008775058855, "Ni": -1.4490576687537, "O": 7.116493082230652,
        "P": 10.89678403052883, "Pb": 9.01473884621661, "Pd": 9.08795900939368,
        "Pr": 20.790506824050166, "Pt": 9.094825174825175, "Pu": 12.34942807976516,
        "Rb": 45.28238843286519, "Re": 9.010742801838859, "Rh": -4.87546366043177,
        "Ru": 8.284426229508197, "S": 9.593498339809672, "Sb": 18.21663674446439,
        "Sc": 15.032906871760575, "Se": 16.4027417177277, "Si": 11.18548187067772,
        "Sm": 19.97343251859724, "Sn": 16.32313509797181, "Sr": 8.622508157300187,
        "Ta": 10.966538181818182, "Tb": 19.2625113629477, "Te": 20.448717948717945,
        "Th": 19.832282051282053, "Ti": 10.630024428159004, "Tm": 18.113356564627676,
        "U": 12.49495590551181, "V": 8.54723154362416, "W": 9.5130659767141, "Y": 20.18293757094211,
        "Zn": 3.951993551753928, "Zr": 14.057169273441716,
    },
    ChemicalGroup.OXIDES: {
        "Ag": 10.273161904761904, "Al": 4.845321305582171, "As": 13.055954517731113,
        "Au": 10.20552170984456, "B": 4.590233545647559, "Ba": 19.349865943960896,
        "Be": 4.87145945945946, "Bi": 21.324530612244896, "Br": 27.2896174863388,
        "Ca": 10.13976610822849, "Cd": 12.970347294334834, "Ce": 20.71649294004584,
        "Cl": 17.46305418719212, "Co": 5.744150815202817, "Cr": 6.248603039129045,
        "Cs": 45.28238843286519, "Cu": 7.909551079221403, "Dy": 19.005847953216374,
        "Er": 18.506196061075457, "Eu": 28.98416936868205, "F": 11.175531270588236,
        "Fe": 7.3704855773923255, "Ga": 11.803453529710513, "Gd": 19.91716485966157,
        "Ge": 13.609533981674065, "Hf": 13.516849678152216, "Hg": 14.821776910799787,
        "Ho": 18.753057755390937, "I": 25.793591463414636, "In": 15.717727583846681,
        "K": 17.48254151372005, "La": 22.6046330349878, "Li": 4.295277539357763,
        "Lu": 17.780817463059694, "Mg": 5.0800050899650095, "Mn": 7.111388345923891,
        "Mo": 12.283906373620884, "Na": 10.316727238353685, "Nb": 12.238978949716563,
        "Nd": 20.581008775058855, "Ni": 5.554387103799333, "O": 5.802996280425759,
        "P": 15.428800928796651, "Pb": 17.60631507811873, "Pd": 9.08795900939368,
        "Pr": 20.790506824050166, "Pt": 9.094825174825175, "Pu": 12.34942807976516,
        "Rb": 45.28238843286519, "Re": 9.010742801838859, "Rh": 8.29883064516129,
        "Ru": 8.284426229508197, "Sb": 18.21663674446439, "Sc": 15.032906871760575,
        "Se": 16.4027417177277, "Si": 12.635159037982946, "Sm": 19.97343251859724,
        "Sn": 16.32313509797181, "Sr": 14.179301625519043, "Ta": 10.966538181818182,
        "Tb": 19.2625113629477, "Te": 20.448717948717945, "Th": 19.832282051282053,
        "Ti": 6.397136411721881, "Tm": 18.113356564627676, "U": 12.49495590551181,
        "V": 8.54723154362416, "W": 13.239218596974075, "Y": 20.18293757094211,
        "Zn": 8.65233700780117, "Zr": 9.032866312914683,
    },
    ChemicalGroup.IONIC: {
        "Ag": 9.911445782590127, "Al": 8.232329227636422, "As": 13.055954517731113,
        "Au": 10.20552170984456, "B": 4.590233545647559, "Ba": 24.8016253634601,
        "Be": 4.87145945945946, "Bi": 18.480573130583355, "Br": 22.2727121770983,
        "C": 9.492909720076348, "Ca": 14.50693459273393, "Cd": 15.131702543835997,
        "Ce": 20.71649294004584, "Cl": 16.20683317307762, "Co": 4.562260704886322,
        "Cr": 7.226699096594857, "Cs": 26.946677290043404, "Cu": 7.530460173182734,
        "Dy": 19.005847953216374, "Er": 18.506196061075457, "Eu": 28.98416936868205,
        "F": 5.904859242323328, "Fe": 4.297814947844034, "Ga": 11.803453529710513,
        "Gd": 19.91716485966157, "Ge": 13.609533981674065, "H": 4.774852128960703,
        "Hf": 13.516849678152216, "Hg": 16.000275296455087, "Ho": 18.753057755390937,
        "I": 28.347480476114143, "In": 15.717727583846681, "K": 20.0419582159016,
        "La": 22.6046330349878, "Li": 4.079815245524355, "Lu": 17.780817463059694,
        "Mg": 8.2900794316022, "Mn": 8.587029615212565, "Mo": 7.2337688188741565,
        "N": 13.599029126213592, "Na": 11.287192831765205, "Nb": 10.981840425531914,
        "Nd": 20.581008775058855, "Ni": 4.2070460772194425, "P": 17.004535822124623,
        "Pb": 17.53780056625867, "Pd": 9.08795900939368, "Pr": 20.790506824050166,
        "Pt": 9.094825174825175, "Pu": 12.34942807976516, "Rb": 29.438242199540774,
        "Re": 9.010742801838859, "Rh": 8.29883064516129, "Ru": 8.284426229508197,
        "S": 13.100991754152398, "Sb": 18.362595291727917, "Sc": 15.032906871760575,
        "Se": 16.4027417177277, "Si": 11.177622587585303, "Sm": 19.97343251859724,
        "Sn": 15.824597508588816, "Sr": 18.891208206490088, "Ta": 10.966538181818182,
        "Tb": 19.2625113629477, "Te": 20.448717948717945, "Th": 19.832282051282053,
        "Ti": 11.477176206151487, "Tm": 18.113356564627676, "U": 18.282869241526907,
        "V": 8.54723154362416, "W": 8.243502252388833, "Y": 20.18293757094211,
        "Zn": 10.996454629892538, "Zr": 14.057169273441716,
    },
    ChemicalGroup.COVALENT: {
        "Ag": 10.273161904761904, "Al": 9.463809659491886, "As": 13.43737600851945,
        "Au": 10.20552170984456, "B": 4.096813549742807, "Ba": 38.52089761570827,
        "Be": 4.87145945945946, "Bi": 21.324530612244896, "C": 5.415797499168082,
        "Ca": 17.061973856302355, "Cd": 17.652520017532783, "Ce": 20.71649294004584,
        "Co": 6.636620945945945, "Cr": 7.226699096594857, "Cs": 45.28238843286519,
        "Cu": 7.108053691275168, "Dy": 19.005847953216374, "Er": 18.506196061075457,
        "Eu": 28.98416936868205, "Fe": 6.5844360285445775, "Ga": 11.054273563562553,
        "Gd": 19.91716485966157, "Ge": 13.363239117072213, "H": 7.00996441143203,
        "Hf": 13.516849678152216, "Hg": 14.821776910799787, "Ho": 18.753057755390937,
        "In": 17.14639547724433, "K": 45.28238843286519, "La": 22.6046330349878,
        "Li": 12.99625468164794, "Lu": 17.780817463059694, "Mg": 10.959065148887602,
        "Mn": 7.510327272727272, "Mo": 7.777482623745058, "N": 3.6196953830153205,
        "Na": 23.70079307216495, "Nb": 10.981840425531914, "Nd": 20.581008775058855,
        "Ni": 6.59476404494382, "P": 12.621446890479426, "Pb": 19.867115761555443,
        "Pd": 9.08795900939368, "Pr": 20.790506824050166, "Pt": 9.094825174825175,
        "Pu": 12.34942807976516, "Rb": 45.28238843286519, "Re": 9.010742801838859,
        "Rh": 8.29883064516129, "Ru": 8.284426229508197, "Sb": 19.969522486466673,
        "Sc": 15.032906871760575, "Se": 15.481926621912145, "Si": 9.595183553431356,
        "Sm": 19.97343251859724, "Sn": 16.732432114683444, "Sr": 33.44274809160305,
        "Ta": 10.966538181818182, "Tb": 19.2625113629477, "Te": 20.73235020886598,
        "Th": 19.832282051282053, "Ti": 7.441157212358451, "Tm": 18.113356564627676,
        "U": 13.43976224447389, "V": 8.54723154362416, "W": 7.063622933454695,
        "Y": 20.18293757094211, "Zn": 10.573265261508183, "Zr": 10.612373256304078,
    },
    ChemicalGroup.METALLIC: {
        "Ag": 10.273161904761904, "Al": 9.424438006030014, "Au": 10.20552170984456,
        "Ba": 38.52089761570827, "Be": 4.87145945945946, "Bi": 21.324530612244896,
        "Ca": 24.279411293625913, "Cd": 12.970347294334834, "Ce": 20.71649294004584,
        "Co": 6.564638470366633, "Cr": 7.226699096594857, "Cs": 45.28238843286519,
        "Cu": 7.068669303557293, "Dy": 19.005847953216374, "Er": 18.506196061075457,
        "Eu": 28.98416936868205, "Fe": 6.732241132438064, "Ga": 11.803453529710513,
        "Gd": 19.91716485966157, "H": 1.0354436833379457, "Hf": 13.516849678152216,
        "Hg": 14.821776910799787, "Ho": 18.753057755390937, "In": 15.717727583846681,
        "K": 45.28238843286519, "La": 22.6046330349878, "Li": 10.706299408440811,
        "Lu": 17.780817463059694, "Mg": 14.352150241195224, "Mn": 7.510327272727272,
        "Mo": 9.40686274509804, "Na": 18.9025188767055, "Nb": 10.981840425531914,
        "Nd": 20.581008775058855, "Ni": 6.260513401372271, "Pb": 18.23807096066083,
        "Pd": 9.08795900939368, "Pr": 20.790506824050166, "Pt": 9.094825174825175,
        "Pu": 12.34942807976516, "Rb": 45.28238843286519, "Re": 9.010742801838859,
        "Rh": 8.29883064516129, "Ru": 8.284426229508197, "Sc": 15.032906871760575,
        "Sm": 19.84303535020148, "Sn": 16.429172711448757, "Sr": 33.44274809160305,
        "Ta": 10.966538181818182, "Tb": 19.2625113629477, "Th": 19.832282051282053,
        "Ti": 10.644999182273429, "Tm": 18.113356564627676, "U": 14.0005477938613,
        "V": 8.54723154362416, "W": 9.5130659767141, "Y": 20.18293757094211,
        "Zn": 9.049437008136493, "Zr": 14.267867960192198,
    },
}
# END FITTED PARAMETERS
# fmt: on

# Densities of the pure elements in g/cm3; they replace both estimates for a single element.
_unary_densities = {
    "Ac": 10.07,
    "Ag": 10.5,
    "Al": 2.701,
    "Am": 12.835,
    "As": 5.7385,
    "Au": 19.3,
    "B": 2.355,
    "Ba": 3.565,
    "Be": 1.85,
    "Bi": 9.8,
    "Bk": 14.71,
    "Br": 2.928,
    "C": 2.263445,
    "Ca": 1.545,
    "Cd": 8.667,
    "Ce": 6.7635,
    "Cf": 15.28,
    "Cm": 13.511,
    "Co": 8.88,
    "Cr": 7.195,
    "Cs": 1.9045,
    "Cu": 8.94,
    "Dy": 8.55,
    "Er": 9.038,
    "Eu": 5.243,
    "Fe": 7.86,
    "Ga": 5.907,
    "Gd": 7.8952,
    "Ge": 5.3367,
    "Hf": 13.205,
    "Hg": 13.5336,
    "Ho": 8.79485,
    "I": 4.92,
    "In": 7.305,
    "Ir": 22.4605,
    "K": 0.86,
    "La": 6.145,
    "Li": 0.534,
    "Lu": 9.8402,
    "Mg": 1.74,
    "Mn": 7.315,
    "Mo": 10.2,
    "Na": 0.97,
    "Nb": 8.46,
    "Nd": 7.0085,
    "Ni": 8.9,
    "Np": 20.45,
    "Os": 22.48,
    "P": 1.8215,
    "Pa": 15.37,
    "Pb": 11.3435,
    "Pd": 11.71,
    "Pm": 7.26,
    "Po": 9.2,
    "Pr": 6.7775,
    "Pt": 21.45,
    "Pu": 19.758,
    "Ra": 5,
    "Rb": 1.532,
    "Re": 20.665,
    "Rh": 12.4,
    "Ru": 12.2,
    "S": 2.07,
    "Sb": 6.684,
    "Sc": 2.9905,
    "Se": 4.8145,
    "Si": 2.3295,
    "Sm": 7.528,
    "Sn": 7.2725,
    "Sr": 2.62,
    "Ta": 16.5,
    "Tb": 8.2505,
    "Tc": 11.5,
    "Te": 6.24,
    "Th": 11.7,
    "Ti": 4.503,
    "Tl": 11.85,
    "Tm": 9.3265,
    "U": 19.05,
    "V": 5.96,
    "W": 19.325,
    "Y": 4.405,
    "Yb": 6.9385,
    "Zn": 7.14,
    "Zr": 6.4895,
}

# A composition holding both elements of one of these pairs is SPECIAL, whatever else it holds.
_SPECIAL_PAIRS = [
    frozenset({"C", "O"}),
    frozenset({"S", "O"}),
    frozenset({"H", "O"}),
    frozenset({"C", "N"}),
    frozenset({"N", "O"}),
]

# Otherwise the first group that shares an element with the composition wins.
_GROUPS = (
    (ChemicalGroup.OXIDES, frozenset({"O"})),
    (ChemicalGroup.IONIC, frozenset({"S", "F", "Cl", "Br", "I"})),
    (ChemicalGroup.COVALENT, frozenset({"C", "N", "P", "Se", "B", "Si", "Ge", "As", "Sb", "Te"})),
)


def _as_double(value: Any) -> float:
    # The interpreter's own number-to-double rule: floats, integers and objects with __float__
    # or __index__; a text is refused although float() would parse it.
    if hasattr(type(value), "__float__"):
        return float(value)
    if hasattr(type(value), "__index__"):
        return float(value.__index__())
    raise TypeError(f"must be real number, not {type(value).__name__}")


def _require_str(value: object, name: str) -> None:
    if type(value) is not str:
        raise TypeError(
            "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)" % (name, "str", type(value).__name__)
        )


def _require_positive(density: float, estimate: str) -> None:
    # The fitted contributions of a few elements are negative, so a composition rich in them can
    # sum to no density at all: such a composition is not covered, as one with an unknown element.
    if not density > 0:
        raise DensityError(
            "Composition not covered by the model: the %s estimate is %r g/cm3, not positive." % (estimate, density)
        )


def _find_chemical_group(composition: "Composition") -> "ChemicalGroup":
    """The chemical group of a composition: SPECIAL before OXIDES, IONIC, COVALENT, METALLIC."""
    elements = composition.elements
    for pair in _SPECIAL_PAIRS:
        if pair <= elements:
            return ChemicalGroup.SPECIAL
    for group, group_elems in _GROUPS:
        if elements & group_elems:
            return group
    return ChemicalGroup.METALLIC


def estimate_density_composition_dbased(composition: "Composition") -> "float":
    """Density-based estimate of a composition, in g/cm3.

    The atom-weighted mean of the density contributions of its elements in its chemical group.
    A single element gives its tabulated density; a composition of electrons alone gives 1e-06.
    Raises DensityError when the composition has no atoms, an element has no parameter or the
    estimate is not positive.
    """

    def _is_electron_component(name: Any) -> bool:
        try:
            return name.upper().startswith("E(") or name.upper() == "EA" or name.upper().startswith("E[")
        except AttributeError:
            return False

    num_atoms = composition.num_atoms
    if num_atoms == 0:
        for element in composition.elements:
            if _is_electron_component(element):
                return 1e-06
        raise DensityError("Composition has zero atoms, cannot estimate density.")
    pars = _D_PARS[_find_chemical_group(composition)]
    composition_dict = composition.to_dict()
    try:
        total_density = sum(pars[element] * count for element, count in composition_dict.items())
    except KeyError as error:
        raise DensityError("Composition not covered by the model: " + str(error)) from error
    density = total_density / num_atoms
    elements = composition.elements
    if len(elements) == 1:
        (element,) = elements
        try:
            density = _unary_densities[element]
        except KeyError:
            raise DensityError("Unary density for element '" + str(element) + "' not available.") from None
    _require_positive(density, "density-based")
    return density


def estimate_density_composition_vbased(composition: "Composition", molar_mass: "float") -> "float":
    """Volume-based estimate of a composition, in g/cm3.

    The molar mass (g/mol) divided by the sum of the molar-volume contributions of its elements
    in its chemical group. A single element gives its tabulated density. Raises DensityError
    when an element has no parameter or the estimate is not positive, ZeroDivisionError when the
    volume sum is zero.
    """
    molar_mass = _as_double(molar_mass)
    pars = _V_PARS[_find_chemical_group(composition)]
    composition_dict = composition.to_dict()
    try:
        volume = sum(pars[element] * count for element, count in composition_dict.items())
    except KeyError as error:
        raise DensityError("Composition not covered by the model: " + str(error)) from error
    density = molar_mass / volume
    elements = composition.elements
    if len(elements) == 1:
        (element,) = elements
        try:
            density = _unary_densities[element]
        except KeyError:
            raise DensityError("Unary density for element '" + str(element) + "' not available.") from None
    _require_positive(density, "volume-based")
    return density


def estimate_density_composition(composition: "Composition", molar_mass: "float") -> "float":
    """Estimated density of a composition with the given molar mass (g/mol), in g/cm3.

    The mean of the density-based and the volume-based estimate; DensityError when either fails.
    """
    molar_mass = _as_double(molar_mass)
    dbased = estimate_density_composition_dbased(composition)
    vbased = estimate_density_composition_vbased(composition, molar_mass)
    return (dbased + vbased) / 2


def estimate_density_cf_dbased(formula: "str") -> "float":
    """Density-based estimate of the composition of a formula such as "Fe2O3", in g/cm3."""
    _require_str(formula, "formula")
    composition = Composition(formula)
    return estimate_density_composition_dbased(composition)


def estimate_density_cf_vbased(formula: "str", atomic_masses: dict[str, float] = _atomic_masses) -> "float":
    """Volume-based estimate of the composition of a formula, in g/cm3.

    The molar mass is summed from `atomic_masses` (g/mol); an element missing there raises KeyError.
    """
    _require_str(formula, "formula")
    composition = Composition(formula)
    composition_dict = composition.to_dict()
    molar_mass = sum(atomic_masses[element] * count for element, count in composition_dict.items())
    return estimate_density_composition_vbased(composition, molar_mass)


def estimate_density_cf(formula: "str", atomic_masses: dict[str, float] = _atomic_masses) -> "float":
    """Estimated density of the composition of a formula, in g/cm3: the mean of both estimates."""
    _require_str(formula, "formula")
    dbased = estimate_density_cf_dbased(formula)
    vbased = estimate_density_cf_vbased(formula, atomic_masses)
    return (dbased + vbased) / 2
