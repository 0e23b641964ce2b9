"""The module docstring lists every routine of quorvinvesk.basic once, by group, and the type
stub carries the same list."""

import ast
import re
from pathlib import Path

import quorvinvesk.basic as qvb

STUB = Path(qvb.__file__).resolve().parent / "basic.pyi"
HEADING = "Routines by group"


def group_listing(doc):
    """{group: [routine names]} of the listing that follows the heading."""
    lines = doc[doc.index(HEADING) :].splitlines()[1:]
    groups = {}
    current = None
    for line in lines:
        if re.match(r"^  \S", line):
            current = line.strip()
            groups[current] = []
        elif re.match(r"^    \S", line) and current is not None:
            groups[current].extend(line.split())
    return groups


def module_functions():
    return {name for name in dir(qvb) if type(getattr(qvb, name)).__name__ == "builtin_function_or_method"}


def test_docstring_names_every_routine_once_and_nothing_else():
    listed = [name for names in group_listing(qvb.__doc__).values() for name in names]
    assert len(listed) == len(set(listed)), "a routine is listed twice"
    assert set(listed) == module_functions()


def test_the_stub_lists_the_same_groups():
    stub_doc = ast.get_docstring(ast.parse(STUB.read_text()), clean=False)
    assert group_listing(stub_doc) == group_listing(qvb.__doc__)
