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
