"""The certificate of an equilibrium, worked out from the reported results alone.

A reported equilibrium must hold the incoming amounts, its Gibbs energy must be the sum of the
amounts times the component potentials, each constituent present must have the potential its
stoichiometry gives from the component potentials (its own partial Gibbs energy, not the
component potentials again), no absent phase may be more stable than the assemblage, and a
phase counts as present only with a positive amount at activity 1. Given the reference's models
of the phases, every mixture phase, present or absent, is searched from several starts over its
composition space for a composition below the plane of the component potentials: a present
phase's driving force is 0 at its own composition, so that alone would not see a second basin.
"""

import math

import numpy as np

import quorvinvesk.basic as qvb
from quorvinvesk._streams import kelvin
from quorvinvesk.core import Quantity, ResultVariable, SolutionModel, Status

R = 8.31451  # J/(mol K), the gas constant of the core

# Potentials and Gibbs energies per mole, over RT; amounts relative to the total incoming amount.
POTENTIAL_TOLERANCE = 1e-6
AMOUNT_TOLERANCE = 1e-9
# The activity reported for an absent pure phase against the one its potentials give, in ln a.
ACTIVITY_TOLERANCE = 1e-6
# The potential over RT the core reports for a component without an amount whose neighbours give
# it none (ln 1e-75): minus infinity, for every phase that holds the component.
ABSENT_COMPONENT = -172.693881974553


def result_temperature():
    """The temperature of the last calculation in K, in whatever unit the results are given in."""
    return kelvin(qvb.tqgetr(ResultVariable.T), qvb.tqgsu(Quantity.Temperature))


def below_plane(phases, potential_tolerance=POTENTIAL_TOLERANCE):
    """The mixture phases of `phases` (reference models) that hold a composition below the plane
    of the last result's component potentials, searched from several starts, as texts."""
    import reference

    rt = R * result_temperature()
    y = np.asarray(qvb.tqgetr(ResultVariable.MU, -1, -2), dtype=float) / rt
    found = []
    for phase in phases:
        if len(phase.g) < 2:
            continue
        value, x = reference.least_reduced_gibbs_energy(phase, y, rt)
        if value < -potential_tolerance:
            found.append(
                f"{phase.name}: composition {np.array2string(x, precision=6)} lies {-value:.6g} RT "
                f"below the plane of the component potentials"
            )
    return found


def violations(incoming, potential_tolerance=POTENTIAL_TOLERANCE, stream_input=False, phases=None):
    """What the results of the last calculation break, as texts; `incoming` holds the amount of
    each system component that went in (mol). With `stream_input` the whole-system G the core
    reports is the change from the incoming streams, so the system's own G is taken as its
    molar G times its amount. With `phases` (the reference's models of some or all phases) each
    of them is searched for a composition below the plane as well."""
    found = [] if phases is None else below_plane(phases, potential_tolerance)
    rt = R * result_temperature()
    mu = qvb.tqgetr(ResultVariable.MU, -1, -2)
    total = sum(incoming)
    held = [0.0] * len(incoming)
    g_from_constituents = 0.0

    for p in range(qvb.tqnop()):
        name = qvb.tqgnp(p)
        entered = qvb.tqgsp(p) == Status.ENTERED
        pure = qvb.tqmodl(p) == SolutionModel.PURE
        phase_amount = qvb.tqgetr(ResultVariable.A, p, -1)
        phase_activity = qvb.tqgetr(ResultVariable.AC, p, -1)
        amounts = qvb.tqgetr(ResultVariable.A, p, -2)
        molar = qvb.tqgetr(ResultVariable.GM, p, -2)
        if phase_amount < 0.0:
            found.append(f"{name}: negative amount {phase_amount:.6g}")
        present = phase_amount > 0.0
        if entered and present and abs(phase_activity - 1.0) > potential_tolerance:
            found.append(f"{name}: present ({phase_amount:.6g} mol) at activity {phase_activity:.9g}")
        if entered and not present and phase_activity > 1.0 + potential_tolerance:
            found.append(f"{name}: absent at activity {phase_activity:.9g}")

        for c, amount in enumerate(amounts):
            stoichiometry, _ = qvb.tqstpc(p, c)
            for k, coefficient in enumerate(stoichiometry):
                held[k] += coefficient * amount
            if amount < 0.0:
                found.append(f"{name}/{qvb.tqgnpc(p, c)}: negative amount {amount:.6g}")
            constituent_entered = entered and qvb.tqgspc(p, c) == Status.ENTERED
            from_components = sum(a * m for a, m in zip(stoichiometry, mu))
            if amount > 0.0:
                g_from_constituents += amount * molar[c]
                if constituent_entered and abs(molar[c] - from_components) > potential_tolerance * rt:
                    found.append(
                        f"{name}/{qvb.tqgnpc(p, c)}: present ({amount:.6g} mol) with potential "
                        f"{molar[c]:.8g} J, the components give {from_components:.8g} J"
                    )
            elif pure and constituent_entered:
                ln_a = (from_components - molar[c]) / rt
                if any(a != 0.0 and abs(m / rt - ABSENT_COMPONENT) < 1e-9 for a, m in zip(stoichiometry, mu)):
                    ln_a = -math.inf
                if ln_a > potential_tolerance:
                    found.append(f"{name}: absent with ln a = {ln_a:.6g} from the potentials")
                if ln_a > -100.0 and abs(math.log(max(phase_activity, 1e-300)) - ln_a) > ACTIVITY_TOLERANCE:
                    found.append(
                        f"{name}: activity {phase_activity:.9g} reported, {math.exp(ln_a):.9g} from the potentials"
                    )

    for k, (went_in, came_out) in enumerate(zip(incoming, held)):
        if abs(went_in - came_out) > AMOUNT_TOLERANCE * total:
            found.append(f"component {qvb.tqgnsc(k)}: {came_out:.12g} mol held, {went_in:.12g} mol went in")
    g = qvb.tqgetr(ResultVariable.GM) * qvb.tqgetr(ResultVariable.A) if stream_input else qvb.tqgetr(ResultVariable.G)
    g_from_components = sum(n * m for n, m in zip(incoming, mu))
    if abs(g - g_from_components) > potential_tolerance * rt * total:
        found.append(f"G = {g:.10g} J, the amounts times the component potentials give {g_from_components:.10g} J")
    if abs(g - g_from_constituents) > potential_tolerance * rt * total:
        found.append(f"G = {g:.10g} J, the constituents' amounts and potentials give {g_from_constituents:.10g} J")
    return found


def assert_certified(incoming, potential_tolerance=POTENTIAL_TOLERANCE, stream_input=False, phases=None):
    found = violations(incoming, potential_tolerance, stream_input, phases)
    assert not found, "the equilibrium fails its certificate:\n  " + "\n  ".join(found)
