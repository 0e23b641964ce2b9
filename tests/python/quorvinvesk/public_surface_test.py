"""The public surface of friendly, core and density stays as callers know it.

`public_surface.json` records, for every public name of the three modules, where it says it comes
from (`__module__`, `__qualname__`), and for every public class and function of the package the
names, kinds and defaults of its parameters (annotations left out), so a reorganisation of the
modules that loses a name, moves it or changes a call is seen. Run this file as a script to write
the record again after a deliberate change.
"""

import enum
import importlib
import inspect
import json
import sys
import types
from pathlib import Path

import pytest

RECORD = Path(__file__).with_name("public_surface.json")
MODULES = ("quorvinvesk.friendly", "quorvinvesk.core", "quorvinvesk.density")


def _parameters(target):
    try:
        signature = inspect.signature(target)
    except (TypeError, ValueError):
        return None
    return [
        [name, parameter.kind.name, None if parameter.default is parameter.empty else repr(parameter.default)]
        for name, parameter in signature.parameters.items()
    ]


def _member(value):
    # A data attribute's value changes with the calculations made: only its presence is recorded.
    if not callable(value):
        return {"type": "data"}
    entry = {"type": type(value).__name__}
    if not isinstance(value, type):
        entry["qualname"] = getattr(value, "__qualname__", None)
        entry["parameters"] = _parameters(value)
    return entry


def _class(cls):
    entry = {"module": cls.__module__, "qualname": cls.__qualname__, "mro": [c.__qualname__ for c in cls.__mro__]}
    if issubclass(cls, enum.Enum):
        entry["members"] = [member.name for member in cls]
        return entry
    entry["members"] = {name: _member(getattr(cls, name)) for name in dir(cls) if not name.startswith("_")}
    if type(cls) is type:
        entry["parameters"] = _parameters(cls)
    return entry


def _public_names(module):
    for name in sorted(dir(module)):
        value = getattr(module, name)
        if name.startswith("_") or isinstance(value, types.ModuleType):
            continue
        # Standard-library helpers the module happens to import are not part of what it offers.
        home = getattr(value, "__module__", None)
        if home is not None and not home.startswith("quorvinvesk") and (callable(value) and home != "_thread"):
            continue
        yield name, value


def surface():
    record = {}
    for module_name in MODULES:
        module = importlib.import_module(module_name)
        names = {}
        for name, value in _public_names(module):
            if isinstance(value, type):
                names[name] = _class(value)
            elif callable(value):
                names[name] = {
                    "module": value.__module__,
                    "qualname": value.__qualname__,
                    "parameters": _parameters(value),
                }
            elif isinstance(value, (set, frozenset)):
                members = {getattr(item, "__qualname__", repr(item)) for item in value}
                names[name] = {
                    "type": type(value).__name__,
                    "public": sorted(m for m in members if not m.rpartition(".")[2].startswith("_")),
                }
            else:
                names[name] = {"type": type(value).__name__, "value": value if isinstance(value, int) else None}
        record[module_name] = names
    return record


@pytest.fixture(scope="module")
def recorded():
    return json.loads(RECORD.read_text())


@pytest.mark.parametrize("module_name", MODULES)
def test_every_name_is_there_as_before(recorded, module_name):
    now = surface()[module_name]
    before = recorded[module_name]
    assert sorted(set(before) - set(now)) == []
    for name, entry in before.items():
        entry, current = dict(entry), dict(now[name])
        # A class may gain a base (the error family's); the ones it had stay, in their order.
        if "mro" in entry:
            mro = current.pop("mro")
            assert [c for c in mro if c in entry["mro"]] == entry.pop("mro"), name
        # An enumeration may gain members; the ones it had stay, in their order.
        if isinstance(entry.get("members"), list):
            members = current.pop("members")
            assert [m for m in members if m in entry["members"]] == entry.pop("members"), name
        assert current == entry, name


def test_the_error_family(friendly):
    """One base above the package's errors; each keeps the bases it had."""
    from quorvinvesk import core, density

    base = core.QuorvinBaseError
    assert base.__bases__ == (Exception,)
    for error in (core.QuorvinError, core.QuorvinPyError, density.DensityError):
        assert issubclass(error, base)
    assert not issubclass(core.QuorvinError, core.QuorvinPyError)
    assert not issubclass(core.QuorvinPyError, core.QuorvinError)
    assert friendly.DataFileNotFoundError.__bases__ == (FileExistsError, FileNotFoundError)
    assert issubclass(friendly.NoDataFileLoadedError, (core.QuorvinPyError, TypeError))
    assert issubclass(friendly.UnknownNameError, KeyError)
    assert friendly.QuorvinBaseError is base


if __name__ == "__main__":
    RECORD.write_text(json.dumps(surface(), indent=1, sort_keys=True) + "\n")
    sys.exit(0)
