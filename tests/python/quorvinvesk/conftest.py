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


_CACHE_NAMES = ("_cache", "_scs_cache", "_phs_cache")


@pytest.fixture
def system_state_restored(friendly, monkeypatch):
    """The friendly module; the loaded-system state (file path and caches) is put back after the
    test, whatever it loads. The friendly fixture initialises the core afterwards."""
    T = friendly.ThermochemicalSystem
    monkeypatch.setattr(T, "current_file_path", T.current_file_path)
    for name in _CACHE_NAMES:
        monkeypatch.setattr(friendly.base._caches, name, getattr(friendly.base._caches, name))
    return friendly


@pytest.fixture
def no_system_loaded(friendly, monkeypatch):
    """The friendly module with no file path and empty caches; what they were is put back afterwards."""
    monkeypatch.setattr(friendly.ThermochemicalSystem, "current_file_path", None)
    for name in _CACHE_NAMES:
        monkeypatch.setattr(friendly.base._caches, name, None)
    return friendly
