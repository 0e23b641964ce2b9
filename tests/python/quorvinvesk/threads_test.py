"""Threads share the one core of the process: every friendly call holds the core lock for its whole
run, so each result record is whole and right whatever the other threads do meanwhile.

System: 2 mol C and 2 mol O at 1 bar (graphite in excess, CO and CO2 in the gas), whose
equilibrium has a closed form: x_CO^2 / x_CO2 = K with x_CO + x_CO2 = 1.
"""

import math
import threading
from importlib.resources import files

import pytest

from quorvinvesk.core import EnergyUnit

import certificate

DATA_FILE = files("quorvinvesk") / "data" / "carbon_hydrogen_oxygen.dat"
R = 8.31451  # J/(mol K), the gas constant of the core
CALORIE = 4.184  # J
RUNS = 150  # records per thread


def gibbs_from_file(name, T):
    """G(T) of a species worked out from the coefficient line of the bundled data-file."""
    lines = DATA_FILE.read_text().splitlines()
    k = [line.strip() for line in lines].index(name)
    _, a, b, c, d, e, f = (float(v) for v in lines[k + 2].split())
    return a + b * T + c * T * math.log(T) + d * T**2 + e * T**3 + f / T


def closed_form(T):
    """(n_CO, n_CO2, n_graphite, G in J) of the equilibrium at T and 1 bar."""
    g_co, g_co2, g_c = (gibbs_from_file(name, T) for name in ("CO", "CO2", "C(graphite)"))
    K = math.exp(-(2 * g_co - g_co2 - g_c) / (R * T))
    x_co = (-K + math.sqrt(K * K + 4 * K)) / 2
    n_gas = 2.0 / (2.0 - x_co)  # oxygen: n_CO + 2 n_CO2 = 2
    n_co, n_co2 = x_co * n_gas, (1.0 - x_co) * n_gas
    n_c = 2.0 - n_gas
    G = n_co * (g_co + R * T * math.log(x_co)) + n_co2 * (g_co2 + R * T * math.log(1.0 - x_co)) + n_c * g_c
    return n_co, n_co2, n_c, G


EXPECTED = {T: closed_form(T) for T in (1000.0, 1100.0)}


@pytest.fixture
def boudouard(no_system_loaded):
    friendly = no_system_loaded
    friendly.ThermochemicalSystem.load(str(DATA_FILE))
    eq = friendly.EquilibriumCalculation
    eq.set_eq_P(1.0)
    eq.set_IA_sc("C", 2.0)
    eq.set_IA_sc("O", 2.0)
    for T in EXPECTED:  # the closed form is the minimum the core finds
        eq.set_eq_T(T)
        eq.calculate_eq()
        certificate.assert_certified([2.0, 0.0, 2.0])
    eq.set_eq_T(1000.0)
    return eq


def wrong_in(record, T):
    """What is wrong in a record of the equilibrium at T, as texts."""
    n_co, n_co2, n_c, G = EXPECTED[T]
    to_joule = CALORIE if record.units["E"] is EnergyUnit.cal else 1.0
    found = []
    got = {
        "T": record.T,
        "CO": record.phs["GAS"].pcs["CO"].A,
        "CO2": record.phs["GAS"].pcs["CO2"].A,
        "graphite": record.phs["C(graphite)"].A,
        "G": record.G * to_joule,
    }
    expected = {"T": T, "CO": n_co, "CO2": n_co2, "graphite": n_c, "G": G}
    for key, value in expected.items():
        if not math.isclose(got[key], value, rel_tol=1e-7):
            found.append("%s = %r, expected %r (units %s)" % (key, got[key], value, record.units["E"].name))
    gas_G = record.phs["GAS"].G * to_joule
    pcs_G = sum(pc.G for pc in record.phs["GAS"].pcs.values() if pc.A > 0.0) * to_joule
    if not math.isclose(gas_G, pcs_G, rel_tol=1e-9):
        found.append("gas G %r is not the sum of its constituents' %r" % (gas_G, pcs_G))
    if " T = %.8f K" % T not in record.str_inputs:
        found.append("the settings listing is of another calculation")
    return found


def test_four_threads_get_right_records(boudouard, friendly, capsys):
    f = friendly
    eq = boudouard
    problems = []
    printed = []

    def run(work):
        try:
            for _ in range(RUNS):
                T, record = work()
                problems.extend(wrong_in(record, T))
        except Exception as error:  # a failure in a thread must fail the test
            problems.append(repr(error))

    def plain():
        return 1000.0, eq.calculate_eq(return_result=True)

    def printed_run():
        printed.append(None)
        return 1000.0, eq.calculate_eq(print_results=True, return_result=True)

    def other_energy_unit():
        # Every record carries its units; one made while another thread switches them must not mix two.
        unit = EnergyUnit.cal if f.Units.get_E_unit() is EnergyUnit.J else EnergyUnit.J
        f.Units.set_E_unit(unit)
        return 1000.0, eq.calculate_eq(return_result=True)

    def own_temperature():
        # A sequence of several calls of one thread stays together under the same lock.
        with f.core_lock:
            eq.set_eq_T(1100.0)
            try:
                return 1100.0, eq.calculate_eq(return_result=True)
            finally:
                eq.set_eq_T(1000.0)

    threads = [
        threading.Thread(target=run, args=(work,)) for work in (plain, printed_run, other_energy_unit, own_temperature)
    ]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=120)
    assert not any(thread.is_alive() for thread in threads)
    assert problems == []
    # Each printed table came out whole: its first lines together, once per printed run.
    out = capsys.readouterr().out
    assert out.count("\n T = 1000 K\n P = 1 bar\n") == len(printed) == RUNS
