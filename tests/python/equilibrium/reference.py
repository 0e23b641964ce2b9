"""A reference Gibbs-energy minimiser, independent of the core's solver.

Each phase offers states (a composition in system components per mole, and a Gibbs energy per
mole over RT). The minimum is a linear programme over the states found so far; its dual gives
the component potentials, at which every phase is asked for its most favourable state (closed
form for an ideal mixture, a multi-start search for a regular one). A state below the potential
plane is added, until none is: then no combination of phase states lies lower.

Every phase may appear more than once in that minimum, so where a phase with a miscibility gap
has a single copy in the data the reference is a lower value than the core can reach; the
fixtures swept with a regular mixture hold it in as many copies as can coexist.
"""

from dataclasses import dataclass, field
from itertools import combinations

import numpy as np
from scipy.optimize import linprog, minimize, minimize_scalar
from scipy.special import logsumexp, softmax, xlogy

import quorvinvesk.basic as qvb
from quorvinvesk.core import ConditionVariable, PhaseConstituentVariable, SolutionModel, Status

R = 8.31451  # J/(mol K), the gas constant of the core

# Below this reduced Gibbs energy (per mole, over RT) a state still lowers the minimum: the
# minimum found is then within PRICE_TOLERANCE * RT per mole of the exact one.
PRICE_TOLERANCE = 1e-9


@dataclass
class Phase:
    """A phase: stoichiometry rows (one per constituent), G/RT of the pure constituents, and for a
    regular mixture the Redlich-Kister terms {(i, k): [L0, L1, ...]} in J/mol."""

    name: str
    stoichiometry: np.ndarray
    g: np.ndarray
    interactions: dict = field(default_factory=dict)

    @property
    def ideal(self):
        return not self.interactions

    def gibbs(self, x, rt):
        """G/RT per mole of constituents at mole fractions x (the last axis)."""
        value = x @ self.g + np.sum(xlogy(x, x), axis=-1)
        for (i, k), terms in self.interactions.items():
            xi, xk = x[..., i], x[..., k]
            value = value + xi * xk * sum(L * (xi - xk) ** v for v, L in enumerate(terms)) / rt
        return value


@dataclass
class Minimum:
    gibbs_energy: float  # J
    potentials: np.ndarray  # J/mol, per system component
    states: list  # (phase name, amount in mol, mole fractions)


def _best_state(phase, y, rt):
    """The phase's state of least G/RT - a.y per mole: (reduced value, fractions)."""
    shifted = phase.g - phase.stoichiometry @ y
    if len(phase.g) == 1:
        return shifted[0], np.ones(1)
    if phase.ideal:
        return -logsumexp(-shifted), softmax(-shifted)
    if len(phase.g) == 2:
        # A dense grid in ln(x1/x2), then the best few points refined: every local minimum of a
        # binary regular mixture is found this way.
        grid = np.linspace(-40.0, 40.0, 801)

        def reduced(t):
            t = np.atleast_1d(t)
            x = np.stack([1.0 / (1.0 + np.exp(-t)), 1.0 / (1.0 + np.exp(t))], axis=1)
            return phase.gibbs(x, rt) - x @ (phase.stoichiometry @ y)

        values = reduced(grid)
        best_value, best_t = np.inf, 0.0
        inner = (values[1:-1] < values[:-2]) & (values[1:-1] <= values[2:])
        minima = [0, len(grid) - 1, *(np.flatnonzero(inner) + 1)]
        for i in sorted(minima, key=lambda i: values[i])[:3]:
            lo, hi = grid[max(i - 1, 0)], grid[min(i + 1, len(grid) - 1)]
            found = minimize_scalar(
                lambda t: reduced(t)[0], bounds=(lo, hi), method="bounded", options={"xatol": 1e-12}
            )
            if found.fun < best_value:
                best_value, best_t = found.fun, found.x
        return best_value, np.array([1.0 / (1.0 + np.exp(-best_t)), 1.0 / (1.0 + np.exp(best_t))])

    def reduced(z):
        x = softmax(z)
        return phase.gibbs(x, rt) - x @ (phase.stoichiometry @ y)

    n = len(phase.g)
    starts = [np.log(np.maximum(softmax(-shifted), 1e-300))]
    for i, k in combinations(range(n), 2):
        for t in np.linspace(0.02, 0.98, 25):
            x = np.full(n, 1e-6)
            x[i], x[k] = t, 1.0 - t
            starts.append(np.log(x / x.sum()))
    values = [reduced(z) for z in starts]
    best = None
    for index in np.argsort(values)[:4]:
        found = minimize(reduced, starts[index], method="BFGS", options={"gtol": 1e-12})
        if best is None or found.fun < best.fun:
            best = found
    return best.fun, softmax(best.x)


def least_reduced_gibbs_energy(phase, y, rt):
    """The least G/RT - x.(a y) per mole of the phase over its compositions, searched from several
    starts, and the mole fractions there; y are the component potentials over RT."""
    return _best_state(phase, y, rt)


def _polish(phases, b, y, active):
    """Newton on the equilibrium of ideal and pure phases, the present ones `active` known
    roughly: the potentials y (over RT) and the phase amounts. None where it does not settle
    on a minimum (then the caller goes on with more states)."""
    c, m = len(b), len(active)
    amounts = np.ones(m) * (np.sum(b) / max(m, 1))
    for _ in range(100):
        residual = np.zeros(c + m)
        jacobian = np.zeros((c + m, c + m))
        for i, phase in enumerate(active):
            a = phase.stoichiometry
            x = np.exp(np.minimum(a @ y - phase.g, 700.0))
            total = x.sum()
            mean = (x @ a) / total
            residual[i] = np.log(total)
            jacobian[i, m:] = mean
            residual[m:] += amounts[i] * (x @ a)
            jacobian[m:, i] = x @ a
            jacobian[m:, m:] += amounts[i] * (a.T * x) @ a
        residual[m:] -= b
        try:
            step = np.linalg.solve(jacobian, -residual)
        except np.linalg.LinAlgError:
            return None
        amounts += step[:m]
        y = y + np.clip(step[m:], -5.0, 5.0)
        if np.max(np.abs(step)) < 1e-13 * (1.0 + np.max(np.abs(y))):
            break
    else:
        return None
    if np.max(np.abs(residual)) > 1e-9 or np.any(amounts <= 0.0):
        return None
    if any(_best_state(phase, y, 1.0)[0] < -1e-12 for phase in phases):
        return None
    return y, amounts


def _same(one, other):
    return (
        one.stoichiometry.shape == other.stoichiometry.shape
        and np.array_equal(one.stoichiometry, other.stoichiometry)
        and np.array_equal(one.g, other.g)
        and one.interactions == other.interactions
    )


def _linear_program(costs, a_eq, b):
    """The least costs @ x with a_eq @ x = b, x >= 0. HiGHS at tight tolerances now and then stops
    without a status on a badly scaled problem; the same problem scaled (amounts to a sum of 1,
    costs to a largest magnitude of 1) by the dual simplex, then by the interior-point method, is
    tried before giving up. The result is in the units of the problem given."""
    tight = {"primal_feasibility_tolerance": 1e-10, "dual_feasibility_tolerance": 1e-10}
    result = linprog(costs, A_eq=a_eq, b_eq=b, bounds=(0, None), method="highs", options=tight)
    if result.status == 0:
        return result
    amount_scale = float(np.sum(np.abs(b))) or 1.0
    cost_scale = float(np.max(np.abs(costs))) or 1.0
    for method in ("highs-ds", "highs-ipm"):
        scaled = linprog(
            costs / cost_scale, A_eq=a_eq, b_eq=b / amount_scale, bounds=(0, None), method=method, options=tight
        )
        if scaled.status == 0:
            scaled.x = scaled.x * amount_scale
            scaled.fun = scaled.fun * cost_scale * amount_scale
            scaled.eqlin.marginals = scaled.eqlin.marginals * cost_scale
            return scaled
    raise RuntimeError(f"reference: {result.message}")


def minimise(phases, amounts, temperature):
    """The least Gibbs energy of `phases` holding `amounts` (mol of each system component)."""
    rt = R * temperature
    b = np.asarray(amounts, dtype=float)
    # Copies of one phase offer the same states.
    distinct = []
    for phase in phases:
        if not any(_same(phase, other) for other in distinct):
            distinct.append(phase)
    phases = distinct
    columns, costs, owners = [], [], []

    def add(phase, x):
        columns.append(x @ phase.stoichiometry)
        costs.append(phase.gibbs(x, rt))
        owners.append((phase, x))

    for phase in phases:
        for j in range(len(phase.g)):
            x = np.zeros(len(phase.g))
            x[j] = 1.0
            add(phase, x)
    # Ideal and pure phases only: a rough assemblage is enough, Newton finishes it.
    convex = all(phase.ideal for phase in phases) and np.all(b > 0.0)
    y = np.zeros(len(b))
    for _ in range(500):
        result = _linear_program(np.array(costs), np.array(columns).T, b)
        y = result.eqlin.marginals
        prices = [(phase, *_best_state(phase, y, rt)) for phase in phases if len(phase.g) > 1]
        worst = min((value for _, value, _ in prices), default=0.0)
        if convex and worst > -1e-4:
            active = []
            for i in np.flatnonzero(result.x > 1e-12 * np.sum(b)):
                if not any(owners[i][0] is phase for phase in active):
                    active.append(owners[i][0])
            polished = _polish(phases, b, y, active)
            if polished is not None:
                y, phase_amounts = polished
                states, g = [], 0.0
                for phase, n in zip(active, phase_amounts):
                    x = softmax(phase.stoichiometry @ y - phase.g)
                    states.append((phase.name, n, x))
                    g += n * phase.gibbs(x, rt)
                return Minimum(g * rt, y * rt, states)
            convex = False
        if worst >= -PRICE_TOLERANCE:
            break
        for phase, value, x in prices:
            if value < -PRICE_TOLERANCE:
                add(phase, x)
    else:
        raise RuntimeError("reference: no convergence")
    states = [(owners[i][0].name, result.x[i], owners[i][1]) for i in np.flatnonzero(result.x > 0.0)]
    return Minimum(result.fun * rt, y * rt, states)


def phases_of_core(temperature, pressure, interactions=None, models=None):
    """The entered phases of the loaded system whose model is pure, ideal, or a regular mixture
    whose terms `interactions` gives by phase index, read through the package at T and P.

    `models` narrows the phases to those models (a subset gives an upper bound of the minimum).
    Read before any calculation, so no result is at stake.
    """
    interactions = interactions or {}
    qvb.tqsetc(ConditionVariable.T, -1, -1, temperature)
    qvb.tqsetc(ConditionVariable.P, -1, -1, pressure)
    phases = []
    for p in range(qvb.tqnop()):
        model = qvb.tqmodl(p)
        if qvb.tqgsp(p) != Status.ENTERED:
            continue
        if models is not None and model not in models:
            continue
        if model not in (SolutionModel.PURE, SolutionModel.IDMX) and p not in interactions:
            raise ValueError(f"reference: phase {qvb.tqgnp(p)} has model {model.name}")
        rows, g, kept = [], [], []
        for c in range(qvb.tqnopc(p)):
            if qvb.tqgspc(p, c) != Status.ENTERED:
                continue
            rows.append(qvb.tqstpc(p, c)[0])
            g.append(qvb.tqgdpc(PhaseConstituentVariable.G, p, c))
            kept.append(c)
        terms = {(kept.index(i), kept.index(k)): v for (i, k), v in interactions.get(p, {}).items()}
        phases.append(Phase(qvb.tqgnp(p), np.array(rows, dtype=float), np.array(g), terms))
    return phases
