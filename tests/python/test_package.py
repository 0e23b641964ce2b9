"""The installed package carries the core library beside it, and the library answers."""

import ctypes
from pathlib import Path

import quorvinvesk


def _core() -> ctypes.CDLL:
    return ctypes.CDLL(str(Path(quorvinvesk.__file__).with_name("libqv_py_x64.so")))


def test_core_library_is_installed_beside_the_package():
    assert Path(quorvinvesk.__file__).with_name("libqv_py_x64.so").is_file()


def test_core_initialises_and_reports_its_version():
    core = _core()
    info = ctypes.c_int32(-1)
    core.TQINI(ctypes.byref(info))
    assert info.value == 0
    version = ctypes.c_int32(0)
    core.TQVERS(ctypes.byref(version), ctypes.byref(info))
    assert (info.value, version.value) == (0, 837)


def test_only_the_exported_routines_are_visible():
    core = _core()
    assert hasattr(core, "TQINI")
    for internal in ("report_error", "_ZN2qv12report_errorEiSt17basic_string_viewIcSt11char_traitsIcEEiiPi"):
        assert not hasattr(core, internal)


def test_one_version_reaches_the_core_and_the_package():
    import importlib.metadata

    core = _core()
    info = ctypes.c_int32(-1)
    core.TQINI(ctypes.byref(info))
    version = ctypes.c_int32(0)
    core.TQVERS(ctypes.byref(version), ctypes.byref(info))
    assert quorvinvesk.__version__ == importlib.metadata.version("quorvinvesk")
    assert int(quorvinvesk.__version__.split(".")[0]) == version.value


def _documented_parameters(function):
    """(name, has default) per parameter, from the signature line that starts the docstring."""
    line = function.__doc__.split("\n", 1)[0]
    inside = line[line.index("(") + 1 : line.rindex(")")]
    parameters = []
    for item in filter(None, (part.strip() for part in inside.split(","))):
        declared = item.split("=", 1)[0].split()
        parameters.append((declared[-1], "=" in item))
    return parameters


def test_the_type_stub_of_basic_is_shipped_and_matches_the_module():
    import ast

    from quorvinvesk import basic

    folder = Path(quorvinvesk.__file__).parent
    assert (folder / "py.typed").is_file()
    stub = ast.parse((folder / "basic.pyi").read_text(encoding="utf-8"))
    declared = {
        node.name: [(a.arg, i >= len(node.args.args) - len(node.args.defaults)) for i, a in enumerate(node.args.args)]
        for node in stub.body
        if isinstance(node, ast.FunctionDef)
    }
    functions = {name for name in dir(basic) if type(getattr(basic, name)) is type(len)}
    assert set(declared) == functions
    for name in sorted(functions):
        assert declared[name] == _documented_parameters(getattr(basic, name)), name
