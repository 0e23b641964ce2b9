"""The demonstration job: initialise the core and show its version and banner."""

import ctypes
from pathlib import Path


def _load_core() -> ctypes.CDLL:
    return ctypes.CDLL(str(Path(__file__).with_name("libqv_py_x64.so")))


def main() -> None:
    core = _load_core()
    info = ctypes.c_int32(0)
    core.TQINI(ctypes.byref(info))
    version = ctypes.c_int32(0)
    core.TQVERS(ctypes.byref(version), ctypes.byref(info))
    print(f"Quorvin core version {version.value}")
    core.TQCPRT(ctypes.byref(info))
    width = 80
    lines = ctypes.create_string_buffer(3 * width)
    core.TQERR(lines, ctypes.c_int64(width), ctypes.byref(info))
    for k in range(3):
        print(lines.raw[k * width:(k + 1) * width].decode("ascii").rstrip())


if __name__ == "__main__":
    main()
