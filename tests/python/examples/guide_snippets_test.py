"""The Python blocks of docs/guide.md run, in order, as one program, and print the figures the
guide states beside them."""

import os
import re
import subprocess
import sys
from pathlib import Path

GUIDE = Path(__file__).resolve().parents[3] / "docs" / "guide.md"

# Figures the guide's text states, as the blocks print them. The examples' tests check the same
# figures against values worked out without the core.
STATED = [
    "GAS 3.564723 mol",
    "C(graphite) 0.087412 mol",
    "G = -783019.1 J",
    "['C', 'H', 'O']",
    "['GAS', 'C(graphite)']",
    "[<SolutionModel.IDMX>, <SolutionModel.PURE>]",
    "[1.0, 4.0, 0.0]",
    "726.85",
    "717.97",
    "1108.76",
    "[717.97, 1108.76]",
    "2233.59 K",
    "('C(graphite)', 0.5)",
    "2.6894",
    "508",
    "Error 508: Enter input composition before",
]


def blocks():
    return re.findall(r"```python\n(.*?)```", GUIDE.read_text(), flags=re.DOTALL)


def test_the_guide_blocks_run_and_print_what_the_guide_states(tmp_path):
    program = tmp_path / "guide.py"
    program.write_text("\n".join(blocks()))
    env = dict(os.environ, HOME=str(tmp_path))
    run = subprocess.run(
        [sys.executable, str(program)], cwd=tmp_path, env=env, capture_output=True, text=True, timeout=300
    )
    assert run.returncode == 0, run.stderr
    lines = run.stdout
    for figure in STATED:
        assert figure in lines, figure
