#!/usr/bin/env python3
"""Fails on a C or C++ file whose #include lines are not in the order clang-format gives them.

The style is the committed .clang-format: within each block of includes (blocks are kept as
written, separated by blank lines), the lines sorted by name. Only the include order is checked,
not the rest of the layout: the C++ code predates the style file and is not reformatted while
others change it. The files whose includes were out of order when the check came are listed in
scripts/include_order_pending.txt, one path a line. That list only shrinks: a file not on it must
pass, and a listed file that passes now (or is gone) fails until it is dropped (--prune).
clang-format -i on a listed file sorts its includes; then drop it from the list.
"""

import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PENDING = Path(__file__).resolve().parent / "include_order_pending.txt"
FOLDERS = ("core", "include", "python/basic", "tests/core", "tests/cmake_consumer", "bench")
SUFFIXES = {".c", ".cc", ".cpp", ".h", ".hpp"}


def clang_format():
    local = ROOT / ".venv" / "bin" / "clang-format"
    found = str(local) if local.exists() else shutil.which("clang-format")
    if found is None:
        sys.exit("clang-format not found: run scripts/setup")
    return found


def sources():
    files = []
    for folder in FOLDERS:
        files += [p for p in (ROOT / folder).rglob("*") if p.suffix in SUFFIXES and p.is_file()]
    return sorted(files)


def includes(text):
    return [line.strip() for line in text.splitlines() if line.lstrip().startswith("#include")]


def in_order(tool, path):
    formatted = subprocess.run(
        [tool, "--style=file:" + str(ROOT / ".clang-format"), str(path)],
        check=True,
        capture_output=True,
        text=True,
    ).stdout
    return includes(path.read_text(encoding="utf-8", errors="replace")) == includes(formatted)


def main():
    tool = clang_format()
    pending = {line.strip() for line in PENDING.read_text().splitlines() if line.strip()}
    files = sources()
    with ThreadPoolExecutor(max_workers=3) as pool:
        results = dict(zip(files, pool.map(lambda p: in_order(tool, p), files)))
    relative = {p.relative_to(ROOT).as_posix(): ok for p, ok in results.items()}
    unsorted = sorted(name for name, ok in relative.items() if not ok and name not in pending)
    stale = sorted(name for name in pending if relative.get(name, True))
    if "--prune" in sys.argv[1:]:
        PENDING.write_text("".join(name + "\n" for name in sorted(pending - set(stale))))
        stale = []
    for name in unsorted:
        print(f"{name}: #include lines out of order (clang-format -i {name} sorts them)")
    for name in stale:
        print(f"{name}: listed in {PENDING.name} but in order or gone: drop it (--prune)")
    if unsorted or stale:
        return 1
    print(f"include order: {len(relative) - len(pending)} files in order, {len(pending)} still listed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
