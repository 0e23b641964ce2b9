"""A Ctrl-C at any moment of a printed run leaves no descriptor open on a capture file.

streams_co.dat: an ideal GAS of CO, CO2 and O2 over C(s). The runs happen in a child process,
where SIGINT arrives after a random short delay, over and over.
"""

import subprocess
import sys
from pathlib import Path

import pytest

DATA = Path(__file__).resolve().parents[2] / "data"

CHILD = r"""
import contextlib, gc, io, os, random, signal, sys
import quorvinvesk.basic as qvb
from quorvinvesk.core import TargetVariable
from quorvinvesk.friendly import EquilibriumCalculation, ThermochemicalSystem

ThermochemicalSystem.load(sys.argv[1])
EquilibriumCalculation.set_eq_T(1000.0)
EquilibriumCalculation.set_IA_pc(0, 0, 1.0)
printed_tqcel = qvb.capture_qv_stdout(qvb.tqcel)
runs = {
    "friendly": lambda: EquilibriumCalculation.calculate_eq(print_results=True),
    "basic": lambda: printed_tqcel(TargetVariable.NoTarget, -1, -1, [0.0, 0.0]),
}
run = runs[sys.argv[2]]
random.seed(int(sys.argv[3]))
signal.signal(signal.SIGALRM, lambda *_: os.kill(os.getpid(), signal.SIGINT))
interrupted = 0
# Until enough runs were cut, whatever the machine's speed: a loaded machine cuts fewer.
for _ in range(6000):
    if interrupted >= 400:
        break
    try:
        signal.setitimer(signal.ITIMER_REAL, random.uniform(0.0, 0.003))
        with contextlib.redirect_stdout(io.StringIO()):
            run()
            run()
        signal.setitimer(signal.ITIMER_REAL, 0.0)
    except KeyboardInterrupt:
        interrupted += 1
gc.collect()
open_files = []
for fd in os.listdir("/proc/self/fd"):
    try:
        target = os.readlink("/proc/self/fd/" + fd)
    except OSError:
        continue
    if "list_" in os.path.basename(target) or target.endswith("(deleted)"):
        open_files.append(target)
# An interrupt inside redirect_stdout may leave sys.stdout redirected.
sys.__stdout__.write("%d %r\n" % (interrupted, open_files))
"""


@pytest.mark.skipif(
    not Path("/proc/self/fd").is_dir() or not hasattr(__import__("signal"), "setitimer"),
    reason="descriptors are listed through /proc",
)
@pytest.mark.parametrize("run", ["friendly", "basic"])
@pytest.mark.parametrize("seed", [1, 2])
def test_interrupted_printed_runs_leave_no_capture_file_open(run, seed):
    done = subprocess.run(
        [sys.executable, "-c", CHILD, str(DATA / "streams_co.dat"), run, str(seed)],
        capture_output=True,
        text=True,
        timeout=120,
    )
    assert done.returncode == 0, done.stderr
    interrupted, open_files = done.stdout.split(" ", 1)
    assert int(interrupted) >= 20
    assert open_files.strip() == "[]"
