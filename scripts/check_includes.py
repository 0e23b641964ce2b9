#!/usr/bin/env python3
"""Fails on any include in core/ that points up the layers.

A file may include headers of its own layer and of the layers below it. The layers, lowest first,
are the folders of core/ in LAYERS; properties and models share a level. The public headers are
placed too: quorvin/version.h is a generated leaf, quorvin/user_hooks.h declares the hooks the
models call, quorvin/tq.h declares the exports.

Inside core/solver the sub-folders are levels in the same way (SOLVER_LEVELS, lowest first; the
files directly in core/solver are the top): a solver file includes solver headers of its own
sub-folder and of those below it.

The upward includes that exist today are listed in scripts/upward_includes.txt, one
"file -> included header" a line. That list only shrinks: a new upward include fails, and so does
a listed one that is gone (run with --prune to drop those lines; nothing ever adds to the list).
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CORE = ROOT / "core"
ALLOWED = Path(__file__).resolve().parent / "upward_includes.txt"

LAYERS = {
    "platform": 0,
    "messages": 1,
    "data": 2,
    "properties": 3,
    "models": 3,
    "setup": 4,
    "solver": 5,
    "listings": 6,
    "interface": 7,
}
SOLVER_LEVELS = {
    "shared": 0,
    "start": 1,
    "results": 2,
    "assemblage": 3,
    "iterations": 4,
    "": 5,
}
PUBLIC_HEADERS = {"quorvin/version.h": 0, "quorvin/user_hooks.h": 3, "quorvin/tq.h": 7}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def level_of_header(header):
    if header in PUBLIC_HEADERS:
        return PUBLIC_HEADERS[header]
    folder = header.split("/", 1)[0]
    return LAYERS.get(folder) if "/" in header else None


def solver_level(path_in_solver):
    """The sub-level of a path below core/solver ("" for its own files), None for an unknown one."""
    parts = path_in_solver.split("/")
    return SOLVER_LEVELS.get(parts[0] if len(parts) > 1 else "")


def upward_includes():
    """Every (file, header) whose header lies above the file's layer, and the unknown folders."""
    found, unknown = [], []
    for path in sorted(CORE.rglob("*")):
        if path.suffix not in (".hpp", ".cpp", ".h"):
            continue
        relative = path.relative_to(ROOT).as_posix()
        folder = path.relative_to(CORE).parts[0]
        if folder not in LAYERS:
            unknown.append(f"{relative}: folder core/{folder} has no place in the layer order")
            continue
        level = LAYERS[folder]
        own_solver_level = None
        if folder == "solver":
            own_solver_level = solver_level(path.relative_to(CORE / "solver").as_posix())
            if own_solver_level is None:
                unknown.append(f"{relative}: its folder has no place in the solver's order")
                continue
        for line in path.read_text(encoding="utf-8").splitlines():
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(1)
            header_level = level_of_header(header)
            if header_level is None and header.split("/", 1)[0] in ("core",) + tuple(LAYERS):
                unknown.append(f"{relative}: {header} has no place in the layer order")
            elif header_level is not None and header_level > level:
                found.append(f"{relative} -> {header}")
            elif own_solver_level is not None and header.startswith("solver/"):
                header_solver_level = solver_level(header.split("/", 1)[1])
                if header_solver_level is None:
                    unknown.append(f"{relative}: {header} has no place in the solver's order")
                elif header_solver_level > own_solver_level:
                    found.append(f"{relative} -> {header}")
    return found, unknown


def read_allowed():
    lines = ALLOWED.read_text(encoding="utf-8").splitlines()
    return [line.strip() for line in lines if line.strip() and not line.startswith("#")]


def main(argv):
    found, unknown = upward_includes()
    allowed = read_allowed()
    new = [entry for entry in found if entry not in set(allowed)]
    gone = [entry for entry in allowed if entry not in set(found)]

    if "--prune" in argv and gone:
        kept = [line for line in ALLOWED.read_text(encoding="utf-8").splitlines() if line.strip() not in set(gone)]
        ALLOWED.write_text("\n".join(kept) + "\n", encoding="utf-8")
        print(f"dropped {len(gone)} upward includes that are gone")
        allowed = [entry for entry in allowed if entry not in set(gone)]
        gone = []

    for entry in unknown:
        print(f"include check: {entry}")
    for entry in new:
        print(f"include points up the layers: {entry}")
    for entry in gone:
        print(f"listed upward include is gone, drop its line (or run with --prune): {entry}")
    if unknown or new or gone:
        return 1
    print(f"includes point down the layers ({len(allowed)} known upward includes left)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
