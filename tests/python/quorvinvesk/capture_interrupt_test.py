"""A Ctrl-C at any moment of a printed run leaves no capture file open or behind, and the LIST
unit as it was.

streams_co.dat: an ideal GAS of CO, CO2 and O2 over C(s). The runs happen in a child process.
In one, SIGINT is sent at every line that Python runs in a printed run, one line per run, in turn;
in the other, it arrives after a random short delay, over and over.
"""

import os
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest

DATA = Path(__file__).resolve().parents[2] / "data"

SETUP = r"""
import contextlib, gc, io, os, random, signal, sys, tempfile
import quorvinvesk.basic as qvb
from quorvinvesk import _capture
from quorvinvesk.core import IoOption, TargetVariable
from quorvinvesk.friendly import EquilibriumCalculation, ThermochemicalSystem

# A process started in the background may inherit SIGINT ignored.
signal.signal(signal.SIGINT, signal.default_int_handler)
ThermochemicalSystem.load(sys.argv[1])
EquilibriumCalculation.set_eq_T(1000.0)
EquilibriumCalculation.set_IA_pc(0, 0, 1.0)
printed_tqcel = qvb.capture_qv_stdout(qvb.tqcel)
runs = {
    "friendly": lambda: EquilibriumCalculation.calculate_eq(print_results=True),
    "basic": lambda: printed_tqcel(TargetVariable.NoTarget, -1, -1, [0.0, 0.0]),
}
run = runs[sys.argv[2]]
LIST_BEFORE = qvb.tqgio(IoOption.LIST)


def capture_files():
    folder = tempfile.gettempdir()
    return sorted(n for n in os.listdir(folder) if "list_" in n)


FILES_BEFORE = capture_files()


def left_behind():
    # The next capture on the same unit would close what one left open: checked after every cut.
    found = []
    for fd in os.listdir("/proc/self/fd"):
        try:
            target = os.readlink("/proc/self/fd/" + fd)
        except OSError:
            continue
        if "list_" in os.path.basename(target) or target.endswith("(deleted)"):
            found.append(target)
    if capture_files() != FILES_BEFORE:
        found.append("files %r" % capture_files())
    if qvb.tqgio(IoOption.LIST) != LIST_BEFORE:
        found.append("LIST unit %d" % qvb.tqgio(IoOption.LIST))
    if _capture._open_captures:
        found.append("open captures %r" % _capture._open_captures)
    return found
"""

# SIGINT at the n-th line event of a run, for n = 1, 2, ... until a run has fewer lines.
EVERY_LINE = r"""
lines = 0
cut_at = 0


def tracer(frame, event, arg):
    global lines
    if event == "line":
        lines += 1
        if lines == cut_at:
            os.kill(os.getpid(), signal.SIGINT)
    return tracer


interrupted = 0
problems = []
while not problems:
    cut_at += 1
    lines = 0
    try:
        with contextlib.redirect_stdout(io.StringIO()):
            sys.settrace(tracer)
            try:
                run()
            finally:
                sys.settrace(None)
    except KeyboardInterrupt:
        interrupted += 1
    problems = left_behind()
    if lines < cut_at:
        break
sys.__stdout__.write("%d %r\n" % (interrupted, problems and (cut_at, problems)))
"""

AT_RANDOM = r"""
random.seed(int(sys.argv[3]))
signal.signal(signal.SIGALRM, lambda *_: os.kill(os.getpid(), signal.SIGINT))
interrupted = 0
problems = []
# Until enough runs were cut, whatever the machine's speed: a loaded machine cuts fewer.
for _ in range(6000):
    if interrupted >= 400 or problems:
        break
    try:
        signal.setitimer(signal.ITIMER_REAL, random.uniform(0.0, 0.003))
        with contextlib.redirect_stdout(io.StringIO()):
            run()
            run()
        signal.setitimer(signal.ITIMER_REAL, 0.0)
    except KeyboardInterrupt:
        interrupted += 1
        problems = left_behind()
gc.collect()
problems = problems or left_behind()
# An interrupt inside redirect_stdout may leave sys.stdout redirected.
sys.__stdout__.write("%d %r\n" % (interrupted, problems))
"""

needs_proc = pytest.mark.skipif(
    not Path("/proc/self/fd").is_dir() or not hasattr(__import__("signal"), "setitimer"),
    reason="descriptors are listed through /proc",
)


def run_child(script, *args):
    # A temporary folder of its own: capture files of other processes (tests run side by side)
    # must not count as left behind.
    with tempfile.TemporaryDirectory() as folder:
        done = subprocess.run(
            [sys.executable, "-c", SETUP + script, str(DATA / "streams_co.dat"), *args],
            capture_output=True,
            text=True,
            timeout=300,
            env={**os.environ, "TMPDIR": folder},
        )
    assert done.returncode == 0, done.stderr
    interrupted, problems = done.stdout.split(" ", 1)
    return int(interrupted), problems.strip()


@needs_proc
@pytest.mark.parametrize("run", ["friendly", "basic"])
def test_a_ctrl_c_at_any_line_of_a_printed_run_leaves_nothing_behind(run):
    interrupted, problems = run_child(EVERY_LINE, run)
    assert interrupted >= 100
    assert problems == "[]"


@needs_proc
@pytest.mark.parametrize("run", ["friendly", "basic"])
@pytest.mark.parametrize("seed", [1, 2])
def test_interrupted_printed_runs_leave_no_capture_file_open(run, seed):
    interrupted, problems = run_child(AT_RANDOM, run, str(seed))
    assert interrupted >= 20
    assert problems == "[]"
