"""Every equilibrium test starts from an initialised core, with logging off, in its own folder."""

import pytest

import quorvinvesk.basic as qvb


@pytest.fixture(autouse=True)
def initialised_core(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    qvb.disable_logging()
    qvb.tqini()
    yield
    qvb.disable_logging()
    qvb.tqini()
