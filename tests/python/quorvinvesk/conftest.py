"""Tests of the Python modules run with a temporary home folder, so the user's own configuration is never read or written."""

import importlib

import pytest


@pytest.fixture(autouse=True)
def temporary_home(tmp_path, monkeypatch):
    home = tmp_path / "home"
    home.mkdir()
    monkeypatch.setenv("HOME", str(home))
    monkeypatch.setenv("USERPROFILE", str(home))
    return home


@pytest.fixture
def friendly(temporary_home, monkeypatch):
    """The friendly module with no update service configured and a freshly initialised core afterwards."""
    module = importlib.import_module("quorvinvesk.friendly")
    monkeypatch.setattr(module.Info, "_UPDATE_SERVER_URL", None)
    yield module
    module.qvb.tqini()
    module.ThermochemicalSystem.ts = None
