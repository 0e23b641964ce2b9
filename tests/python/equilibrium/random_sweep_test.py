"""Random calculations over the small data-files, each against the reference minimiser and the
certificate.

Each family of files is swept with a few hundred calls at random temperatures, pressures and
amounts (seeded, so a failure repeats); a share of them lands exactly on faces of the composition
space, where an equilibrium exists just as beside them. Every call must converge, pass the certificate and, where
the reference models every phase of the file, reach its minimum: within a tight tolerance and
never above it. Where the reference models only some phases (a sublattice liquid, a magnetic
polynomial liquid), its minimum over those is an upper bound that the core must not exceed.
"""

import zlib
from dataclasses import dataclass, field
from importlib.resources import files
from pathlib import Path

import numpy as np
import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import ConditionVariable, QuorvinError, ResultVariable, SolutionModel, Status

import certificate
import reference

DATA = Path(__file__).resolve().parents[2] / "data"
BUNDLED = Path(str(files("quorvinvesk") / "data" / "carbon_hydrogen_oxygen.dat"))

# The core's Gibbs energy against the reference's minimum, per mole over RT.
GIBBS_TOLERANCE = 1e-7

NOT_CONVERGED = 701


@dataclass
class Fixture:
    path: Path
    calls: int
    # "exact": the reference models every phase; "bound": only `models`; None: certificate only.
    reference: str | None = "exact"
    models: tuple = (SolutionModel.PURE, SolutionModel.IDMX)
    interactions: dict = field(default_factory=dict)
    temperatures: tuple = (300.0, 3000.0)
    # Amounts weighted towards the first component in this share of the calls.
    rich_in_first: float = 0.0
    # Whether the phases can hold the amounts at all; with a mixture phase left alone, whether
    # that phase can (None: as `holds`).
    holds: object = lambda amounts: True
    holds_alone: object = None
    # The amounts the file takes, from the random ones (an electroneutral solution).
    shape: object = lambda amounts: amounts
    # Whether a mixture phase may be left alone: not where the phase itself drops out over the
    # drawn temperatures (an aqueous phase above the water model's liquid range holds nothing).
    alone_draws: bool = True


# The regular liquid in two copies: L0 = 24943.53 J, critical at 1500 K.
GAP_TERMS = {(0, 1): [24943.53]}

FAMILIES = {
    "gas with condensed phases": [
        Fixture(BUNDLED, 100),
        Fixture(DATA / "ideal_gas_pure_solids.dat", 70),
        Fixture(DATA / "oxidation.dat", 70),
        Fixture(DATA / "decomposition.dat", 70),
    ],
    "eutectic with copies": [Fixture(DATA / "eutectic_liquid_copies.dat", 250)],
    "gaps": [Fixture(DATA / "minimiser_regular_gap.dat", 250, interactions={0: GAP_TERMS, 1: GAP_TERMS})],
    # (Fe,Ni)(O,Va)2 holds the most oxygen: at most 2 O per metal.
    "sublattice": [Fixture(DATA / "sublattices.dat", 250, reference=None, holds=lambda b: b[2] < 1.95 * (b[0] + b[1]))],
    "ionic liquid": [
        Fixture(
            DATA / "ionic_liquid_compounds.dat", 250, reference="bound", temperatures=(300.0, 1000.0), rich_in_first=0.5
        ),
        # Beside a sublattice solid and a dozen compounds, over the melting of the compounds.
        Fixture(DATA / "ionic_liquid_many_compounds.dat", 120, reference=None, temperatures=(900.0, 1500.0)),
    ],
    "magnetic": [Fixture(DATA / "gas_liquid_magnetic.dat", 250, reference="bound")],
    # Quasichemical pair liquids, beyond the reference: it bounds the binary by its gas and solids;
    # in the ternary only the liquid holds Fe and Ni, so the certificate alone judges it.
    "pair liquid": [
        Fixture(DATA / "pair_liquid_binary.dat", 250, reference="bound"),
        Fixture(DATA / "pair_liquid.dat", 250, reference=None),
    ],
    # The copper oxysulfide melt (two cations, two anions), beyond the reference: its gas and
    # solids hold every composition, so their minimum bounds the core's.
    # Real fluids (CO2, CO, O2 beside graphite; N2 beside monatomic N; H2O and CO2 beside lime,
    # calcite and portlandite) and aqueous phases on the water model, beyond the reference: the
    # certificate judges them. The salt solution keeps 55.5 mol water with as much Na as Cl,
    # within the model's liquid range at these pressures; beside argon and its gas the aqueous
    # phase takes part only where the model has liquid water.
    "real fluid": [
        Fixture(DATA / "fluid_carbon_oxides.dat", 100, reference=None, temperatures=(400.0, 2500.0)),
        Fixture(DATA / "fluid_nitrogen.dat", 60, reference=None, temperatures=(400.0, 3000.0)),
        Fixture(DATA / "fluid_water_lime.dat", 100, reference=None, temperatures=(400.0, 2000.0)),
    ],
    "aqueous": [
        Fixture(
            DATA / "aqueous_water.dat",
            80,
            reference=None,
            temperatures=(280.0, 550.0),
            shape=lambda b: [55.5, b[1], b[1]],
        ),
        Fixture(DATA / "aqueous_argon_gas.dat", 80, reference=None, temperatures=(280.0, 1200.0), alone_draws=False),
        # A Pitzer solution of NaCl in 55.5 mol water, up to 10 mol of salt: beyond saturation
        # NaCl(s) takes the rest.
        Fixture(
            DATA / "aqueous_salt_saturation.dat",
            80,
            reference=None,
            temperatures=(280.0, 550.0),
            shape=lambda b: [55.5, 10.0 * b[1], 10.0 * b[1]],
        ),
    ],
    # A defect compound beside pure A(s), certified alone: the defect phase holds B only within
    # its range, 0.25 < x_B < 0.75, and A(s) no B; alone, the phase holds no more A either.
    "defect compound": [
        Fixture(
            DATA / "defect_compound.dat",
            200,
            reference=None,
            holds=lambda b: b[1] < 0.7499 * (b[0] + b[1]),
            holds_alone=lambda b: 0.2501 * (b[0] + b[1]) < b[1] < 0.7499 * (b[0] + b[1]),
        )
    ],
    "quadruplet liquid": [
        Fixture(DATA / "oxysulfide_melt.dat", 250, reference="bound", temperatures=(1000.0, 2000.0), rich_in_first=0.5),
        # A chloride melt with the Al2 dimer and metal on vacancies: its joins between the salts.
        Fixture(DATA / "salt_join_dimer_quadruplets.dat", 120, reference=None, temperatures=(600.0, 1300.0)),
    ],
    # A salt melt with a salt-rich and a metal-rich branch beside its gas and solid NaCl (melting at
    # 600 K), beyond the reference: the certificate and the seeded continuations judge it.
    "salt melt": [Fixture(DATA / "salt_metal_quadruplets.dat", 150, reference=None, temperatures=(800.0, 1700.0))],
    # An iron oxysulfide melt beside Fe(s), certified alone: its pairs FeO1.5 and FeS1.5 hold 1.5
    # anions on one site, and the melt holds at most 1.5 anions per iron.
    "quadruplet liquid of other site counts": [
        Fixture(
            DATA / "quadruplet_liquid.dat",
            200,
            reference=None,
            temperatures=(1000.0, 1800.0),
            rich_in_first=0.5,
            holds=lambda b: b[1] + b[2] < 1.45 * b[0],
        )
    ],
}


def load(path):
    qvb.tqopna(str(path), 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)


def random_amounts(rng, count, rich_in_first):
    amounts = np.where(rng.random(count) < 0.15, 10.0 ** rng.uniform(-6.0, -2.0, count), rng.uniform(0.05, 1.0, count))
    if rng.random() < rich_in_first:
        amounts[0] = rng.uniform(0.6, 1.0)
        amounts[1:] *= (1.0 - amounts[0]) / np.sum(amounts[1:])
    return [float(a) for a in amounts]


# The share of the draws that land exactly on a face of the composition space, where the
# equilibrium exists as much as beside it.
FACE_SHARE = 0.2


def face_amounts(rng, count):
    """Amounts exactly on a face, and the mixture phase left alone for them (None: every phase):
    an integer multiple of a compound's stoichiometry, a join of two compounds in integer
    proportions, one mixture phase alone at one of its end members, or integer amounts with a
    component at 0 (None when the file offers none of the kind drawn)."""
    entered = [p for p in range(qvb.tqnop()) if qvb.tqgsp(p) == Status.ENTERED]
    compounds = [qvb.tqstpc(p, 0)[0] for p in entered if qvb.tqmodl(p) == SolutionModel.PURE]
    mixtures = [p for p in entered if qvb.tqmodl(p) != SolutionModel.PURE]
    kind = int(rng.integers(4))
    if kind == 0 and compounds:
        stoichiometry = compounds[int(rng.integers(len(compounds)))]
        k = float(rng.integers(1, 4))
        return [k * a for a in stoichiometry], None
    if kind == 1 and len(compounds) >= 2:
        i, j = rng.choice(len(compounds), 2, replace=False)
        m, n = rng.integers(1, 4, 2)
        return [float(m) * a + float(n) * b for a, b in zip(compounds[i], compounds[j])], None
    if kind == 2 and mixtures:
        p = mixtures[int(rng.integers(len(mixtures)))]
        c = int(rng.integers(qvb.tqnopc(p)))
        k = float(rng.integers(1, 4))
        return [k * a for a in qvb.tqstpc(p, c)[0]], p
    amounts = [float(k) for k in rng.integers(1, 4, count)]
    amounts[int(rng.integers(count))] = 0.0
    return amounts, None


def fixture_holds(fixture, amounts, phase):
    """Whether the phases of the fixture, or `phase` left alone, can hold the amounts."""
    if phase is not None and fixture.holds_alone is not None:
        return fixture.holds_alone(amounts)
    return fixture.holds(amounts)


def alone(phase):
    """Eliminates every phase but `phase` (None: leaves them all)."""
    if phase is None:
        return
    for p in range(qvb.tqnop()):
        if p != phase and qvb.tqgsp(p) == Status.ENTERED:
            qvb.tqcsp(p, Status.ELIMINATED)


def check_call(fixture, temperature, pressure, amounts):
    """What is wrong with one calculation, as texts; the error number, if it failed."""
    # G data are read before the calculation: a result query must not touch the results checked.
    phases = None
    if fixture.reference is not None:
        models = None if fixture.reference == "exact" else fixture.models
        phases = reference.phases_of_core(temperature, pressure, fixture.interactions, models)
        # A phase left alone that the reference does not model leaves it nothing to bound with.
        if not phases:
            phases = None
    qvb.tqsetc(ConditionVariable.T, -1, -1, temperature)
    qvb.tqsetc(ConditionVariable.P, -1, -1, pressure)
    for k, amount in enumerate(amounts):
        qvb.tqsetc(ConditionVariable.IA, -1, k, amount)
    try:
        qvb.tqce()
    except QuorvinError as error:
        return [f"error {error.number}"], error.number
    found = certificate.violations(amounts, phases=phases)
    if phases is not None:
        g = qvb.tqgetr(ResultVariable.G)
        least = reference.minimise(phases, amounts, temperature)
        tolerance = GIBBS_TOLERANCE * reference.R * temperature * sum(amounts)
        if g > least.gibbs_energy + tolerance:
            found.append(
                f"G = {g:.10g} J above the reference minimum {least.gibbs_energy:.10g} J "
                f"({', '.join(f'{name} {n:.6g}' for name, n, _ in least.states)})"
            )
        elif fixture.reference == "exact" and g < least.gibbs_energy - tolerance:
            found.append(f"G = {g:.10g} J below the reference minimum {least.gibbs_energy:.10g} J")
    return found, None


# Continuations that a fresh result must not lose to: from T +- 40 and +- 150 K, and from the
# amounts times 3 and 1/3.
SEEDS = ((40.0, 1.0), (-40.0, 1.0), (150.0, 1.0), (-150.0, 1.0), (0.0, 3.0), (0.0, 1.0 / 3.0))
# Every this many calls of a sweep is checked against its seeds.
SEEDED_EVERY = 10


def seeded_lower_states(temperature, pressure, amounts):
    """The seeds from which a continuation reaches a valid state of lower G than the fresh result
    of these conditions, as texts."""

    def set_conditions(t, factor):
        qvb.tqsetc(ConditionVariable.T, -1, -1, t)
        qvb.tqsetc(ConditionVariable.P, -1, -1, pressure)
        for k, amount in enumerate(amounts):
            qvb.tqsetc(ConditionVariable.IA, -1, k, amount * factor)

    set_conditions(temperature, 1.0)
    qvb.tqce()
    fresh = qvb.tqgetr(ResultVariable.G)
    tolerance = GIBBS_TOLERANCE * reference.R * temperature * sum(amounts)
    found = []
    for dt, factor in SEEDS:
        if temperature + dt <= 0.0:
            continue
        try:
            set_conditions(temperature + dt, factor)
            qvb.tqce()
            set_conditions(temperature, 1.0)
            qvb.tqcen()
        except QuorvinError:
            continue
        g = qvb.tqgetr(ResultVariable.G)
        if g < fresh - tolerance and not certificate.violations(amounts):
            found.append(
                f"a continuation from T + {dt:g} K, amounts x {factor:.3g} reaches G = {g:.10g} J "
                f"below the fresh {fresh:.10g} J"
            )
    return found


# Calculations once seen to miss a stable phase, report a phantom one, give component potentials
# that contradict the phases, or fail to converge.
KNOWN_CASES = [
    (Fixture(BUNDLED, 1), 400.0, 1.0, [0.2, 1.0, 0.51]),
    (Fixture(BUNDLED, 1), 900.0, 1.0, [0.1, 1.0, 0.1]),
    (Fixture(BUNDLED, 1), 1800.0, 1.0, [0.5, 0.05, 1e-6]),
    (Fixture(DATA / "oxidation.dat", 1), 400.0, 1.0, [0.5, 0.2]),
    (Fixture(DATA / "ideal_gas_pure_solids.dat", 1), 1200.0, 1.0, [1.0, 1.5]),
    (Fixture(DATA / "eutectic_liquid_copies.dat", 1), 900.0, 1.0, [0.99, 0.01]),
    (Fixture(DATA / "gas_liquid_magnetic.dat", 1, reference="bound"), 2300.0, 1.0, [1.0, 0.1, 0.001]),
    (Fixture(DATA / "ionic_liquid_compounds.dat", 1, reference="bound"), 500.0, 1.0, [0.8, 0.2]),
    # C5 once left at a denormal amount with a potential of its own; B(s) once reported at an
    # activity its potentials did not give.
    (Fixture(DATA / "carbon_cluster_gas.dat", 1), 493.6, 0.187, [1.2e-6, 1.5e-3]),
    (Fixture(DATA / "eutectic_liquid_copies.dat", 1), 1530.8, 7.58, [0.9174, 0.3239]),
    # The reference's linear program once stopped here without a status.
    (
        Fixture(BUNDLED, 1),
        1402.1598886439572,
        21.657060997047612,
        [0.7734795095561553, 0.001085510351804666, 0.9911898033620642],
    ),
    # The defect phase beside A(s) taking a small share of A ended 701: the steps took the
    # phase's curvature as ideal mixing's and overshot A(s) through zero.
    (
        Fixture(DATA / "defect_compound.dat", 1, reference=None),
        403.78016612229885,
        0.25523437205812893,
        [0.9538422450553138, 0.943848732904395],
    ),
]


# Calculations still known to end with an error where a state exists (never a wrong result),
# each marked as an expected failure until it converges.
OPEN_CASES: list[tuple[Fixture, float, float, list[float]]] = []


def is_open_case(fixture, temperature, pressure, amounts):
    return any(case[0].path == fixture.path and case[1:] == (temperature, pressure, amounts) for case in OPEN_CASES)


OPEN = pytest.mark.xfail(
    strict=True, reason="the minimiser drops the assemblage; remove from OPEN_CASES once it converges"
)


@pytest.mark.parametrize(
    "fixture, temperature, pressure, amounts",
    [*KNOWN_CASES, *(pytest.param(*case, marks=OPEN) for case in OPEN_CASES)],
    ids=[f"{case[0].path.stem}-{case[1]:g}K" for case in [*KNOWN_CASES, *OPEN_CASES]],
)
def test_known_cases_reach_the_certified_minimum(fixture, temperature, pressure, amounts):
    load(fixture.path)
    found, _ = check_call(fixture, temperature, pressure, amounts)
    assert not found


@pytest.mark.parametrize("family", list(FAMILIES))
def test_random_calculations_reach_the_certified_minimum(family, capsys):
    rng = np.random.default_rng(zlib.crc32(family.encode()))
    failures = []
    calls = not_converged = 0
    for fixture in FAMILIES[family]:
        qvb.tqini()
        load(fixture.path)
        for _ in range(fixture.calls):
            temperature = float(rng.uniform(*fixture.temperatures))
            pressure = float(10.0 ** rng.uniform(-3.0, 2.0))
            phase = None
            if rng.random() < FACE_SHARE:
                amounts, phase = face_amounts(rng, qvb.tqnosc())
                if phase is not None and not fixture.alone_draws:
                    amounts, phase = random_amounts(rng, qvb.tqnosc(), fixture.rich_in_first), None
            else:
                amounts = random_amounts(rng, qvb.tqnosc(), fixture.rich_in_first)
            amounts = fixture.shape(amounts)
            while not (fixture_holds(fixture, amounts, phase) and any(a > 0.0 for a in amounts)):
                phase = None
                amounts = fixture.shape(random_amounts(rng, qvb.tqnosc(), fixture.rich_in_first))
            alone(phase)
            found, error = check_call(fixture, temperature, pressure, amounts)
            open_case = error == NOT_CONVERGED and is_open_case(fixture, temperature, pressure, amounts)
            if open_case:
                found = []
            if error is None and calls % SEEDED_EVERY == 0:
                found += seeded_lower_states(temperature, pressure, amounts)
            if phase is not None:
                qvb.tqini()
                load(fixture.path)
            calls += 1
            not_converged += error == NOT_CONVERGED and not open_case
            if found:
                failures.append(
                    f"{fixture.path.name}{'' if phase is None else f' ({qvb.tqgnp(phase)} alone)'}, "
                    f"T = {temperature!r} K, P = {pressure!r} bar, "
                    f"amounts {amounts!r}: " + "; ".join(found)
                )
    with capsys.disabled():
        print(
            f"\n{family}: {calls} calls, 701 in {not_converged} ({not_converged / calls:.2%}), {len(failures)} failing"
        )
    assert not_converged == 0 and not failures, f"{len(failures)} of {calls} calls fail:\n" + "\n".join(failures)
