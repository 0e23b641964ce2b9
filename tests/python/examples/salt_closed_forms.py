"""Liquidus and eutectic of the LiF-NaF example data-file in closed form: an ideal liquid over
pure solids, with the fusion values that examples/data/README.md lists."""

import math

from scipy.optimize import brentq

from reference import R

FUSION = {"LiF": (1121.35, 27090.0), "NaF": (1269.15, 33350.0)}  # T_m in K, dH_fus in J/mol


def saturated_fraction(salt, T):
    """Mole fraction of `salt` in the liquid saturated with its solid at T: ln x = -(dH/R)(1/T - 1/T_m)."""
    T_m, dH = FUSION[salt]
    return math.exp(-dH / R * (1.0 / T - 1.0 / T_m))


def liquidus(salt, x):
    """The temperature at which the solid `salt` forms from a liquid with its mole fraction x."""
    T_m, dH = FUSION[salt]
    return 1.0 / (1.0 / T_m - R * math.log(x) / dH)


def eutectic():
    """(T, x_NaF) where the two liquidus lines meet."""
    T = brentq(lambda T: saturated_fraction("LiF", T) + saturated_fraction("NaF", T) - 1.0, 800.0, 1100.0, xtol=1e-10)
    return T, saturated_fraction("NaF", T)


def section_boundaries(x_naf):
    """The boundary temperatures (K) of a T map at x_NaF, ascending."""
    if x_naf == 0.0:
        return [FUSION["LiF"][0]]
    if x_naf == 1.0:
        return [FUSION["NaF"][0]]
    T_e, x_e = eutectic()
    top = liquidus("NaF", x_naf) if x_naf > x_e else liquidus("LiF", 1.0 - x_naf)
    return [T_e, top]
