"""Every solution model name a data-file may hold has its SolutionModel member: the names of the
families the reader knows, the user models' names and any other name the reader accepts."""

import pickle
from pathlib import Path

import pytest

import quorvinvesk.basic as qvb
from quorvinvesk.core import SolutionModel

ROOT = Path(__file__).resolve().parents[2]
FIXTURES = sorted((ROOT / "data").glob("*.dat")) + sorted((ROOT / "python" / "data").glob("*.dat"))


def model_texts(path):
    """The members basic.tqmodl gives for the phases of the data-file `path`."""
    qvb.tqini()
    qvb.tqopna(str(path), 10)
    try:
        qvb.tqrfil()
    finally:
        qvb.tqclos(10)
    return [qvb.tqmodl(p) for p in range(qvb.tqnop())]


@pytest.mark.parametrize("path", FIXTURES, ids=lambda p: p.name)
def test_every_phase_of_every_fixture_has_its_member(system_state_restored, path):
    T = system_state_restored.ThermochemicalSystem
    models = model_texts(path)
    assert all(isinstance(m, SolutionModel) for m in models)
    T.load(path)
    assert T.get_model_phs() == models
    for p, model in enumerate(models):
        assert T.get_model_ph(p) is model
        assert T.get_model_ph(T.get_name_phs()[p]) is model


@pytest.mark.parametrize(
    "fixture, written, text",
    [
        ("user_aqueous_salt.dat", "USAZ", "USAZ"),
        ("user_integral_liquid.dat", None, "USX"),
        # A user model no file here uses: the reader takes it, and so does the enumeration.
        ("user_aqueous_salt.dat", "USQZ", "USQZ"),
    ],
)
def test_user_model_names_are_members(system_state_restored, tmp_path, fixture, written, text):
    path = ROOT / "data" / fixture
    if written is not None:
        lines = path.read_text(encoding="ascii").split("\n")
        lines = [written if line.strip() == "USAZ" else line for line in lines]
        path = tmp_path / fixture
        path.write_text("\n".join(lines), encoding="ascii")
    models = model_texts(path)
    assert text in [m.name for m in models]
    member = SolutionModel[text]
    assert member in models and member.name == member.value == text
    assert SolutionModel[text] is member and SolutionModel(text) is member
    assert pickle.loads(pickle.dumps(member)) is member
    system_state_restored.ThermochemicalSystem.load(path)
    assert member in system_state_restored.ThermochemicalSystem.get_model_phs()


@pytest.mark.parametrize("name", ["", "TOOLONG", "RK MP ", "\u00c4BC", 5])
def test_a_text_no_model_name_can_be_is_no_member(name):
    with pytest.raises(KeyError):
        SolutionModel[name]
