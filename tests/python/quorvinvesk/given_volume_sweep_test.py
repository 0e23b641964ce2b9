"""A given volume (`set_eq_VT` with `calculate_eq`) succeeds wherever a state has that volume: at
random volumes between 0.1 and 10 times the volume at 1 bar, and at the volume a calculation at a
given pressure has just reported. Each result holds the volume, passes the certificate, and has
the Gibbs energy of a fresh calculation at the pressure it reports.

Above the volume of the condensed phases the volume hangs on a trace of gas at their vapour
pressure (gas_liquid_magnetic.dat: some 1e-12 mol of Fe and Ni gas at 1.5e-11 bar fill 21.6 dm3
beside the liquid); named_functions.dat holds Al(s), Cu(s) and AlCu(s), whose volume does not
change with pressure below 1 bar, so a volume they meet alone is met by a range of pressures.
"""

import random
from pathlib import Path

import pytest

import certificate

DATA = Path(__file__).resolve().parents[2] / "data"
R_DM3_BAR = 0.0831451  # dm3 bar / (mol K)

# data file: temperature range (K), whether random volumes are drawn (the aqueous files hold no
# gas, so no state of theirs has a volume much above or below that of the solution)
FIXTURES = {
    "gas_liquid_magnetic.dat": ((800.0, 1500.0), True),
    "named_functions.dat": ((300.0, 1200.0), True),
    "continuation_fe_ni_o.dat": ((800.0, 1500.0), True),
    "aqueous_water.dat": ((280.0, 550.0), False),
    "aqueous_salt_saturation.dat": ((280.0, 550.0), False),
}
DRAWS = 30
G_TOLERANCE = 1e-9  # relative


def _load(friendly, name, T, amounts):
    friendly.ThermochemicalSystem.load(str(DATA / name))
    eq = friendly.EquilibriumCalculation
    eq.remove_eq_conditions_all()
    eq.set_eq_T(T)
    for component, amount in zip(friendly.ThermochemicalSystem.get_name_scs(), amounts):
        eq.set_IA_sc(component, amount)
    return eq


def _draws(friendly, name, seed):
    """(T, amounts) per draw; one draw in five on a face: a component left out, or equal amounts."""
    (t_low, t_high), _ = FIXTURES[name]
    friendly.ThermochemicalSystem.load(str(DATA / name))
    count = len(friendly.ThermochemicalSystem.get_name_scs())
    rng = random.Random(seed)
    draws = []
    for _ in range(DRAWS):
        T = rng.uniform(t_low, t_high)
        if name.startswith("aqueous"):
            salt = rng.choice([0.0, rng.uniform(0.01, 2.0)])
            amounts = [55.5, salt, salt]
        else:
            amounts = [rng.uniform(0.05, 1.0) for _ in range(count)]
            face = rng.random()
            if face < 0.1:
                amounts[rng.randrange(count)] = 0.0
            elif face < 0.2:
                amounts = [amounts[0]] * count
        draws.append((T, amounts))
    return draws


def _at_given_volume(friendly, name, T, amounts, V):
    """Calculates at volume V; checks the volume, the certificate and G against a fresh calculation
    at the pressure found."""
    eq = _load(friendly, name, T, amounts)
    eq.set_eq_VT(V)
    eq.calculate_eq()
    assert eq.get_eq_VT() == pytest.approx(V, rel=1e-6)
    certificate.assert_certified(amounts)
    P = eq.get_eq_P()
    G = eq.get_eq_G()
    eq = _load(friendly, name, T, amounts)
    eq.set_eq_P(P)
    eq.calculate_eq()
    assert G == pytest.approx(eq.get_eq_G(), rel=G_TOLERANCE, abs=1e-6)
    return P


@pytest.mark.parametrize("name", [name for name, (_, drawn) in FIXTURES.items() if drawn])
def test_random_volumes_between_a_tenth_and_ten_times_the_volume_at_1_bar(system_state_restored, name):
    friendly = system_state_restored
    rng = random.Random(45)
    for T, amounts in _draws(friendly, name, 45):
        if sum(amounts) == 0.0:
            continue
        eq = _load(friendly, name, T, amounts)
        eq.set_eq_P(1.0)
        eq.calculate_eq()
        v_1_bar = eq.get_eq_VT()
        factor = 10.0 ** rng.uniform(-1.0, 1.0)
        if v_1_bar > 0.0:
            _at_given_volume(friendly, name, T, amounts, factor * v_1_bar)


@pytest.mark.parametrize("name", list(FIXTURES))
def test_the_volume_a_state_reports_gives_that_state_back(system_state_restored, name):
    friendly = system_state_restored
    rng = random.Random(4545)
    for T, amounts in _draws(friendly, name, 4545):
        if sum(amounts) == 0.0:
            continue
        P = 10.0 ** rng.uniform(-1.0, 1.5)
        eq = _load(friendly, name, T, amounts)
        eq.set_eq_P(P)
        eq.calculate_eq()
        V = eq.get_eq_VT()
        # Phases without volume data have none; 0 is no volume to give.
        if V > 0.0:
            _at_given_volume(friendly, name, T, amounts, V)


def test_a_trace_of_gas_at_the_vapour_pressure_fills_the_volume_above_the_liquid(system_state_restored):
    friendly = system_state_restored
    amounts = [0.48563, 0.45771, 0.41259]  # Fe, Ni, Cr
    T = 1015.22
    eq = _load(friendly, "gas_liquid_magnetic.dat", T, amounts)
    eq.set_eq_P(1.0)
    eq.calculate_eq()
    v_liquid = eq.get_eq_VT()
    P = _at_given_volume(friendly, "gas_liquid_magnetic.dat", T, amounts, 24.856)
    # The gas takes up what the liquid leaves, at the pressure at which the liquid starts to boil
    # (its volume does not change with pressure); the ideal gas's amount is P V / (R T).
    eq = _load(friendly, "gas_liquid_magnetic.dat", T, amounts)
    eq.set_eq_VT(24.856)
    result = eq.calculate_eq(return_result=True)
    gas = result.phs["GAS"].A
    assert gas == pytest.approx(P * (24.856 - v_liquid) / (R_DM3_BAR * T), rel=1e-6)
    assert 1e-13 < gas < 1e-10
    # Just above that pressure the liquid is alone; just below, far more gas forms.
    for factor, alone in [(1.0 + 1e-6, True), (1.0 - 1e-6, False)]:
        eq = _load(friendly, "gas_liquid_magnetic.dat", T, amounts)
        eq.set_eq_P(P * factor)
        stable = [phase.name for phase in eq.calculate_eq(return_result=True).get_stable_phases()]
        assert (stable == ["LIQUID"]) == alone, (factor, stable)


# data file, T (K), amounts, the phases stable from 0.5 bar down to the lowest pressure (bar)
LOW_PRESSURE_CASES = [
    ("gas_liquid_magnetic.dat", 1015.22, [0.48563, 0.45771, 0.41259], ["LIQUID"], 2e-11),
    ("named_functions.dat", 500.284, [0.81362, 0.27676], ["Al(s)", "AlCu(s)"], 1e-20),
]


@pytest.mark.parametrize("name, T, amounts, phases, lowest", LOW_PRESSURE_CASES)
def test_condensed_volumes_at_low_pressure_are_those_of_a_moderate_one(
    system_state_restored, name, T, amounts, phases, lowest
):
    # Their volumes hardly change with pressure below 1 bar; pressure differences of their
    # energies a share of a pressure of 1e-11 bar wide gave noise there, or 0.
    friendly = system_state_restored
    eq = _load(friendly, name, T, amounts)
    volumes = []
    for P in [0.5, 1e-3, 1e-8, lowest]:
        eq.set_eq_P(P)
        result = eq.calculate_eq(return_result=True)
        assert [phase.name for phase in result.get_stable_phases()] == phases
        volumes.append(eq.get_eq_VT())
    assert volumes[0] > 0.0
    assert volumes[1:] == pytest.approx([volumes[0]] * 3, rel=1e-6)
