"""The carbon-oxygen set of the stream tests, its closed forms and a fixture.

Every constituent has a constant heat capacity, so its enthalpy and entropy are closed forms of T
and the reaction's changes, the adiabatic temperature and the temperature of a given heat can be
worked out by hand.

G = a + b T + c T ln T gives Cp = -c, H = a - c T, S = -b - c - c ln T; the gas is ideal, so a
constituent at mole fraction x and pressure P (bar) adds R T ln(x P) to G and -R ln(x P) to S, and
its volume is R T / P (J/bar, 0.01 dm3 per J/bar).
"""

import math
from pathlib import Path

import pytest

from quorvinvesk.core import PhaseConstituentIncomingAmountState, ResultVariable, StreamState, VolumeEstimateSetting

DATA = Path(__file__).resolve().parents[1] / "data" / "carbon_oxygen_streams.dat"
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


def equilibrium(f, T):
    """{constituent: mol} of the last result, and the system's H, S, G, Cp and gas volume by hand at T, P."""
    qvb = f.qvb
    P = qvb.tqgetr(ResultVariable.P)
    gas = dict(zip(f.ThermochemicalSystem.get_name_pcs_in_ph("GAS"), qvb.tqgetr(ResultVariable.A, 0, -2)))
    n_gas = sum(gas.values())
    amounts = dict(gas)
    amounts["C(graphite)"] = qvb.tqgetr(ResultVariable.A, 1, -1)
    totals = {"H": 0.0, "S": 0.0, "G": 0.0, "Cp": 0.0}
    for name, n in amounts.items():
        if n <= 0.0:
            continue
        mixing = R * math.log(n / n_gas * P) if name in gas else 0.0
        totals["H"] += n * H(name, T)
        totals["S"] += n * (S(name, T) - mixing)
        totals["G"] += n * (G(name, T) + T * mixing)
        totals["Cp"] += n * Cp(name, T)
    totals["V"] = gas_volume_dm3(n_gas, T, P)
    return amounts, totals


def stream_totals(T, P, amounts):
    """H, S, G, Cp and volume of a stream of one phase at its own T and P, by hand."""
    gas = {name: n for name, n in amounts.items() if SPECIES[name][0] == "GAS"}
    n_gas = sum(gas.values())
    totals = {"H": 0.0, "S": 0.0, "G": 0.0, "Cp": 0.0, "V": gas_volume_dm3(n_gas, T, P)}
    for name, n in amounts.items():
        mixing = R * math.log(n / n_gas * P) if name in gas else 0.0
        totals["H"] += n * H(name, T)
        totals["S"] += n * (S(name, T) - mixing)
        totals["G"] += n * (G(name, T) + T * mixing)
        totals["Cp"] += n * Cp(name, T)
    return totals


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


