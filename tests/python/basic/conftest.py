"""Every test of the basic module starts from an initialised core, with logging off, in its own folder."""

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


# The call log of the module, as a list of its lines so far.
@pytest.fixture
def log(tmp_path):
    path = tmp_path / "calls.log"
    qvb.enable_logging(str(path))
    yield lambda: path.read_text(encoding="utf-8").splitlines()
    qvb.disable_logging()
