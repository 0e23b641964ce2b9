"""The carbon-oxygen set of the stream tests, its closed forms and a fixture.

Every constituent has a constant heat capacity, so its enthalpy and entropy are closed forms of T
and the reaction's changes, the adiabatic temperature and the temperature of a given heat can be
worked out by hand.

G = a + b T + c T ln T gives Cp = -c, H = a - c T, S = -b - c - c ln T; the gas is ideal, so a
constituent at mole fraction x and pressure P (bar) adds R T ln(x P) to G and -R ln(x P) to S, and
its volume is R T / P (J/bar, 0.01 dm3 per J/bar). Where the equilibrium amounts matter, they
come from the reference minimiser of the equilibrium tests, given the hand Gibbs energies.
"""

import math
from pathlib import Path

import numpy as np
import pytest
from scipy.optimize import brentq

from quorvinvesk.core import PhaseConstituentIncomingAmountState, ResultVariable, StreamState, VolumeEstimateSetting

from reference import Phase, minimise

DATA = Path(__file__).resolve().parents[2] / "data" / "streams_co.dat"
R = 8.31451  # J/(mol K), the core's gas constant
T0 = 298.15


def _read_data(path):
    """{constituent: (phase, (C, O), (a, b, c))} from the data-file: one range each, no d, e, f terms."""
    lines = path.read_text().splitlines()
    _, _, n_gas, n_pure = (int(word) for word in lines[1].split())
    found = {}
    i = 8  # after the title, counts, names, masses, the two format lines, the phase name and its model
    for k in range(n_gas + n_pure):
        name = lines[i].split("!")[0].strip()
        stoichiometry = tuple(float(word) for word in lines[i + 1].split()[2:4])
        coefficients = [float(word) for word in lines[i + 2].split()]
        assert coefficients[4:] == [0.0, 0.0, 0.0], name
        found[name] = ("GAS" if k < n_gas else name, stoichiometry, tuple(coefficients[1:4]))
        i += 3
    return found


SPECIES = _read_data(DATA)


def H(name, T):
    a, b, c = SPECIES[name][2]
    return a - c * T


def S(name, T):
    a, b, c = SPECIES[name][2]
    return -b - c - c * math.log(T)


def G(name, T):
    a, b, c = SPECIES[name][2]
    return a + b * T + c * T * math.log(T)


def Cp(name, T):
    return -SPECIES[name][2][2]


def gas_volume_dm3(n, T, P):
    return 0.01 * n * R * T / P


def incoming(amounts):
    """Incoming mol of C and O of {constituent: mol}."""
    return [sum(n * SPECIES[name][1][k] for name, n in amounts.items()) for k in (0, 1)]


def stream(name, T, P, amounts, units):
    record = StreamState(name, float(T), float(P), units)
    for constituent, n in amounts.items():
        record.A_pcs.append(PhaseConstituentIncomingAmountState(SPECIES[constituent][0], constituent, float(n)))
    return record


def totals(T, P, amounts):
    """H, S, G, Cp and volume (dm3) of {constituent: mol} at T and P, the gas one ideal mixture."""
    gas = {name: n for name, n in amounts.items() if SPECIES[name][0] == "GAS" and n > 0.0}
    n_gas = sum(gas.values())
    found = {"H": 0.0, "S": 0.0, "G": 0.0, "Cp": 0.0, "V": gas_volume_dm3(n_gas, T, P)}
    for name, n in amounts.items():
        if n <= 0.0:
            continue
        mixing = R * math.log(n / n_gas * P) if name in gas else 0.0
        found["H"] += n * H(name, T)
        found["S"] += n * (S(name, T) - mixing)
        found["G"] += n * (G(name, T) + T * mixing)
        found["Cp"] += n * Cp(name, T)
    return found


def reference_amounts(T, P, amounts):
    """{constituent: mol} at the least Gibbs energy of the C and O of `amounts`, by the reference
    minimiser on the hand Gibbs energies."""
    rt = R * T
    phases = []
    gas = [name for name in SPECIES if SPECIES[name][0] == "GAS"]
    phases.append(
        Phase(
            "GAS",
            np.array([SPECIES[name][1] for name in gas]),
            np.array([G(name, T) / rt + math.log(P) for name in gas]),
        )
    )
    for name in SPECIES:
        if SPECIES[name][0] != "GAS":
            phases.append(Phase(name, np.array([SPECIES[name][1]]), np.array([G(name, T) / rt])))
    found = dict.fromkeys(SPECIES, 0.0)
    for phase_name, n, x in minimise(phases, incoming(amounts), T).states:
        if phase_name == "GAS":
            for name, fraction in zip(gas, x):
                found[name] += n * fraction
        else:
            found[phase_name] += n
    return found


def temperature_of_enthalpy(P, amounts, H_target, low=400.0, high=5500.0):
    """The temperature at which the equilibrium of `amounts` holds the enthalpy `H_target`."""
    return brentq(
        lambda T: totals(T, P, reference_amounts(T, P, amounts))["H"] - H_target, low, high, xtol=1e-9, rtol=1e-13
    )


def core_amounts(f):
    """{constituent: mol} of the last result of the core."""
    qvb = f.qvb
    found = dict(zip(f.ThermochemicalSystem.get_name_pcs_in_ph("GAS"), qvb.tqgetr(ResultVariable.A, 0, -2)))
    for name in SPECIES:
        if SPECIES[name][0] != "GAS":
            found[name] = qvb.tqgetr(ResultVariable.A, f.ThermochemicalSystem.get_index_ph(name), -1)
    return found


def streams_totals(*feeds):
    """The summed totals of streams given as (T, P, {constituent: mol})."""
    summed = dict.fromkeys(("H", "S", "G", "Cp", "V"), 0.0)
    for T, P, amounts in feeds:
        for key, value in totals(T, P, amounts).items():
            summed[key] += value
    return summed


@pytest.fixture
def sc(system_state_restored, monkeypatch):
    """StreamCalculation on the carbon-oxygen set, volumes from the data (no estimates); the class
    state is put back afterwards."""
    f = system_state_restored
    cls = f.StreamCalculation
    for name in ("V_ini", "V_estimated_ini", "is_calculated"):
        monkeypatch.setattr(cls, name, getattr(cls, name))
    monkeypatch.setattr(f.EquilibriumCalculationBase, "_density_config", VolumeEstimateSetting.NEVER)
    saved_streams = dict(cls.streams)
    cls.streams.clear()
    f.ThermochemicalSystem.load(DATA)
    yield f
    cls.streams.clear()
    cls.streams.update(saved_streams)
