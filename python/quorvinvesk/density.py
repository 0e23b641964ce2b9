"""Density estimates of compositions and chemical formulas from element tables.

Two independent estimates exist for each composition: a density-based one, the atom-weighted
mean of per-element density contributions (`_D_PARS`), and a volume-based one, the molar mass
divided by a sum of per-element molar-volume contributions (`_V_PARS`). Both tables hold
parameters per chemical group; the public estimate is the mean of the two. Densities are in
g/cm3, molar masses in g/mol, molar volumes in cm3 per mole of atoms.
"""

from enum import Enum

from . import basic as qvb
from .core import Composition, Quantity, AmountUnit


class DensityError(Exception):
    """Custom exception for errors in density estimations."""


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
    "H": 1.008, "He": 4.002602, "Li": 6.94, "Be": 9.0122, "B": 10.81, "C": 12.011, "N": 14.007,
    "O": 15.999, "F": 18.99840316, "Ne": 20.1797, "Na": 22.98976928, "Mg": 24.305,
    "Al": 26.9815385, "Si": 28.085, "P": 30.973762, "S": 32.06, "Cl": 35.45, "Ar": 39.948,
    "K": 39.0983, "Ca": 40.078, "Sc": 44.955908, "Ti": 47.867, "V": 50.9415, "Cr": 51.9961,
    "Mn": 54.938044, "Fe": 55.845, "Co": 58.933194, "Ni": 58.6934, "Cu": 63.546, "Zn": 65.38,
    "Ga": 69.723, "Ge": 72.63, "As": 74.921595, "Se": 78.971, "Br": 79.904, "Kr": 83.798,
    "Rb": 85.4678, "Sr": 87.62, "Y": 88.90584, "Zr": 91.224, "Nb": 92.90637, "Mo": 95.95,
    "Tc": 98, "Ru": 101.07, "Rh": 102.9055, "Pd": 106.42, "Ag": 107.8682, "Cd": 112.414,
    "In": 114.818, "Sn": 118.71, "Sb": 121.76, "Te": 127.6, "I": 126.90447, "Xe": 131.293,
    "Cs": 132.905452, "Ba": 137.327, "La": 138.90547, "Ce": 140.116, "Pr": 140.90766,
    "Nd": 144.242, "Pm": 145, "Sm": 150.36, "Eu": 151.964, "Gd": 157.25, "Tb": 158.92535,
    "Dy": 162.5, "Ho": 164.93033, "Er": 167.259, "Tm": 168.93422, "Yb": 173.04, "Lu": 174.9668,
    "Hf": 178.49, "Ta": 180.94788, "W": 183.84, "Re": 186.207, "Os": 190.23, "Ir": 192.217,
    "Pt": 195.084, "Au": 196.966569, "Hg": 200.592, "Tl": 204.38, "Pb": 207.2, "Bi": 208.9804,
    "Th": 232.0377, "Pa": 231.03588, "U": 238.02891, "Np": 237.0482, "Pu": 244, "Am": 243,
    "Cm": 247, "Bk": 247, "Cf": 251, "Es": 252, "Fm": 257, "Md": 258, "No": 259, "Lr": 262,
    "Rf": 267, "Db": 270, "Sg": 271, "Bh": 270, "Hs": 277, "Mt": 278, "Ds": 281, "Rg": 282,
    "Cn": 285, "Nh": 286, "Fl": 289, "Mc": 290, "Lv": 293, "Ts": 294, "Og": 294,
}

# BEGIN FITTED PARAMETERS (written by scripts/density_fit/fit_density_parameters.py)
# Density contribution of one atom of the element in a composition of the group, g/cm3.
_D_PARS = {
    ChemicalGroup.SPECIAL: {
        "Ag": 10.944081366926474, "Al": 3.453992692430036, "As": 5.7385, "Au": 19.3, "B": 0.0,
        "Ba": 8.178385125569832, "Be": 1.85, "Bi": 9.8, "Br": 2.928, "C": 0.7837717057768152,
        "Ca": 2.7577621902514586, "Cd": 13.785411638397147, "Ce": 6.7635, "Cl": 2.03,
        "Co": 8.48785836598665, "Cr": 7.195, "Cs": 4.582421210124213, "Cu": 7.864503742604898,
        "Dy": 8.55, "Er": 9.038, "Eu": 5.243, "F": 1.7, "Fe": 7.573616703301094, "Ga": 5.907,
        "Gd": 7.8952, "Ge": 5.3367, "H": 1.3053436171711796, "Hf": 13.205, "Hg": 21.60439952331844,
        "Ho": 8.79485, "I": 4.92, "In": 7.305, "K": 1.9906163847120133, "La": 6.145,
        "Li": 0.6804143389802532, "Lu": 9.8402, "Mg": 2.718981122686746, "Mn": 8.824289525538209,
        "Mo": 10.2, "N": 0.9730840565535005, "Na": 2.1500010629763815, "Nb": 8.46, "Nd": 7.0085,
        "Ni": 11.060075136636856, "O": 2.803086977083638, "P": 1.9216674091726107,
        "Pb": 21.519319698679894, "Pd": 11.71, "Pr": 6.7775, "Pt": 21.45, "Pu": 24.445349653173523,
        "Rb": 2.4761837101285558, "Re": 20.665, "Rh": 12.4, "Ru": 12.2, "S": 2.683001282853819,
        "Sb": 6.684, "Sc": 2.9905, "Se": 4.8145, "Si": 2.2430650620904333, "Sm": 7.528,
        "Sn": 7.2725, "Sr": 5.465861638628008, "Ta": 16.5, "Tb": 8.2505, "Te": 6.24, "Th": 11.7,
        "Ti": 4.503, "Tm": 9.3265, "U": 21.924830479088264, "V": 5.96, "W": 19.325, "Y": 4.405,
        "Zn": 7.062617717819896, "Zr": 6.4895,
    },
    ChemicalGroup.OXIDES: {
        "Ag": 8.686833965193456, "Al": 2.4381316035517444, "As": 3.3187348646826345, "Au": 19.3,
        "B": 0.44785256985664434, "Ba": 6.484461246901735, "Be": 1.8075179674335027,
        "Bi": 14.648021484420248, "Br": 2.928, "Ca": 2.2466358243230626, "Cd": 11.554388478550365,
        "Ce": 11.011631160425996, "Cl": 2.03, "Co": 8.59295837953135, "Cr": 6.611400148011999,
        "Cs": 3.672082425769088, "Cu": 7.442226159929668, "Dy": 12.198608909235052,
        "Er": 13.86813362488656, "Eu": 9.520373354217437, "F": 1.7, "Fe": 6.146147761739831,
        "Ga": 7.770505266433304, "Gd": 11.24926343516608, "Ge": 4.461304938543256,
        "Hf": 19.135868744525627, "Hg": 17.506636971179443, "Ho": 13.366261635861012, "I": 4.92,
        "In": 10.602142520046797, "K": -0.163431777717433, "La": 8.941672761164362,
        "Li": 0.8770594858421573, "Lu": 15.559609764624321, "Mg": 2.6313012121001553,
        "Mn": 6.30149303549936, "Mo": 6.833183484146117, "Na": 1.2148255671016037,
        "Nb": 7.022707670710739, "Nd": 10.562373728787838, "Ni": 9.010429718781321,
        "O": 4.234973863874355, "P": -1.77943265378295, "Pb": 15.468806084740043,
        "Pd": 12.305219479335983, "Pr": 6.7775, "Pt": 21.45, "Pu": 24.445349653173523,
        "Rb": 2.8622818076425594, "Re": 20.665, "Rh": 12.4, "Ru": 12.409309233288862,
        "Sb": 6.653338522031128, "Sc": 3.1924145416016287, "Se": 4.8145, "Si": -0.435726941691965,
        "Sm": 7.528, "Sn": 10.708348793916754, "Sr": 4.761430972665641, "Ta": 17.900678335985724,
        "Tb": 8.2505, "Te": 6.24, "Th": 19.098074965905106, "Ti": 5.492866518844333,
        "Tm": 13.925527108780198, "U": 23.740170841078672, "V": 1.919451478986329,
        "W": 16.59429943692426, "Y": 5.696353271376634, "Zn": 7.0672325433026755,
        "Zr": 8.766138169819731,
    },
    ChemicalGroup.IONIC: {
        "Ag": 8.9171030686525, "Al": 3.9272518497054856, "As": 6.264657063619909, "Au": 19.3,
        "B": 1.8015854067799628, "Ba": 7.135169838581948, "Be": 1.85, "Bi": 14.213831828020853,
        "Br": 4.1489287081840045, "C": 2.646450641713002, "Ca": 3.072781282278953,
        "Cd": 8.548267707281562, "Ce": 10.331154813698564, "Cl": 1.5218296777236293,
        "Co": 8.150761013303201, "Cr": 6.94618275997703, "Cs": 4.761412112456928,
        "Cu": 7.328611623187617, "Dy": 8.55, "Er": 9.038, "Eu": 5.243, "F": 3.170187609132955,
        "Fe": 6.270310627269922, "Ga": 5.387217231012513, "Gd": 12.347180462654787, "Ge": 5.3367,
        "H": 1.1505713427945583, "Hf": 13.205, "Hg": 13.665024057617801, "Ho": 8.79485,
        "I": 4.441025532637279, "In": 7.305, "K": 1.674749363494356, "La": 9.687759060533985,
        "Li": 2.045720976362273, "Lu": 9.8402, "Mg": 3.35376451588393, "Mn": 6.251489908803703,
        "Mo": 11.17342722687938, "N": 1.4287691233228497, "Na": 2.05938233206872,
        "Nb": 8.82200111510455, "Nd": 10.87920896694898, "Ni": 8.46462431319284, "P": 1.8215,
        "Pb": 12.753058791315675, "Pd": 9.093714425918574, "Pr": 6.7775, "Pt": 21.45, "Pu": 19.758,
        "Rb": 2.928609763339858, "Re": 20.665, "Rh": 16.35839554528424, "Ru": 12.2,
        "S": 1.5010665545650608, "Sb": 8.571745944626358, "Sc": 2.9905, "Se": 4.8145,
        "Si": 2.534645418530682, "Sm": 7.528, "Sn": 9.081855020754862, "Sr": 5.478197552752245,
        "Ta": 14.637604077745731, "Tb": 8.2505, "Te": 6.24, "Th": 16.92542096080835,
        "Ti": 4.396018872730813, "Tm": 9.3265, "U": 18.6308967461309, "V": 5.96,
        "W": 17.742636802148517, "Y": 5.552290817933433, "Zn": 6.24153234495589,
        "Zr": 8.372439609374569,
    },
    ChemicalGroup.COVALENT: {
        "Ag": 10.07646867070693, "Al": 2.139525001789125, "As": 4.910751571618512, "Au": 19.3,
        "B": 2.6218895186651503, "Ba": 3.565, "Be": 0.5624848103824267, "Bi": 10.218147544815738,
        "C": 4.880591873104211, "Ca": 1.9823617076733142, "Cd": 6.525326482327822, "Ce": 6.7635,
        "Co": 8.453666715633167, "Cr": 7.806408874902852, "Cs": 1.9045, "Cu": 8.94, "Dy": 8.55,
        "Er": 9.038, "Eu": 5.243, "Fe": 8.66203602658465, "Ga": 6.348397311204101, "Gd": 7.8952,
        "Ge": 6.108276676502353, "H": -0.167024758621456, "Hf": 18.598631806223572,
        "Hg": 10.453231286644723, "Ho": 8.79485, "In": 7.077527180590323, "K": -0.061890803311773,
        "La": 10.710055002273139, "Li": 0.7092375707441085, "Lu": 9.8402, "Mg": 1.806288789714617,
        "Mn": 7.315, "Mo": 11.614996280397195, "N": 2.8769164403401617, "Na": 0.38124951283561165,
        "Nb": 10.423821407475026, "Nd": 7.0085, "Ni": 10.400513756125049, "P": 2.878564608677806,
        "Pb": 11.044017511279678, "Pd": 11.71, "Pr": 6.7775, "Pt": 21.45, "Pu": 19.758, "Rb": 1.532,
        "Re": 20.665, "Rh": 12.4, "Ru": 12.2, "Sb": 5.979944854181521, "Sc": 2.9905,
        "Se": 4.505181529160963, "Si": 3.22797350194704, "Sm": 7.528, "Sn": 7.450888193532925,
        "Sr": 2.62, "Ta": 22.77653334061651, "Tb": 8.2505, "Te": 5.967455364550234, "Th": 11.7,
        "Ti": 6.292819620240885, "Tm": 9.3265, "U": 23.720524376474515, "V": 6.548999281661232,
        "W": 21.867614565498464, "Y": 4.405, "Zn": 6.361885320760183, "Zr": 10.236789085910853,
    },
    ChemicalGroup.METALLIC: {
        "Ag": 10.5, "Al": 2.7918306382508935, "Au": 19.3, "Ba": 3.565, "Be": 1.85, "Bi": 9.8,
        "Ca": 0.0, "Cd": 8.667, "Ce": 6.7635, "Co": 8.820161168648308, "Cr": 7.195, "Cs": 1.9045,
        "Cu": 7.988913790227055, "Dy": 8.55, "Er": 9.038, "Eu": 5.243, "Fe": 8.440177019358956,
        "Ga": 5.907, "Gd": 7.8952, "H": 3.851890237219592, "Hf": 13.205, "Hg": 13.5336,
        "Ho": 8.79485, "In": 7.305, "K": -2.18374111044356, "La": 6.145, "Li": 0.0, "Lu": 9.8402,
        "Mg": 0.0, "Mn": 7.315, "Mo": 10.2, "Na": 0.0, "Nb": 8.46, "Nd": 7.0085,
        "Ni": 8.766118379643348, "Pb": 11.423293195265625, "Pd": 11.71, "Pr": 6.7775, "Pt": 21.45,
        "Pu": 19.758, "Rb": -0.277166643409577, "Re": 20.665, "Rh": 12.4, "Ru": 12.2, "Sc": 2.9905,
        "Sm": 7.519399050690021, "Sn": 7.369850956426477, "Sr": 2.62, "Ta": 16.5, "Tb": 8.2505,
        "Th": 11.7, "Ti": 4.495564838818285, "Tm": 9.3265, "U": 24.445349653173523, "V": 5.96,
        "W": 19.325, "Y": 4.405, "Zn": 8.602917138714064, "Zr": 8.441962047853595,
    },
}

# Molar-volume contribution of the element in a composition of the group, cm3 per mole of atoms.
_V_PARS = {
    ChemicalGroup.SPECIAL: {
        "Ag": 8.949143714141949, "Al": 2.010061964984524, "As": 13.055954517731113,
        "Au": 10.20552170984456, "B": 5.438565400824727, "Ba": 13.237588803852965,
        "Be": 4.87145945945946, "Bi": 21.324530612244896, "Br": 27.2896174863388,
        "C": 13.62745031894561, "Ca": 6.65667531324949, "Cd": 2.8641309285492658,
        "Ce": 20.71649294004584, "Cl": 17.46305418719212, "Co": 5.03501866304076,
        "Cr": 7.226699096594857, "Cs": 22.19064413202451, "Cu": 4.6219508663574835,
        "Dy": 19.005847953216374, "Er": 18.506196061075457, "Eu": 28.98416936868205,
        "F": 11.175531270588236, "Fe": 2.2791703962656635, "Ga": 11.803453529710513,
        "Gd": 19.91716485966157, "Ge": 13.609533981674065, "H": 3.7377961473079324,
        "Hf": 13.516849678152216, "Hg": 8.81134735899819, "Ho": 18.753057755390937,
        "I": 25.793591463414636, "In": 15.717727583846681, "K": 14.541438126534787,
        "La": 22.6046330349878, "Li": 3.634612903374373, "Lu": 17.780817463059694,
        "Mg": 0.6705739066260176, "Mn": 1.355353493983028, "Mo": 9.40686274509804,
        "N": 10.385670121358624, "Na": 5.888501566359534, "Nb": 10.981840425531914,
        "Nd": 20.581008775058855, "Ni": -1.4490576687537, "O": 7.116493082230652,
        "P": 11.13538265227468, "Pb": 8.385856647385665, "Pd": 9.08795900939368,
        "Pr": 20.790506824050166, "Pt": 9.094825174825175, "Pu": 12.34942807976516,
        "Rb": 17.934292052058677, "Re": 9.010742801838859, "Rh": -4.87546366043177,
        "Ru": 8.284426229508197, "S": 11.448186094284807, "Sb": 18.21663674446439,
        "Sc": 15.032906871760575, "Se": 16.4027417177277, "Si": 11.18548187067772,
        "Sm": 19.97343251859724, "Sn": 16.32313509797181, "Sr": 7.888690360281449,
        "Ta": 10.966538181818182, "Tb": 19.2625113629477, "Te": 20.448717948717945,
        "Th": 19.832282051282053, "Ti": 10.630024428159004, "Tm": 18.113356564627676,
        "U": 12.595628363391185, "V": 8.54723154362416, "W": 9.5130659767141,
        "Y": 20.18293757094211, "Zn": 3.639606726109521, "Zr": 14.057169273441716,
    },
    ChemicalGroup.OXIDES: {
        "Ag": 12.987783390203406, "Al": 4.845321305582171, "As": 16.946405937838914,
        "Au": 10.20552170984456, "B": 5.169895097177125, "Ba": 19.349865943960896,
        "Be": 2.806737574558187, "Bi": 17.742782926582834, "Br": 27.2896174863388,
        "Ca": 10.13976610822849, "Cd": 10.160523587186784, "Ce": 12.759321858427183,
        "Cl": 17.46305418719212, "Co": 5.744150815202817, "Cr": 6.248603039129045,
        "Cs": 27.79224976568333, "Cu": 7.909551079221403, "Dy": 15.484244326882907,
        "Er": 13.770573767846415, "Eu": 15.462717285914977, "F": 11.175531270588236,
        "Fe": 7.3704855773923255, "Ga": 7.616299803152642, "Gd": 16.047316323006438,
        "Ge": 13.207003541524521, "Hf": 10.52568252287698, "Hg": 13.733291702257688,
        "Ho": 14.094543993987566, "I": 25.793591463414636, "In": 10.987159652874567,
        "K": 17.48254151372005, "La": 16.682056984900797, "Li": 4.295277539357763,
        "Lu": 12.77057796178889, "Mg": 5.0800050899650095, "Mn": 7.111388345923891,
        "Mo": 12.283906373620884, "Na": 10.316727238353685, "Nb": 12.238978949716563,
        "Nd": 14.895542496016983, "Ni": 5.554387103799333, "O": 5.802996280425759,
        "P": 15.428800928796651, "Pb": 17.60631507811873, "Pd": 8.962768192159174,
        "Pr": 20.790506824050166, "Pt": 9.094825174825175, "Pu": 12.386780011494604,
        "Rb": 20.791401520512036, "Re": 9.010742801838859, "Rh": 8.29883064516129,
        "Ru": 7.653166181197202, "Sb": 19.208558255153854, "Sc": 9.54669417655974,
        "Se": 16.4027417177277, "Si": 12.635159037982946, "Sm": 19.97343251859724,
        "Sn": 10.888804038586924, "Sr": 14.179301625519043, "Ta": 12.096118314616364,
        "Tb": 19.2625113629477, "Te": 20.448717948717945, "Th": 15.207447440356525,
        "Ti": 6.397136411721881, "Tm": 14.04182337270047, "U": 12.925496258851597,
        "V": 11.266847943235451, "W": 13.239218596974075, "Y": 14.116838733080924,
        "Zn": 8.65233700780117, "Zr": 9.032866312914683,
    },
    ChemicalGroup.IONIC: {
        "Ag": 10.082622992247593, "Al": 8.40073270833623, "As": 15.63922546845422,
        "Au": 10.20552170984456, "B": 4.955497723864614, "Ba": 24.887222665644078,
        "Be": 4.87145945945946, "Bi": 18.45957293709492, "Br": 20.68777486836596,
        "C": 9.492909720076348, "Ca": 14.691294541047435, "Cd": 15.058133488338692,
        "Ce": 14.7936339475709, "Cl": 16.649331288539692, "Co": 4.63057921456851,
        "Cr": 6.7152889737429975, "Cs": 27.115727776113108, "Cu": 7.497293029368147,
        "Dy": 19.005847953216374, "Er": 18.506196061075457, "Eu": 28.98416936868205,
        "F": 5.720047613265279, "Fe": 4.297814947844034, "Ga": 15.179629899068411,
        "Gd": 11.835152756373352, "Ge": 13.609533981674065, "H": 4.774852128960703,
        "Hf": 13.516849678152216, "Hg": 15.835508063042022, "Ho": 18.753057755390937,
        "I": 29.110921474122534, "In": 15.717727583846681, "K": 20.234997062807512,
        "La": 16.398053608877305, "Li": 4.251659471988347, "Lu": 17.780817463059694,
        "Mg": 8.470363559532442, "Mn": 8.60625296292821, "Mo": 7.401073084695962,
        "N": 3.0133857226621332, "Na": 11.474326650635295, "Nb": 11.783692699082666,
        "Nd": 13.712820898374051, "Ni": 4.267303049322413, "P": 17.004535822124623,
        "Pb": 17.316496585751008, "Pd": 9.975473223020034, "Pr": 20.790506824050166,
        "Pt": 9.094825174825175, "Pu": 12.34942807976516, "Rb": 28.900099157186425,
        "Re": 9.010742801838859, "Rh": 0.0, "Ru": 8.284426229508197, "S": 12.833075298783612,
        "Sb": 18.407121702363877, "Sc": 15.032906871760575, "Se": 16.4027417177277,
        "Si": 11.177622587585303, "Sm": 19.97343251859724, "Sn": 15.928161917646067,
        "Sr": 19.030277421878953, "Ta": 11.598895496193485, "Tb": 19.2625113629477,
        "Te": 20.448717948717945, "Th": 24.572966275066836, "Ti": 11.695850540159745,
        "Tm": 18.113356564627676, "U": 18.35083298217146, "V": 8.54723154362416,
        "W": 8.425249853592858, "Y": 22.957009896144644, "Zn": 11.021104675763159,
        "Zr": 14.651999901338595,
    },
    ChemicalGroup.COVALENT: {
        "Ag": 10.496479645897253, "Al": 9.163057359725501, "As": 15.764613320347179,
        "Au": 10.20552170984456, "B": 4.072683128076402, "Ba": 38.52089761570827,
        "Be": 5.158386034002381, "Bi": 22.0760693897186, "C": 5.415797499168082,
        "Ca": 16.83821257683083, "Cd": 18.265179518155495, "Ce": 20.71649294004584,
        "Co": 5.04175960008121, "Cr": 5.505015490300152, "Cs": 45.28238843286519,
        "Cu": 7.108053691275168, "Dy": 19.005847953216374, "Er": 18.506196061075457,
        "Eu": 28.98416936868205, "Fe": 6.5844360285445775, "Ga": 10.609909447035585,
        "Gd": 19.91716485966157, "Ge": 12.989972023140547, "H": 7.00996441143203,
        "Hf": 10.406574233875434, "Hg": 19.114826433063136, "Ho": 18.753057755390937,
        "In": 16.397131589322548, "K": 45.28238843286519, "La": 19.331475786701702,
        "Li": 7.885797272265853, "Lu": 17.780817463059694, "Mg": 10.790421962199137,
        "Mn": 7.510327272727272, "Mo": 7.857737155871519, "N": 4.1446676768468524,
        "Na": 22.805376338903578, "Nb": 8.207769012794785, "Nd": 20.581008775058855,
        "Ni": 2.741608690270596, "P": 11.398586649356895, "Pb": 20.538927200712426,
        "Pd": 9.08795900939368, "Pr": 20.790506824050166, "Pt": 9.094825174825175,
        "Pu": 12.34942807976516, "Rb": 45.28238843286519, "Re": 9.010742801838859,
        "Rh": 8.29883064516129, "Ru": 8.284426229508197, "Sb": 23.26281291015983,
        "Sc": 15.032906871760575, "Se": 14.878637863764023, "Si": 9.595183553431356,
        "Sm": 19.97343251859724, "Sn": 17.398520395466385, "Sr": 33.44274809160305,
        "Ta": 8.281113593824047, "Tb": 19.2625113629477, "Te": 19.798641873959923,
        "Th": 19.832282051282053, "Ti": 7.265100118214148, "Tm": 18.113356564627676,
        "U": 13.180200741888365, "V": 5.724481612259452, "W": 7.161501462903356,
        "Y": 20.18293757094211, "Zn": 11.175517168103415, "Zr": 10.42460274768329,
    },
    ChemicalGroup.METALLIC: {
        "Ag": 10.273161904761904, "Al": 9.09480736484538, "Au": 10.20552170984456,
        "Ba": 38.52089761570827, "Be": 4.87145945945946, "Bi": 21.324530612244896,
        "Ca": 22.831905943162614, "Cd": 12.970347294334834, "Ce": 20.71649294004584,
        "Co": 6.446670767229962, "Cr": 7.226699096594857, "Cs": 45.28238843286519,
        "Cu": 7.5490465036972765, "Dy": 19.005847953216374, "Er": 18.506196061075457,
        "Eu": 28.98416936868205, "Fe": 6.732241132438064, "Ga": 11.803453529710513,
        "Gd": 19.91716485966157, "H": 1.0354436833379457, "Hf": 13.516849678152216,
        "Hg": 14.821776910799787, "Ho": 18.753057755390937, "In": 15.717727583846681,
        "K": 45.28238843286519, "La": 22.6046330349878, "Li": 9.26886821794387,
        "Lu": 17.780817463059694, "Mg": 15.916987738146394, "Mn": 7.510327272727272,
        "Mo": 9.40686274509804, "Na": 16.422246875244024, "Nb": 10.981840425531914,
        "Nd": 20.581008775058855, "Ni": 6.045606008907891, "Pb": 18.25416147771504,
        "Pd": 9.08795900939368, "Pr": 20.790506824050166, "Pt": 9.094825174825175,
        "Pu": 12.34942807976516, "Rb": 45.28238843286519, "Re": 9.010742801838859,
        "Rh": 8.29883064516129, "Ru": 8.284426229508197, "Sc": 15.032906871760575,
        "Sm": 19.62933535826075, "Sn": 16.29515051250025, "Sr": 33.44274809160305,
        "Ta": 10.966538181818182, "Tb": 19.2625113629477, "Th": 19.832282051282053,
        "Ti": 10.777557622927716, "Tm": 18.113356564627676, "U": 18.0460871498472,
        "V": 8.54723154362416, "W": 9.5130659767141, "Y": 20.18293757094211,
        "Zn": 7.903916425144763, "Zr": 14.544900269081259,
    },
}
# END FITTED PARAMETERS

# Densities of the pure elements in g/cm3; they replace both estimates for a single element.
_unary_densities = {
    "Ac": 10.07, "Ag": 10.5, "Al": 2.701, "Am": 12.835, "As": 5.7385, "Au": 19.3, "B": 2.355,
    "Ba": 3.565, "Be": 1.85, "Bi": 9.8, "Bk": 14.71, "Br": 2.928, "C": 2.263445, "Ca": 1.545,
    "Cd": 8.667, "Ce": 6.7635, "Cf": 15.28, "Cm": 13.511, "Co": 8.88, "Cr": 7.195, "Cs": 1.9045,
    "Cu": 8.94, "Dy": 8.55, "Er": 9.038, "Eu": 5.243, "Fe": 7.86, "Ga": 5.907, "Gd": 7.8952,
    "Ge": 5.3367, "Hf": 13.205, "Hg": 13.5336, "Ho": 8.79485, "I": 4.92, "In": 7.305,
    "Ir": 22.4605, "K": 0.86, "La": 6.145, "Li": 0.534, "Lu": 9.8402, "Mg": 1.74, "Mn": 7.315,
    "Mo": 10.2, "Na": 0.97, "Nb": 8.46, "Nd": 7.0085, "Ni": 8.9, "Np": 20.45, "Os": 22.48,
    "P": 1.8215, "Pa": 15.37, "Pb": 11.3435, "Pd": 11.71, "Pm": 7.26, "Po": 9.2, "Pr": 6.7775,
    "Pt": 21.45, "Pu": 19.758, "Ra": 5, "Rb": 1.532, "Re": 20.665, "Rh": 12.4, "Ru": 12.2,
    "S": 2.07, "Sb": 6.684, "Sc": 2.9905, "Se": 4.8145, "Si": 2.3295, "Sm": 7.528, "Sn": 7.2725,
    "Sr": 2.62, "Ta": 16.5, "Tb": 8.2505, "Tc": 11.5, "Te": 6.24, "Th": 11.7, "Ti": 4.503,
    "Tl": 11.85, "Tm": 9.3265, "U": 19.05, "V": 5.96, "W": 19.325, "Y": 4.405, "Yb": 6.9385,
    "Zn": 7.14, "Zr": 6.4895,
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


def _as_double(value):
    # The interpreter's own number-to-double rule: floats, integers and objects with __float__
    # or __index__; a text is refused although float() would parse it.
    if hasattr(type(value), "__float__"):
        return float(value)
    if hasattr(type(value), "__index__"):
        return float(value.__index__())
    raise TypeError(f"must be real number, not {type(value).__name__}")


def _require_str(value, name):
    if type(value) is not str:
        raise TypeError(
            "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)"
            % (name, "str", type(value).__name__)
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
    Raises DensityError when the composition has no atoms or an element has no parameter.
    """

    def _is_electron_component(name):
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
        raise DensityError("Composition not covered by the model: " + str(error))
    density = total_density / num_atoms
    elements = composition.elements
    if len(elements) == 1:
        (element,) = elements
        try:
            density = _unary_densities[element]
        except KeyError:
            raise DensityError("Unary density for element '" + str(element) + "' not available.")
    return density


def estimate_density_composition_vbased(composition: "Composition", molar_mass: "float") -> "float":
    """Volume-based estimate of a composition, in g/cm3.

    The molar mass (g/mol) divided by the sum of the molar-volume contributions of its elements
    in its chemical group. A single element gives its tabulated density. Raises DensityError
    when an element has no parameter, ZeroDivisionError when the volume sum is zero.
    """
    molar_mass = _as_double(molar_mass)
    pars = _V_PARS[_find_chemical_group(composition)]
    composition_dict = composition.to_dict()
    try:
        volume = sum(pars[element] * count for element, count in composition_dict.items())
    except KeyError as error:
        raise DensityError("Composition not covered by the model: " + str(error))
    density = molar_mass / volume
    elements = composition.elements
    if len(elements) == 1:
        (element,) = elements
        try:
            density = _unary_densities[element]
        except KeyError:
            raise DensityError("Unary density for element '" + str(element) + "' not available.")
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


def estimate_density_cf_vbased(formula: "str", atomic_masses=_atomic_masses) -> "float":
    """Volume-based estimate of the composition of a formula, in g/cm3.

    The molar mass is summed from `atomic_masses` (g/mol); an element missing there raises KeyError.
    """
    _require_str(formula, "formula")
    composition = Composition(formula)
    composition_dict = composition.to_dict()
    molar_mass = sum(atomic_masses[element] * count for element, count in composition_dict.items())
    return estimate_density_composition_vbased(composition, molar_mass)


def estimate_density_cf(formula: "str", atomic_masses=_atomic_masses) -> "float":
    """Estimated density of the composition of a formula, in g/cm3: the mean of both estimates."""
    _require_str(formula, "formula")
    dbased = estimate_density_cf_dbased(formula)
    vbased = estimate_density_cf_vbased(formula, atomic_masses)
    return (dbased + vbased) / 2
