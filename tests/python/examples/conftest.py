"""The example scripts, importable by name, run with a temporary home folder and a fresh core afterwards."""

import importlib
import runpy
from pathlib import Path
from types import SimpleNamespace

import pytest

EXAMPLES = Path(__file__).resolve().parents[3] / "examples"


@pytest.fixture
def example(tmp_path, monkeypatch):
    """A function that runs examples/<name>.py and returns its names; the core is initialised afterwards
    and the streams and the loaded file that the examples leave are forgotten."""
    home = tmp_path / "home"
    home.mkdir()
    monkeypatch.setenv("HOME", str(home))
    monkeypatch.chdir(tmp_path)
    friendly = importlib.import_module("quorvinvesk.friendly")
    monkeypatch.setattr(
        friendly.ThermochemicalSystem, "current_file_path", friendly.ThermochemicalSystem.current_file_path
    )
    # The loaded system's caches, as the package tests expect to find them.
    caches = friendly.base._caches
    for name in ("_cache", "_scs_cache", "_phs_cache"):
        monkeypatch.setattr(caches, name, getattr(caches, name))
    # The stream calculations' class state, which the next test would otherwise inherit.
    streams = friendly.StreamCalculation
    for name in ("V_ini", "V_estimated_ini", "is_calculated", "t_start", "t_end", "dt"):
        monkeypatch.setattr(streams, name, getattr(streams, name))

    def load(name):
        # The script's globals, run under a name other than __main__ so that main() waits for the test.
        return SimpleNamespace(**runpy.run_path(str(EXAMPLES / (name + ".py")), run_name="example_" + name))

    yield load
    if friendly.ThermochemicalSystem.current_file_path is not None:
        streams.remove_sts()
    friendly.qvb.tqini()
    friendly.ThermochemicalSystem.ts = None
