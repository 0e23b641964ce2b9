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


CATALOGUE = GUIDE.parents[1] / "core" / "messages" / "message_catalogue.cpp"


def error_section_numbers():
    """The numbers the guide's error tables name, ranges ("301 to 306") spelled out."""
    text = GUIDE.read_text()
    section = text[text.index("## 12. Errors") : text.index("## 13.")]
    numbers = set()
    for line in section.splitlines():
        if not line.startswith("| ") or line.startswith("| Num"):
            continue
        first_cell = line.split("|")[1]
        for low, high in re.findall(r"(\d{3,4}) to (\d{3,4})", first_cell):
            numbers.update(range(int(low), int(high) + 1))
        numbers.update(int(n) for n in re.findall(r"\d{3,4}", first_cell))
    return numbers


def test_the_guide_lists_every_error_number_of_the_catalogue_and_no_other():
    catalogue = {int(n) for n in re.findall(r"^\s*\{(\d{3,4}),", CATALOGUE.read_text(), flags=re.MULTILINE)}
    assert {101, 711, 1027} <= catalogue  # the entries were found at all
    listed = error_section_numbers()
    assert sorted(catalogue - listed) == []
    assert sorted(listed - catalogue) == []
